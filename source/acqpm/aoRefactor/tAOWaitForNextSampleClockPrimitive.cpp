/*
 * Makes a caller wait for the next sample clock, asleep or polling, and detects a clock that
 * passed between two waits. The sleeping wait blocks on event_, which sampleClockOccurred sets,
 * and compares the controller's counter with the one seen by the wait before. The polled wait
 * spins on the controller's indication and takes one already present on entry as a missed clock.
 * arm restarts the warm-up that precedes either test, and aborted_ carries a cancel into both
 * waits.
 */
#include "source/acqpm/aoRefactor/tAOWaitForNextSampleClockPrimitive.h"

namespace nACQPM {

namespace {

constexpr const char* kSource = "tAOWaitForNextSampleClockPrimitive";
constexpr nKOSVA::tTimerTimeUnit kMilliseconds = nKOSVA::kTimeUnitMilliseconds;

}  // namespace

tAOWaitForNextSampleClockPrimitive::tAOWaitForNextSampleClockPrimitive(tStatus2& status) {
  event_ = nKOSVA::syncOpen({1, nKOSVA::kSyncKindNotificationEvent, 44}, nullptr);
  timer_.setTimeout(timeout_, kMilliseconds, nullptr);
  (void)status;
}

tAOWaitForNextSampleClockPrimitive::~tAOWaitForNextSampleClockPrimitive() {
  nKOSVA::syncClose(event_, nullptr);
}

void tAOWaitForNextSampleClockPrimitive::raise(i32 code, tStatus2& status) const {
  if (status.isNotFatal()) status.raise(code, nERTRC100::kComponentModule, kSource, 0);
}

bool tAOWaitForNextSampleClockPrimitive::linked(tStatus2& status) {
  if (timingController != nullptr) return true;
  raise(nERTRC100::kStatusMissingObject, status);
  return false;
}

void tAOWaitForNextSampleClockPrimitive::setTimeout(u32 timeout, tStatus2& status) {
  if (status.isFatal()) return;
  // The sleeping wait passes timeout_ to the event and the polled wait measures with timer_, so
  // both change together.
  timeout_ = timeout;
  timer_.reset();
  timer_.setTimeout(timeout, kMilliseconds, nullptr);
}

void tAOWaitForNextSampleClockPrimitive::reportMissedClock(tStatus2& status) const {
  if (status.isFatal()) return;
  if (lateIsWarning == 0) return raise(nERTRC100::kStatusSampleClockLate, status);
  // An earlier warning is kept, and the late clock then goes unreported.
  if (status.isSuccess())
    status.raise(nERTRC100::kWarningSampleClockLate, nERTRC100::kComponentModule, kSource, 0);
}

void tAOWaitForNextSampleClockPrimitive::waitForNextSampleClock(tStatus2& status) {
  if (status.isFatal() || !linked(status)) return;
  if (waitCount_ <= warmupSampleCount) {
    // Only the first wait after arm prepares the controller; if that fails, the count stays 0 and
    // the next wait tries again.
    if (waitCount_ == 0) timingController->prepareSampleClockWait(status);
    if (status.isFatal()) return;
    ++waitCount_;
  }
  if (event_ == nullptr) return raise(nERTRC100::kStatusMissingObject, status);
  // Drops a clock signalled since the last wait, so that only a new one ends this wait; the
  // counter test below still notices the dropped one.
  event_->reset(nullptr);
  // A cancel that came before the reset has nothing left to wake the wait.
  if (aborted_.load() != 0) return raise(nERTRC100::kStatusWaitCancelled, status);
  i32 waited = 0;
  const u32 signalled = event_->wait(timeout_, &waited);
  if (aborted_.load() != 0) return raise(nERTRC100::kStatusWaitCancelled, status);
  if (signalled == 0) return raise(nERTRC100::kStatusNoSampleClock, status);
  const u32 counter = timingController->getSampleClockCounter(status);
  if (status.isFatal()) return;
  // The counter runs down to 0 and starts again at reload_, so the value before this one is one
  // higher, or 0 just after a reload. With reload_ 9 and counter 4 the last wait must have seen 5;
  // a 6 means that one clock was missed.
  const u32 expected = counter == reload_ ? 0 : counter + 1;
  // With warmupSampleCount 100, the 101st wait is the first to be tested.
  if (waitCount_ > warmupSampleCount && lastCounter_ != expected) {
    reportMissedClock(status);
    if (status.isFatal()) return;
  }
  lastCounter_ = counter;
}

void tAOWaitForNextSampleClockPrimitive::pollForNextSampleClock(tStatus2& status) {
  if (status.isFatal() || !linked(status)) return;
  const bool limited = timeout_ != kNoTimeout;
  if (waitCount_ < warmupSampleCount) {
    ++waitCount_;
  } else {
    const u32 missed = timingController->sampleClockIndicated(status);
    if (status.isFatal()) return;
    if (missed != 0) reportMissedClock(status);
    if (status.isFatal()) return;
  }
  // Clears the old clock, on which the loop below would otherwise end at once.
  timingController->acknowledgeSampleClock(status);
  if (status.isFatal()) return;
  if (limited) {
    timer_.reset();
    timer_.start(nullptr);
  }
  bool timedOut = false;
  // Ends at the clock, a cancel, the deadline or the controller's first error; without a time-out only
  // a clock or a cancel ends it.
  for (;;) {
    if (timingController->sampleClockIndicated(status) != 0 || status.isFatal()) break;
    if (aborted_.load() != 0) break;
    if (!limited) continue;
    i32 local = 0;
    const u64 elapsed = timer_.getElapsedTime(timer_.getTimeoutUnit(), &local);
    // A timer that cannot be read counts as expired, so a limited wait still ends.
    if (local < 0 || elapsed >= timer_.getTimeout()) {
      timedOut = true;
      break;
    }
  }
  if (status.isFatal()) return;
  timingController->acknowledgeSampleClock(status);
  if (aborted_.load() != 0) return raise(nERTRC100::kStatusWaitCancelled, status);
  if (timedOut) raise(nERTRC100::kStatusNoSampleClock, status);
}

void tAOWaitForNextSampleClockPrimitive::commit(tStatus2& status) {
  if (status.isFatal() || pollingWait != 0 || !linked(status)) return;
  timingController->addSampleClockListener(this, status);
  if (status.isFatal()) return;
  reload_ = timingController->getSampleClockReload(status);
  if (status.isNotFatal()) return;
  // A failed commit leaves the controller no listener that its supervisor may delete.
  tStatus2 scratch;
  timingController->removeSampleClockListener(scratch);
}

void tAOWaitForNextSampleClockPrimitive::arm(tStatus2& status) {
  if (status.isFatal()) return;
  waitCount_ = 0;
  aborted_.store(0);
}

void tAOWaitForNextSampleClockPrimitive::uncommit(tStatus2& status) {
  if (status.isFatal() || pollingWait != 0 || timingController == nullptr) return;
  tStatus2 scratch;
  timingController->removeSampleClockListener(scratch);
  status.merge(scratch);
}

void tAOWaitForNextSampleClockPrimitive::cancel() {
  // The flag is set before the event, so a sleeper woken by the event finds it. A cancel that
  // comes after the sleeper's first test of the flag also sets the event after its reset, and so
  // still wakes it.
  aborted_.store(1);
  if (pollingWait == 0 && event_ != nullptr) event_->set(nullptr);
}

u32 tAOWaitForNextSampleClockPrimitive::sampleClockOccurred() {
  if (event_ != nullptr) event_->set(nullptr);
  return 1;
}

}  // namespace nACQPM
