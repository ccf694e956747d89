#pragma once
// Blocks its caller until the next sample clock of a running hardware-timed acquisition, and tells
// it when the clock had already come before the wait began. It polls the converter's sample-clock
// flag, or sleeps on an event that the timing controller's start-trigger notification signals. The
// first waits of an acquisition (the warm-up) are never judged late. The waits store their codes
// bare, without a record of where they were raised, and store nothing over an error.
#include "platform/kosva/tSync.h"
#include "source/acqpm/ai/iAITimingControllerEvents.h"
#include "source/acqpm/ai/tBaseAI_ADCPrimitive.h"
#include "source/toolbox/tDeadlineTimer.h"

namespace nACQPM {

class tBaseAI_WFNSCPrimitive
    : public nOBMOD100::tClassHead<tBaseAI_WFNSCPrimitive, "nACQPM::tBaseAI_WFNSCPrimitive", tPrimitive>,
      public iPrimitiveListener {
 public:
  static constexpr u32 kIdle = 2, kCommitted = 4, kArmed = 5;
  static constexpr u32 kDefaultTimeout = 10000;  // milliseconds

  tBaseAI_WFNSCPrimitive(iAITimingControllerEvents& timing, tBaseAI_ADCPrimitive& adc);
  ~tBaseAI_WFNSCPrimitive() override;

  // The start-trigger notification: counts it and wakes an event wait; asks for no deferred pass.
  u32 handleInterrupt(tPrimitive* source, tStatus2& status) override;
  void handleDeferred(tPrimitive* source, tStatus2& status) override;

  void commit(tStatus2& status) override;
  void arm(tStatus2& status) override;
  void start(tStatus2& status) override { refuse(status); }
  void stop(tStatus2& status) override { refuse(status); }
  void disarm(tStatus2& status) override;
  void uncommit(tStatus2& status) override;
  // Answer 1 when a sample clock (or a cancel) ended the wait.
  u32 waitPolled(tStatus2& status);
  u32 waitForEvent(tStatus2& status);

  // In milliseconds; 0 does not wait, 0xFFFFFFFF waits for ever.
  void setTimeout(u32 value, tStatus2& status);
  // Ends a running wait at its next poll or wake-up, without an error; arm clears it.
  void requestCancel();

  u32 lifeCycle() const { return lifeCycle_; }
  u32 waitCount() const { return waitCount_; }
  u32 consumedGeneration() const { return consumed_.get(); }
  const nKOSVA::tSync* wakeUpEvent() const { return event_; }

  // The wait parameters, as the supervisor writes them from the task's settings.
  u32 lateIsWarning = 0;
  u32 pollingWait = 1;
  u32 warmupSampleCount = 100;
  u32 waitWhenLate = 1;

 private:
  bool inWarmUp() const { return waitCount_ < warmupSampleCount; }
  // Polls the flag until it is set or a cancel came; with a finite time-out answers false once the
  // deadline has passed. `limited` false polls without limit.
  bool pollForSampleClock(bool limited, tStatus2& status);
  // Waits on the wake-up event until the generation moves past `entry`; answers the wait's result.
  bool waitForGeneration(u32 entry, bool updateConsumed, tStatus2& status);
  void reportLate(tStatus2& status) const;
  static void store(tStatus2& status, i32 code) {
    if (status.isNotFatal()) status.setCode(code);
  }

  iAITimingControllerEvents& timing_;
  tBaseAI_ADCPrimitive& adc_;
  u32 waitCount_ = 0;
  nACQRT100::tDeadlineTimer timer_;
  u32 timeout_ = kDefaultTimeout;
  nKOSVA::tSyncAtomicU32 generation_{0};
  // Written by the waits, read by whoever watches them.
  nKOSVA::tSyncAtomicU32 consumed_{0};
  nKOSVA::tSync* event_ = nullptr;
  u32 lifeCycle_ = kIdle;
  nKOSVA::tSyncAtomicU32 cancel_{0};
  u32 subscribed_ = 0;
};

}  // namespace nACQPM
