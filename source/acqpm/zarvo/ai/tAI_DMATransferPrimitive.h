#pragma once
// The DMA transfer of analog input on a PCI or PXI board of the second family: it selects the
// transfer's channel in the controller's analog-input DMA select field while armed, and at the end
// of the acquisition waits, bounded, for the controller to settle before the worker drains.
#include "source/acqpm/ai/tBaseAI_DMATransferPrimitive.h"
#include "source/acqrl/tZarvo.h"
#include "source/toolbox/tDeadlineTimer.h"

namespace nACQPM {

class tAI_DMATransferPrimitive
    : public nOBMOD100::tClassHead<tAI_DMATransferPrimitive, "nACQPM::tAI_DMATransferPrimitive",
                                   tBaseAI_DMATransferPrimitive> {
 public:
  tAI_DMATransferPrimitive(nACQRT100::tZarvo* map, iAITimingControllerEvents& timing,
                           tBaseAI_ADCPrimitive& adc, tBaseAIDeviceFIFOPrimitive& fifo,
                           const nOBMOD100::tGUID* deviceGUID, tStatus2& status);

  bool isValid() const override;
  void attach(tStatus2& status) override;
  void commit(tStatus2& /*status*/) override {}
  void arm(tStatus2& status) override;
  void disarm(tStatus2& status) override;
  void uncommit(tStatus2& /*status*/) override {}
  void detach(tStatus2& status) override;

 protected:
  void handleEndOfAcquisition(tStatus2& status) override;

 private:
  void select(u32 code, tStatus2& status);

  nACQRT100::tZarvo* map_;
  nACQRT100::tDeadlineTimer deadline_{nKOSVA::tTimerTimebasePrecise::instance(),
                                      nKOSVA::tTimerTimeWasterSpin::instance()};
};

}  // namespace nACQPM
