#pragma once
// Lets a hardware-timed single-point output wait for the next sample clock of its timing controller,
// and tells when the caller came too late and a sample clock went by. It polls the controller's
// sample-clock indication, or sleeps on an event that the controller signals at each clock. A cancel
// from another thread ends either wait.
#include <atomic>

#include "platform/kosva/tSync.h"
#include "source/acqpm/aoRefactor/iOutputTimingControllerPrimitive.h"
#include "source/toolbox/tDeadlineTimer.h"

namespace nACQPM {

class tAOWaitForNextSampleClockPrimitive final : public iSampleClockListener, public nKOSVA::tAllocated {
 public:
  static constexpr u32 kNoTimeout = 0xFFFFFFFF;

  explicit tAOWaitForNextSampleClockPrimitive(tStatus2& status);
  ~tAOWaitForNextSampleClockPrimitive();
  tAOWaitForNextSampleClockPrimitive(const tAOWaitForNextSampleClockPrimitive&) = delete;
  tAOWaitForNextSampleClockPrimitive& operator=(const tAOWaitForNextSampleClockPrimitive&) = delete;

  // Milliseconds; kNoTimeout waits without limit.
  void setTimeout(u32 timeout, tStatus2& status);
  // The sleeping wait. -224608 when cancelled, -200474 when no clock came in time, -209802 (or the
  // warning 209802 with lateIsWarning) when a clock passed unseen; an error of the timing controller
  // ends it at once, and without one linked it is -50004.
  void waitForNextSampleClock(tStatus2& status);
  // The polled wait, with the same outcomes.
  void pollForNextSampleClock(tStatus2& status);
  // The one of the two that pollingWait selects.
  void wait(tStatus2& status) {
    if (pollingWait != 0) return pollForNextSampleClock(status);
    waitForNextSampleClock(status);
  }

  // Sleeping mode: listens to the controller's sample clock and takes its counter's reload value; a
  // commit that fails listens no more.
  void commit(tStatus2& status);
  // A fresh run: the missed-clock test waits for warmupSampleCount waits again; a cancel is forgotten.
  void arm(tStatus2& status);
  void start(tStatus2& /*status*/) {}
  void stop(tStatus2& /*status*/) {}
  void disarm(tStatus2& /*status*/) {}
  void uncommit(tStatus2& status);
  // From any thread.
  void cancel();

  u32 sampleClockOccurred() override;

  // Written by the supervisor.
  u32 warmupSampleCount = 100;
  u32 lateIsWarning = 0;
  u32 pollingWait = 1;
  // Null until linked.
  iOutputTimingControllerPrimitive* timingController = nullptr;
  void setTimingController(iOutputTimingControllerPrimitive* controller, tStatus2& /*status*/) {
    timingController = controller;
  }

  u32 getTimeout() const { return timeout_; }
  u32 getWaitCount() const { return waitCount_; }

 private:
  void reportMissedClock(tStatus2& status) const;
  bool linked(tStatus2& status);
  void raise(i32 code, tStatus2& status) const;

  nACQRT100::tDeadlineTimer timer_;
  u32 timeout_ = 10000;
  u32 waitCount_ = 0;
  u32 lastCounter_ = 0;
  u32 reload_ = 0;
  nKOSVA::tSync* event_ = nullptr;
  std::atomic<u32> aborted_{0};
};

}  // namespace nACQPM
