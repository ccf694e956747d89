#pragma once
// A stopwatch with a deadline over one of the platform timebases, with which code that waits for
// hardware measures its time-outs. The owner resets it, sets the time-out, starts it and then polls
// the elapsed time or sleeps until the time-out has passed. It reports through plain status codes
// (a null pointer is allowed), with no record of where they were raised.
#include "platform/kosva/tTimerTimebase.h"

namespace nACQRT100 {

class tDeadlineTimer {
 public:
  // The efficient timebase with the sleeping time waster, unless the owner names others (the settling
  // timers use the precise timebase with the spinning waster).
  explicit tDeadlineTimer(
      const nKOSVA::iTimerTimebase& timebase = nKOSVA::tTimerTimebaseEfficient::instance(),
      const nKOSVA::iTimerTimeWaster& waster = nKOSVA::tTimerTimeWasterSleep::instance())
      : timebase_(&timebase), waster_(&waster) {}

  // Clears the stopwatch: start count, accumulated time and running.
  void reset();
  // Time-out = one resolution step of the timebase + `duration` converted into the resolution unit
  // (rounded down), one more step when `unit` is finer and the converted value is a whole multiple of
  // the step; the converted value alone where the sum overflows. -50006 while the timer runs, -50005
  // for a unit that is not one of the platform's.
  void setTimeout(u64 duration, nKOSVA::tTimerTimeUnit unit, i32* status);
  // Starts the stopwatch at the timebase's current time; -50006 when it already runs.
  void start(i32* status);
  // Stops the stopwatch and keeps the time it ran, so that a later start runs on from there; the start
  // count is cleared. -50006 when it did not run (unless the status already holds an error); a
  // timebase that went back adds nothing and makes a good status the warning 50202.
  void stop(i32* status);
  // Accumulated time plus the time since the start while running, in `unit`; 0 under an error. A
  // timebase that went back counts no running time and makes a good status the warning 50202.
  u64 getElapsedTime(nKOSVA::tTimerTimeUnit unit, i32* status) const;
  // Sleeps through the time waster until the elapsed time reaches the time-out; answers 1 once it
  // has. -50104 (answer 0) when the timer is not running, -50006 (answer 0) when the waster may not
  // sleep at the caller's level.
  u32 sleepUntilExpired(i32* status);

  // Waits `duration`, on the efficient timebase when `unit` is no finer than its resolution, else on
  // the precise one, spinning; reports nothing.
  static void waitFor(u64 duration, nKOSVA::tTimerTimeUnit unit);

  bool isRunning() const { return running_ != 0; }
  bool isTimeoutSet() const { return timeoutSet_ != 0; }
  u64 getTimeout() const { return timeout_; }
  nKOSVA::tTimerTimeUnit getTimeoutUnit() const { return timeoutUnit_; }

 private:
  const nKOSVA::iTimerTimebase* timebase_;
  u64 startCount_ = 0;
  u64 accumulated_ = 0;
  u32 running_ = 0;
  u64 timeout_ = 0;
  nKOSVA::tTimerTimeUnit timeoutUnit_ = 0;
  const nKOSVA::iTimerTimeWaster* waster_;
  u32 timeoutSet_ = 0;
};

}  // namespace nACQRT100
