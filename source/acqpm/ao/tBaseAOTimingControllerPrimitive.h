#pragma once
// The update clock of a board's analog output: the timing parameters its supervisor writes, the life
// cycle of a generation, and the two waits for the next update (by its interrupt, or by polling its
// status), which tell a caller that fell behind. The board's class programs the registers.
#include <atomic>

#include "source/acqpm/ao/tBaseAO_FIFOPrimitive.h"
#include "source/toolbox/tDeadlineTimer.h"
#include "source/toolbox/tDoneAndStatusObserver.h"

namespace nACQPM {

// The timing parameters, in the order the supervisor's timing words name them.
struct tAOTimingParameters {
  u32 intervalTimebaseSource = 0;
  u32 intervalTimebaseInverted = 0;
  u32 updateSource = 0;
  u32 updateSourceInverted = 0;
  u32 updateInterval = 50000;  // timebase ticks
  u32 intervalOption = 0;
  u32 firstBufferUpdates = 400;
  u32 bufferUpdates = 400;
  u32 bufferCount = 5;
  u32 repeatMode = 0;          // 0 finite, 1 and 2 repeating; 2 also allows the event wait
  u32 startTriggerSource = 0;  // 0: software start
  u32 startTriggerInverted = 0;
  u32 startTriggerOption1 = 1;
  u32 startTriggerOption2 = 1;
  u32 startTriggerOption3 = 0;
  u32 firstUpdateInterval = 2;
  u32 startTriggerOption4 = 1;
  u32 startTriggerOption5 = 0;
  u32 outputOption1 = 0;
  u32 outputOption2 = 0;
  u32 outputOption3 = 0;
  u32 externalTimebaseSource = 0;
  u32 externalTimebaseOption = 0;
  u32 withoutFIFO = 0;
  u32 warmupSampleCount = 100;
  u32 lateIsWarning = 0;
  u32 pollingWait = 1;
};

class tBaseAOTimingControllerPrimitive
    : public nOBMOD100::tClassHead<tBaseAOTimingControllerPrimitive,
                                   "nACQPM::tBaseAOTimingControllerPrimitive", tPrimitive> {
 public:
  static constexpr u32 kDefaultTimeout = 10000;  // ms

  ~tBaseAOTimingControllerPrimitive() override;

  // Stores the waits' time-out (ms; 0xFFFFFFFF polls without bound) and arms the wait timer with it.
  void setTimeout(u32 value, tStatus2& status);
  // Waits for the update interrupt: -224608 when cancelled, -200474 after the time-out, -209802 (or
  // the warning with lateIsWarning) when an update was missed.
  void waitForNextSampleClock(tStatus2& status);
  // Polls the update bit, with the same answers.
  void pollForNextSampleClock(tStatus2& status);
  // From another thread: ends a running wait with -224608, and every later one until the next arm.
  void requestCancel();

  virtual void requestStopA(tStatus2& status) = 0;
  virtual void requestStopB(tStatus2& status) = 0;
  virtual void setControlFlag(u32 value, tStatus2& status) = 0;
  virtual void softwareStrobe(tStatus2& status) = 0;
  virtual void updateWhileRunning(u32 value, tStatus2& status) = 0;
  virtual u32 readCounterC(tStatus2& status) = 0;
  virtual u32 readUpdateCounter(tStatus2& status) = 0;
  virtual u32 readBufferCounter(tStatus2& status) = 0;
  virtual u64 readTotalUpdates(tStatus2& status, u32 refresh) = 0;
  virtual void setupExtra(tStatus2& status) = 0;
  virtual u32 isUpdatePending(tStatus2& status) = 0;
  virtual void acknowledgeUpdate(tStatus2& status) = 0;
  virtual void enableUpdateInterrupt(tStatus2& status) = 0;

  u32 getState() const { return state_.getState(); }
  u32 getControlFlag() const { return controlFlag_; }
  // Nonzero: the supervisors leave the task's software-action events alone.
  u32 getContextFlag() const { return contextFlag_; }
  nKOSVA::tSync* getSampleClockEvent() const { return sampleClockEvent_; }
  u32 getTimeout() const { return timeout_; }
  void setDoneNotifier(nACQRT100::tDoneObserver* notifier) { doneNotifier_ = notifier; }

  // Written by the supervisor.
  tAOTimingParameters parameters;

 protected:
  tBaseAOTimingControllerPrimitive() = default;

  // Stores the pointers and opens the sample-clock event (-50352 when refused).
  void attachBase(const nACQRT100::tAODescription* description, u32 contextFlag, tBaseAO_FIFOPrimitive* fifo,
                  nOBMOD100::tObject* device, tStatus2& status);
  // The update counter's value after the next update, from the one read at the last.
  u32 expectedAfter(u32 current) const { return current == countReload_ ? 0 : current + 1; }
  // Late: a good status becomes the warning with lateIsWarning, else the error, which ends the wait.
  void reportLate(tStatus2& status) const;
  void notifyDone();

  nOBMOD100::tObject* device_ = nullptr;
  const nACQRT100::tAODescription* description_ = nullptr;
  u32 contextFlag_ = 0;
  tBaseAO_FIFOPrimitive* fifo_ = nullptr;
  nACQRT100::tDeadlineTimer waitTimer_;
  u32 timeout_ = kDefaultTimeout;
  u32 waitCount_ = 0;
  u32 lastCount_ = 0;
  nKOSVA::tSync* sampleClockEvent_ = nullptr;
  std::atomic<u32> cancelled_{0};
  u32 countReload_ = 0xFFFFFFFF;
  nACQRT100::tDoneObserver* doneNotifier_ = nullptr;
  nACQRT100::tPrimitiveState state_;
  u32 controlFlag_ = 0;
};

}  // namespace nACQPM
