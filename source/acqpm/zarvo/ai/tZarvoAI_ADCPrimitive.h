#pragma once
// The converter of a PCI or PXI board of the second family, on the controller's register map. Its
// interrupt stays masked from a primary call that asks for a deferred pass until that pass has run.
#include "source/acqpm/ai/tBaseAI_ADCPrimitive.h"
#include "source/acqrl/tZarvoBusResources.h"

namespace nACQPM {

class tZarvoAI_ADCPrimitive
    : public nOBMOD100::tClassHead<tZarvoAI_ADCPrimitive, "nACQPM::tZarvoAI_ADCPrimitive",
                                   tBaseAI_ADCPrimitive> {
 public:
  // Resets the converter when the description asks for it at start-up.
  tZarvoAI_ADCPrimitive(const nACQRT100::tAIDescription* descriptor, const tZarvoBusResources& resources,
                        tStatus2& status);
  ~tZarvoAI_ADCPrimitive() override;

  bool isValid() const override;
  void commit(tStatus2& status) override;
  void arm(tStatus2& status) override;
  void disarm(tStatus2& status) override;
  void uncommit(tStatus2& status) override;
  u32 readStatusBit11(tStatus2& status) override;
  void acknowledgeStatusBit11(tStatus2* status) override;
  u32 isStatusBit5Set(tStatus2* status) override;
  void enableInterrupt(tStatus2& status) override;
  void disableInterrupt(tStatus2* status) override;

  void resetADC(tStatus2& status);

 private:
  u32 handlePairPrimary(u32 pair) override;
  u32 handlePairDeferred(u32 pair) override;

  nACQRT100::tZarvo* map_;
  tZarvoInterruptDispatcher* dispatcher_;
};

}  // namespace nACQPM
