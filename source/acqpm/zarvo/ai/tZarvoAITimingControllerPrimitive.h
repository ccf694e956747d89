#pragma once
// The analog-input timing engine of a PCI or PXI board of the second family: start trigger, sample and
// convert clocks, the second and third trigger inputs, the counters, the arm and halt commands and
// the three interrupt sources whose events the base fans out.
#include "source/acqpm/ai/tBaseAITimingControllerPrimitive.h"
#include "source/acqrl/tZarvoBusResources.h"

namespace nACQPM {

class tZarvoAITimingControllerPrimitive
    : public nOBMOD100::tClassHead<tZarvoAITimingControllerPrimitive,
                                   "nACQPM::tZarvoAITimingControllerPrimitive",
                                   tBaseAITimingControllerPrimitive> {
 public:
  // No retriggering.
  static constexpr u32 kNoRetrigger = 2;

  tZarvoAITimingControllerPrimitive(const nACQRT100::tAITimingDescription* timing,
                                    const nACQRT100::tAIDescription* ai, const tZarvoBusResources& resources,
                                    tStatus2& status);
  ~tZarvoAITimingControllerPrimitive() override = default;

  bool isValid() const override;
  void commit(tStatus2& status) override;
  void reprogram(tStatus2& status) override;
  void arm(tStatus2& status) override;
  // -50150 until a timing mode of 1 to 3 selected how to start.
  void start(tStatus2& status) override;
  // Mode 3 only: ends an acquisition still running and waits until both end passes have run.
  void stop(tStatus2& status) override;
  void disarm(tStatus2& status) override;
  void uncommit(tStatus2& status) override;
  void haltAcquisition(tStatus2& status) override;
  void setTimingMode(u32 mode, tStatus2& status) override;
  void enableStartTriggerInterrupt(tStatus2& status) override;
  void setGateBits(u32 value, tStatus2& status);
  void programTimingCounters(tStatus2& status);

  u32 retrigger() const { return retrigger_; }

 private:
  void set(nACQRT100::nZarvo::tField field, u32 value, tStatus2& status) { map_->set(field, value, &status); }
  // Runs `body` between the opening and the closing of a programming sequence.
  template <class F>
  void bracketed(tStatus2& status, F&& body);
  // The steps of commit, in the order their registers are written: the start trigger (timing modes
  // 1 and up), the sample clock (modes 2 and up, else idle), the convert clock and the retrigger
  // (mode 3, else idle), and, after the writes went out, the start and sample-clock listeners and the
  // interrupt pairs they need.
  void programStartTrigger(tStatus2& status);
  void programSampleClock(u32 mode, tStatus2& status);
  void programConvert(u32 mode, tStatus2& status);
  void connectListeners(tStatus2& status);
  // The values of an idle engine: internal clocks, no external trigger.
  void idleSampleClock(tStatus2& status);
  void idleThirdTrigger(tStatus2& status);
  void flushWrites(tStatus2& status) { map_->getBus()->flushWrites(status); }

  nACQRT100::tZarvo* map_;
  nACQRT100::tZarvoHelper* helper_;
  tZarvoInterruptDispatcher* dispatcher_;
  u32 retrigger_ = kNoRetrigger;
  u32 startRoutine_ = 0;  // the timing mode whose start is selected; 0: none yet
  u32 startTriggerInterrupt_ = 0;
};

}  // namespace nACQPM
