/*
 * Keeps timer records for reuse: add starts the record at used_, waitAll waits on those still
 * running, and clear stops them without freeing them, so the next add begins again at index 0.
 */
#include "source/acqpm/digitizer/tHarloTimerList.h"

namespace nDGZRT4ACQRT100 {

nACQRT100::tDeadlineTimer tHarloTimerList::makeTimer() const {
  if (wait_ == tWait::spinning) {
    return nACQRT100::tDeadlineTimer(nKOSVA::tTimerTimebasePrecise::instance(),
                                     nKOSVA::tTimerTimeWasterSpin::instance());
  }
  return nACQRT100::tDeadlineTimer();
}

u32 tHarloTimerList::add(u64 duration, nKOSVA::tTimerTimeUnit unit, tStatus2& status) {
  if (status.isFatal()) return 0;
  enabled_ = 1;
  if (used_ == timers_.size() && !timers_.pushBack(makeTimer())) {
    status.raise(nERTRC100::kStatusAllocationFailed);
    return 0;
  }
  nACQRT100::tDeadlineTimer& timer = timers_[used_];
  // Starting from the present code means that only a code the timer changes is raised, not an
  // earlier warning again.
  i32 code = status.getCode();
  if (timer.isRunning()) {
    code = nERTRC100::kStatusTimerRunning;
  } else {
    timer.reset();
    timer.setTimeout(duration, unit, &code);
    timer.start(&code);
  }
  if (code != status.getCode()) status.raise(code);
  return used_++;
}

void tHarloTimerList::waitAll(tStatus2& status) {
  if (status.isFatal() || enabled_ == 0) return;
  // The timers run side by side, so waiting in turn costs only the longest: 110 ms and 182 ms
  // started together take 182 ms in all.
  for (nACQRT100::tDeadlineTimer& timer : timers_) {
    if (!timer.isRunning()) continue;
    i32 code = status.getCode();
    timer.sleepUntilExpired(&code);
    if (code != status.getCode()) status.raise(code);
    if (status.isFatal()) return;
  }
}

void tHarloTimerList::clear() {
  enabled_ = 0;
  used_ = 0;
  for (nACQRT100::tDeadlineTimer& timer : timers_) timer.reset();
}

}  // namespace nDGZRT4ACQRT100
