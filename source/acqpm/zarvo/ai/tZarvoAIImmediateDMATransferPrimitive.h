#pragma once
// The immediate DMA transfer of a PCI or PXI board of the second family: the chip's channel maps of
// the board's bus resources, and the channel selected in the controller's analog-input DMA field
// while the transfer is armed.
#include "source/acqpm/ai/tBaseAIImmediateDMATransferPrimitive.h"
#include "source/acqrl/tZarvoBusResources.h"

namespace nACQPM {

class tZarvoAIImmediateDMATransferPrimitive
    : public nOBMOD100::tClassHead<tZarvoAIImmediateDMATransferPrimitive,
                                   "nACQPM::tZarvoAIImmediateDMATransferPrimitive",
                                   tBaseAIImmediateDMATransferPrimitive> {
 public:
  // A null `provider` is looked up by the board's GUID when the primitive is reserved.
  tZarvoAIImmediateDMATransferPrimitive(const tZarvoBusResources& resources,
                                        nDMACO100::iDMAChannelProvider* provider,
                                        tBaseAIScanningFrontEndPrimitive& frontEnd, tBaseAI_ADCPrimitive& adc,
                                        tBaseAITimingControllerPrimitive& timing,
                                        tBaseAIDeviceFIFOPrimitive& fifo, tStatus2& status);

  bool isValid() const override;
  tZarvoDmaChannelMap* getChannelRegisterMap(u32 index, tStatus2& status) override;
  // -50005 for a channel without a select code.
  void selectDMAChannel(u32 index, tStatus2& status) override;
  void deselectDMAChannel(tStatus2& status) override;

 private:
  const tZarvoBusResources& resources_;
};

}  // namespace nACQPM
