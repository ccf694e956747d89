#pragma once
// Settling timers that the next acquisition start waits out: each is started when added, and a start
// waits for every one that runs, by sleeping or by spinning, and then empties the list.
#include "platform/ertrc/tStatus2.h"
#include "platform/kosva/tVector.h"
#include "source/toolbox/tDeadlineTimer.h"

namespace nDGZRT4ACQRT100 {

using nERTRC100::tStatus2;

class tHarloTimerList {
 public:
  enum class tWait { sleeping, spinning };
  explicit tHarloTimerList(tWait wait) : wait_(wait) {}

  // Starts a timer of `duration` in `unit`, reusing the first unused record; answers its index.
  // -50006 when that record still runs, -50352 when no record can be added.
  u32 add(u64 duration, nKOSVA::tTimerTimeUnit unit, tStatus2& status);
  // Waits until every running timer has expired; nothing when the list is not enabled. -50104 for a
  // timer that was never started, -50006 when the wait may not happen at the caller's level.
  void waitAll(tStatus2& status);
  // Every record unused and stopped.
  void clear();

  u32 isEnabled() const { return enabled_; }
  u32 used() const { return used_; }
  const nACQRT100::tDeadlineTimer& at(u32 index) const { return timers_[index]; }

 private:
  nACQRT100::tDeadlineTimer makeTimer() const;

  tWait wait_;
  u32 enabled_ = 0;
  u32 used_ = 0;
  nKOSVA::tVector<nACQRT100::tDeadlineTimer> timers_;
};

}  // namespace nDGZRT4ACQRT100
