#pragma once
// The interrupt transfer of analog input on a PCI or PXI board of the second family. At the end of
// the acquisition it stops the data mover, waits (bounded) for the controller's status bit, and
// drains the FIFO at the deferred level before it reports and lets the data mover run again.
#include "source/acqpm/ai/tBaseAIInterruptTransferPrimitive.h"
#include "source/acqrl/tZarvo.h"
#include "source/toolbox/tDeadlineTimer.h"

namespace nACQPM {

class tAIInterruptTransferPrimitive
    : public nOBMOD100::tClassHead<tAIInterruptTransferPrimitive, "nACQPM::tAIInterruptTransferPrimitive",
                                   tBaseAIInterruptTransferPrimitive> {
 public:
  // `granule`: the board's transfer granule in samples; -50005 for 0.
  tAIInterruptTransferPrimitive(nACQRT100::tZarvo* map, iAITimingControllerEvents& timing,
                                tBaseAI_ADCPrimitive& adc, tBaseAIDeviceFIFOPrimitive& fifo,
                                const nOBMOD100::tGUID* deviceGUID, u32 granule, tStatus2& status);
  // Walks the life cycle down from where it stands.
  ~tAIInterruptTransferPrimitive() override;

  bool isValid() const override;
  void prepare(tStatus2& status) override;
  void attach(tStatus2& status) override;
  void commit(tStatus2& status) override;
  void arm(tStatus2& status) override;
  void disarm(tStatus2& status) override;
  void uncommit(tStatus2& status) override;
  void detach(tStatus2& status) override;
  void cleanup(tStatus2& status) override;

 protected:
  u32 handleEndOfAcquisition(tStatus2& status) override;
  void handleEndOfAcquisitionDeferred(tStatus2& status) override;

 private:
  void setWord(u32 word, const tStatus2& status) {
    if (status.isNotFatal()) lifeCycle_.set(word);
  }

  nACQRT100::tZarvo* map_;
  nACQRT100::tDeadlineTimer deadline_{nKOSVA::tTimerTimebasePrecise::instance(),
                                      nKOSVA::tTimerTimeWasterSpin::instance()};
};

}  // namespace nACQPM
