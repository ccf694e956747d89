#pragma once
// The time-out record that an immediate transfer arms before each blocking read: do not wait, wait for
// ever, or wait until a deadline measured on the platform's efficient timebase.
#include "platform/ertrc/tStatus2.h"
#include "source/toolbox/tDeadlineTimer.h"

namespace nACQPM {

using nERTRC100::tStatus2;

class tTimeout {
 public:
  static constexpr u32 kNoWait = 0, kForever = 1, kDeadline = 2;
  static constexpr u32 kForeverValue = 0xFFFFFFFF;

  // Value 0 does not wait, kForeverValue waits for ever, any other value sets a deadline of `value`
  // in `unit`; -50005 for a unit the platform does not know.
  void start(u32 value, u32 unit, tStatus2& status);
  // Deadline mode: measures anew from now.
  void restartMeasurement(tStatus2& status);
  // Whether the wait is over: at once without waiting, never when waiting for ever, once the deadline
  // has passed in deadline mode; also when the status holds an error, before or from the clock.
  bool hasExpired(tStatus2& status) const;
  // What is left of the deadline in milliseconds, at most kForeverValue; 0 without a deadline.
  u32 remainingMs(tStatus2& status) const;

  u32 mode() const { return mode_; }
  u32 value() const { return value_; }
  u32 unit() const { return unit_; }

 private:
  nACQRT100::tDeadlineTimer timer_;
  u32 mode_ = kForever;
  u32 value_ = kForeverValue;
  u32 unit_ = nKOSVA::kTimeUnitSeconds;
};

}  // namespace nACQPM
