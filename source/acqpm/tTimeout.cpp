/*
 * Answers whether a blocking read may go on waiting. start picks the mode, and only deadline mode
 * touches the platform timer, which hasExpired and remainingMs then read in the timer's own unit.
 */
#include "source/acqpm/tTimeout.h"

#include <algorithm>

#include "platform/ertrc/statusCodes.h"

namespace nACQPM {

namespace {
void raiseCode(i32 code, tStatus2& status) {
  if (nERTRC100::isFatal(code)) status.raise(code);
}
}  // namespace

void tTimeout::start(u32 value, u32 unit, tStatus2& status) {
  if (status.isFatal()) return;
  unit_ = unit;
  value_ = value;
  if (value == 0 || value == kForeverValue) {
    mode_ = value == 0 ? kNoWait : kForever;
    return;
  }
  // Value 0 and kForeverValue have returned above, so their unit is never checked.
  if (!nKOSVA::tTimerUtility::isValidUnit(static_cast<nKOSVA::tTimerTimeUnit>(unit))) {
    status.raise(nERTRC100::kStatusValueOutOfRange);
    return;
  }
  timer_.reset();
  i32 code = 0;
  timer_.setTimeout(value, static_cast<nKOSVA::tTimerTimeUnit>(unit), &code);
  raiseCode(code, status);
  mode_ = kDeadline;
}

void tTimeout::restartMeasurement(tStatus2& status) {
  if (status.isFatal() || mode_ != kDeadline) return;
  timer_.reset();
  i32 code = 0;
  timer_.start(&code);
  raiseCode(code, status);
}

bool tTimeout::hasExpired(tStatus2& status) const {
  // An error counts as expired, so a loop polling this ends when the clock fails.
  if (status.isFatal()) return true;
  if (mode_ == kForever) return false;
  if (mode_ != kDeadline) return true;
  i32 code = 0;
  const u64 elapsed = timer_.getElapsedTime(timer_.getTimeoutUnit(), &code);
  raiseCode(code, status);
  return status.isFatal() || elapsed >= timer_.getTimeout();
}

u32 tTimeout::remainingMs(tStatus2& status) const {
  if (mode_ != kDeadline) return 0;
  i32 code = 0;
  const nKOSVA::tTimerTimeUnit unit = timer_.getTimeoutUnit();
  const u64 elapsed = timer_.getElapsedTime(unit, &code);
  raiseCode(code, status);
  // With 5 set and 7 elapsed the unsigned difference would wrap, hence the 0.
  const u64 left = elapsed >= timer_.getTimeout() ? 0 : timer_.getTimeout() - elapsed;
  const u64 ms = nKOSVA::tTimerUtility::convert(left, unit, nKOSVA::kTimeUnitMilliseconds);
  // 5,000,000 seconds are 5,000,000,000 ms, which the cast alone would cut to 705,032,704.
  return static_cast<u32>(std::min<u64>(ms, kForeverValue));
}

}  // namespace nACQPM
