/*
 * Holds a caller until the next sample clock and stores a code when the clock was early or did not
 * come. With pollingWait at 0, commit subscribes to the start trigger and opens the event that
 * waitForEvent sleeps on; waitPolled needs neither. On the event path handleInterrupt counts
 * clocks in generation_, and the waits compare that with consumed_ to judge lateness. Both waits
 * share the warm-up count, the time-out and the cancel flag, and arm resets the counts and the
 * flag.
 */
#include "source/acqpm/ai/tBaseAI_WFNSCPrimitive.h"

#include "platform/ertrc/statusCodes.h"

namespace nACQPM {

using namespace nERTRC100;

namespace {
constexpr u32 kForever = 0xFFFFFFFF;
// Polls that pass before a finite time-out starts to be measured.
constexpr u32 kUntimedPolls = 5;
}  // namespace

tBaseAI_WFNSCPrimitive::tBaseAI_WFNSCPrimitive(iAITimingControllerEvents& timing, tBaseAI_ADCPrimitive& adc)
    : timing_(timing), adc_(adc) {
  i32 scratch = 0;
  timer_.setTimeout(timeout_, nKOSVA::kTimeUnitMilliseconds, &scratch);
}

tBaseAI_WFNSCPrimitive::~tBaseAI_WFNSCPrimitive() {
  // Destruction normally follows uncommit; an event left open would outlive its owner.
  nKOSVA::syncClose(event_, nullptr);
}

u32 tBaseAI_WFNSCPrimitive::handleInterrupt(tPrimitive* /*source*/, tStatus2& /*status*/) {
  // Counted before the event is set, so a woken wait finds the new generation.
  generation_.increment();
  if (event_ != nullptr) event_->set(nullptr);
  return 0;
}

void tBaseAI_WFNSCPrimitive::handleDeferred(tPrimitive* /*source*/, tStatus2& status) { refuse(status); }

void tBaseAI_WFNSCPrimitive::setTimeout(u32 value, tStatus2& status) {
  if (status.isFatal()) return;
  timeout_ = value;
  timer_.reset();
  i32 code = 0;
  timer_.setTimeout(value, nKOSVA::kTimeUnitMilliseconds, &code);
  if (code < 0) status.raise(code);
}

void tBaseAI_WFNSCPrimitive::requestCancel() {
  cancel_.set(1);
  if (event_ != nullptr) event_->set(nullptr);
}

void tBaseAI_WFNSCPrimitive::commit(tStatus2& status) {
  if (status.isFatal()) return;
  setTimeout(timeout_, status);
  if (pollingWait == 0) {
    // The first event wait enables the start-trigger interrupt, so the listener asks for none.
    timing_.addStartListener(this, status, 0);
    // Tells uncommit whether there is a subscription to remove, also when commit fails halfway.
    subscribed_ = status.isFatal() ? 0 : 1;
    if (status.isNotFatal()) {
      i32 code = 0;
      event_ = nKOSVA::syncOpen({1, nKOSVA::kSyncKindSynchronizationEvent, 0}, &code);
      // Without the event neither the waits nor the notification have anything to use.
      if (event_ == nullptr) status.raise(kStatusInvalidRequest);
    }
  }
  if (status.isNotFatal()) {
    lifeCycle_ = kCommitted;
  } else {
    uncommit(status);
  }
}

void tBaseAI_WFNSCPrimitive::arm(tStatus2& status) {
  if (status.isFatal()) return;
  waitCount_ = 0;
  generation_.set(0);
  consumed_.set(0);
  cancel_.set(0);
  lifeCycle_ = kArmed;
}

void tBaseAI_WFNSCPrimitive::disarm(tStatus2& status) {
  if (status.isFatal()) return;
  lifeCycle_ = kCommitted;
}

// Also under an error: commit's roll-back comes here with the first error in the status.
void tBaseAI_WFNSCPrimitive::uncommit(tStatus2& status) {
  if (subscribed_ != 0) {
    // The removal has its own status because the caller's may already hold commit's first error.
    tStatus2 removal;
    timing_.removeStartListener(this, removal);
    subscribed_ = 0;
    status.merge(removal);
  }
  nKOSVA::syncClose(event_, nullptr);
  event_ = nullptr;
  lifeCycle_ = kIdle;
}

bool tBaseAI_WFNSCPrimitive::pollForSampleClock(bool limited, tStatus2& status) {
  for (u32 polls = 1;; ++polls) {
    if (adc_.isStatusBit5Set(&status) != 0 || cancel_.get() != 0) return true;
    // With a finite time-out, polls 1 to 5 only read the flag, poll 6 starts the timer, and the
    // elapsed time is compared from poll 7 on.
    if (!limited || polls <= kUntimedPolls) continue;
    i32 code = 0;
    if (polls == kUntimedPolls + 1) {
      timer_.reset();
      timer_.start(&code);
      if (code < 0) return false;
      continue;
    }
    const u64 elapsed = timer_.getElapsedTime(timer_.getTimeoutUnit(), &code);
    if (code < 0 || elapsed >= timer_.getTimeout()) return false;
  }
}

void tBaseAI_WFNSCPrimitive::reportLate(tStatus2& status) const {
  // A late error is kept out by an earlier error, a late warning by any earlier code.
  if (lateIsWarning == 0) {
    store(status, kStatusSampleClockLate);
  } else if (status.isSuccess()) {
    status.setCode(kWarningSampleClockLate);
  }
}

u32 tBaseAI_WFNSCPrimitive::waitPolled(tStatus2& status) {
  if (status.isFatal()) return 0;
  const bool finite = timeout_ != 0 && timeout_ != kForever;
  // Only warm-up waits raise waitCount_: with 100, counts 0 to 99 are warm-up and the 101st wait
  // is the first judged.
  if (inWarmUp()) {
    adc_.acknowledgeStatusBit11(&status);
    const bool seen = pollForSampleClock(finite, status);
    ++waitCount_;
    adc_.acknowledgeStatusBit11(&status);
    if (!seen) store(status, kStatusNoSampleClock);
    return seen ? 1 : 0;
  }
  const bool late = adc_.isStatusBit5Set(&status) == 1;
  if (late) adc_.acknowledgeStatusBit11(&status);
  bool seen = false;
  // A time-out of 0 only checks for lateness and answers 0. After a late clock, waitWhenLate
  // decides between waiting for the next one and returning at once.
  if (timeout_ != 0 && !(late && waitWhenLate == 0)) {
    seen = pollForSampleClock(finite, status);
    if (!seen) store(status, kStatusNoSampleClock);
  }
  adc_.acknowledgeStatusBit11(&status);
  if (late) reportLate(status);
  return seen ? 1 : 0;
}

bool tBaseAI_WFNSCPrimitive::waitForGeneration(u32 entry, bool updateConsumed, tStatus2& status) {
  if (event_ == nullptr) {
    status.raise(kStatusMissingObject);
    return false;
  }
  for (;;) {
    i32 code = 0;
    const u32 woke = event_->wait(timeout_, &code);
    // The event stays set until reset; a notification after the reset sets it again.
    if (woke != 0) event_->reset(nullptr);
    const u32 now = generation_.get();
    if (updateConsumed) consumed_.set(now);
    if (now != entry) {
      // A clock counted only after the wait ran out still answers as a time-out.
      if (woke == 0) store(status, kStatusNoSampleClock);
      return woke != 0;
    }
    // Waking with the generation unchanged means a leftover signal or a cancel. If clock 5 came
    // before the call, entry is 5 and the event is still set: the first wait returns at once, and
    // the loop waits again with the full time-out.
    if (woke == 0) {
      store(status, kStatusNoSampleClock);
      return false;
    }
    if (cancel_.get() != 0) return true;
  }
}

u32 tBaseAI_WFNSCPrimitive::waitForEvent(tStatus2& status) {
  if (status.isFatal()) return 0;
  const u32 entry = generation_.get();
  if (inWarmUp()) {
    if (waitCount_ == 0) timing_.enableStartTriggerInterrupt(status);
    ++waitCount_;
    if (status.isFatal()) return 0;
    return waitForGeneration(entry, true, status) ? 1 : 0;
  }
  const bool late = consumed_.get() != entry;
  if (late) {
    reportLate(status);
    consumed_.set(entry);
    if (waitWhenLate == 0) return 0;
  }
  const bool seen = waitForGeneration(entry, false, status);
  // Raised by one, not set to the current generation, so missed clocks show up as late. If
  // consumed is 7 and two clocks come during the wait, it becomes 8, and the next call enters with
  // 9 and is late.
  if (seen) consumed_.increment();
  return seen ? 1 : 0;
}

}  // namespace nACQPM
