/*
 * Measures running time as differences of timebase counts and converts them only when asked. Each
 * period from start to stop adds to the accumulated time, so that several periods make one total
 * until reset. The time-out has to be set before start, and sleepUntilExpired needs a running
 * timer. An error already in the status makes the calls that take one return early, except stop,
 * which still ends the run.
 */
#include "source/toolbox/tDeadlineTimer.h"

#include "platform/ertrc/statusCodes.h"
#include "platform/kosva/statusWord.h"

namespace nACQRT100 {

using nKOSVA::failStatus;
using nKOSVA::isFatalStatus;
using nKOSVA::tTimerUtility;

namespace {
// A timebase read earlier than the start: a good status becomes the warning, any other stays.
void warnClockWentBack(i32* status) {
  if (status != nullptr && *status == nERTRC100::kStatusSuccess) *status = nERTRC100::kWarningClockWentBack;
}
}  // namespace

// The time-out stays set, so that the owner can start again with the same one.
void tDeadlineTimer::reset() {
  startCount_ = 0;
  accumulated_ = 0;
  running_ = 0;
}

void tDeadlineTimer::setTimeout(u64 duration, nKOSVA::tTimerTimeUnit unit, i32* status) {
  if (isFatalStatus(status)) return;
  if (running_ != 0) return failStatus(status, nERTRC100::kStatusTimerRunning);
  if (!tTimerUtility::isValidUnit(unit)) return failStatus(status, nERTRC100::kStatusValueOutOfRange);
  const nKOSVA::tTimerTimeUnit resolutionUnit = timebase_->getResolutionUnit();
  const u64 step = timebase_->getResolutionValue();
  const u64 converted = tTimerUtility::convert(duration, unit, resolutionUnit);
  // The clock may tick right after the start, hence the added step. With a step of 10 ms, 20 ms
  // becomes 30; 20000 us also converts to 20, but the conversion may have dropped a fraction, so
  // it becomes 40.
  u64 timeout = step + converted;
  if (unit < resolutionUnit && converted % step == 0) timeout += step;
  // A sum that wrapped is smaller than the converted value and would expire far too early.
  timeout_ = timeout < converted ? converted : timeout;
  timeoutUnit_ = resolutionUnit;
  timeoutSet_ = 1;
}

void tDeadlineTimer::start(i32* status) {
  if (isFatalStatus(status)) return;
  if (running_ != 0) return failStatus(status, nERTRC100::kStatusTimerRunning);
  startCount_ = timebase_->getCurrentTime();
  running_ = 1;
}

void tDeadlineTimer::stop(i32* status) {
  if (running_ == 0) {
    // The same wrong-state code as a start of a running timer.
    failStatus(status, nERTRC100::kStatusTimerRunning);
  } else {
    const u64 now = timebase_->getCurrentTime();
    if (now >= startCount_) {
      accumulated_ += now - startCount_;
    } else {
      warnClockWentBack(status);
    }
  }
  startCount_ = 0;
  running_ = 0;
}

u64 tDeadlineTimer::getElapsedTime(nKOSVA::tTimerTimeUnit unit, i32* status) const {
  if (isFatalStatus(status)) return 0;
  if (!tTimerUtility::isValidUnit(unit)) {
    failStatus(status, nERTRC100::kStatusValueOutOfRange);
    return 0;
  }
  u64 elapsed = accumulated_;
  if (running_ != 0) {
    const u64 now = timebase_->getCurrentTime();
    if (now >= startCount_) {
      elapsed += now - startCount_;
    } else {
      warnClockWentBack(status);
    }
  }
  return tTimerUtility::convert(elapsed, timebase_->getResolutionUnit(), unit);
}

u32 tDeadlineTimer::sleepUntilExpired(i32* status) {
  i32 local = nERTRC100::kStatusSuccess;
  i32* code = status == nullptr ? &local : status;
  if (*code < 0) return 0;
  if (running_ == 0) {
    *code = nERTRC100::kStatusTimerNotRunning;
    return 0;
  }
  const nKOSVA::tTimerTimeUnit sleepUnit = waster_->getResolutionUnit();
  // Ends: every pass sleeps the remaining time, and each sleep lets time pass.
  while (true) {
    // When no time-out was set, timeout_ is 0 and the first check already ends the wait.
    if (getElapsedTime(timeoutUnit_, code) >= timeout_ || *code < 0) break;
    if (!waster_->canSleepNow()) {
      *code = nERTRC100::kStatusCannotSleepNow;
      return 0;
    }
    const u64 timeout = tTimerUtility::convert(timeout_, timeoutUnit_, sleepUnit);
    const u64 elapsed = getElapsedTime(sleepUnit, code);
    // The deadline may pass between the check and the second reading, and the unsigned difference
    // would then wrap: 35 against 12 wastes 23, 35 against 36 wastes 0.
    waster_->waste(timeout > elapsed ? timeout - elapsed : 0);
    if (*code < 0) break;
  }
  return *code >= 0 && getElapsedTime(timeoutUnit_, code) >= timeout_ ? 1 : 0;
}

void tDeadlineTimer::waitFor(u64 duration, nKOSVA::tTimerTimeUnit unit) {
  const auto& efficient = nKOSVA::tTimerTimebaseEfficient::instance();
  tDeadlineTimer timer = unit >= efficient.getResolutionUnit()
                             ? tDeadlineTimer(efficient, nKOSVA::tTimerTimeWasterSleep::instance())
                             : tDeadlineTimer(nKOSVA::tTimerTimebasePrecise::instance(),
                                              nKOSVA::tTimerTimeWasterSpin::instance());
  i32 code = nERTRC100::kStatusSuccess;
  // The three calls share one code, so a unit that setTimeout refuses makes the other two return
  // at once, with no wait.
  timer.setTimeout(duration, unit, &code);
  timer.start(&code);
  timer.sleepUntilExpired(&code);
}

}  // namespace nACQRT100
