/*
 * Implements the two waits for an update and the cancel that ends them. Both count their first
 * calls in waitCount_ up to the warm-up limit and judge lateness only after it: the event wait
 * compares update counter readings, the polling wait looks for an update already pending.
 * attachBase must have opened the event before the event wait can block; without one, that wait
 * returns without waiting. The cancel flag is not cleared here, so it ends later waits too.
 */
#include "source/acqpm/ao/tBaseAOTimingControllerPrimitive.h"

#include "platform/ertrc/statusCodes.h"

namespace nACQPM {

namespace {
constexpr nKOSVA::tSyncParam kSampleClockEvent{1, nKOSVA::kSyncKindNotificationEvent, 44};
constexpr u32 kUnbounded = 0xFFFFFFFF;
}  // namespace

void tBaseAOTimingControllerPrimitive::attachBase(const nACQRT100::tAODescription* description,
                                                  u32 contextFlag, tBaseAO_FIFOPrimitive* fifo,
                                                  nOBMOD100::tObject* device, tStatus2& status) {
  description_ = description;
  contextFlag_ = contextFlag;
  fifo_ = fifo;
  device_ = device;
  state_.setState5();
  if (status.isFatal()) return;
  i32 code = 0;
  sampleClockEvent_ = nKOSVA::syncOpen(kSampleClockEvent, &code);
  if (sampleClockEvent_ == nullptr) status.raise(code != 0 ? code : nERTRC100::kStatusAllocationFailed);
}

tBaseAOTimingControllerPrimitive::~tBaseAOTimingControllerPrimitive() {
  nKOSVA::syncClose(sampleClockEvent_, nullptr);
}

void tBaseAOTimingControllerPrimitive::setTimeout(u32 value, tStatus2& status) {
  if (status.isFatal()) return;
  timeout_ = value;
  waitTimer_.reset();
  i32 code = 0;
  waitTimer_.setTimeout(value, nKOSVA::kTimeUnitMilliseconds, &code);
  if (code < 0) status.raise(code);
}

void tBaseAOTimingControllerPrimitive::requestCancel() {
  // The flag is stored before the event is set, so a woken wait finds it and does not take the
  // wake-up for an update.
  cancelled_.store(1);
  // A polled wait sees the flag at its next poll; only the event wait blocks on the event.
  if (parameters.pollingWait == 0 && sampleClockEvent_ != nullptr) sampleClockEvent_->set(nullptr);
}

void tBaseAOTimingControllerPrimitive::reportLate(tStatus2& status) const {
  if (parameters.lateIsWarning == 0) {
    status.raise(nERTRC100::kStatusSampleClockLate);
  } else if (status.isSuccess()) {
    status.raise(nERTRC100::kWarningSampleClockLate);
  }
}

void tBaseAOTimingControllerPrimitive::notifyDone() {
  if (doneNotifier_ != nullptr) doneNotifier_->notifyDone();
}

void tBaseAOTimingControllerPrimitive::waitForNextSampleClock(tStatus2& status) {
  if (status.isFatal()) return;
  // With a warm-up of 100, the count reaches 101 in the 101st wait, which is the first one checked
  // for lateness.
  if (waitCount_ <= parameters.warmupSampleCount) {
    if (waitCount_ == 0) {
      if (fifo_ != nullptr) fifo_->firstWaitSeen.store(1);
      enableUpdateInterrupt(status);
    }
    ++waitCount_;
  }
  if (status.isFatal() || sampleClockEvent_ == nullptr) return;
  // A signal left from an earlier update would otherwise end this wait at once.
  sampleClockEvent_->reset(nullptr);
  // A cancel that came before the reset must still end the wait.
  if (cancelled_.load() != 0) return status.raise(nERTRC100::kStatusWaitCancelled);
  i32 code = 0;
  const u32 signalled =
      sampleClockEvent_->wait(timeout_ == kUnbounded ? nKOSVA::kSyncForever : timeout_, &code);
  if (cancelled_.load() != 0) return status.raise(nERTRC100::kStatusWaitCancelled);
  if (signalled != 1) return status.raise(nERTRC100::kStatusNoSampleClock);
  const u32 current = readUpdateCounter(status);
  if (status.isFatal()) return;
  // The comparison fits a counter that runs down: after 7, reading 6 is on time and reading 5 is
  // late. After 0, the reload value is expected.
  if (waitCount_ > parameters.warmupSampleCount && lastCount_ != expectedAfter(current)) {
    reportLate(status);
    if (status.isFatal()) return;
  }
  // This is reached after a late warning too, so the next wait is judged from this reading.
  lastCount_ = current;
}

void tBaseAOTimingControllerPrimitive::pollForNextSampleClock(tStatus2& status) {
  if (status.isFatal()) return;
  const bool bounded = timeout_ != kUnbounded;
  if (waitCount_ < parameters.warmupSampleCount) {
    if (waitCount_ == 0 && fifo_ != nullptr) fifo_->firstWaitSeen.store(1);
    ++waitCount_;
  } else if (isUpdatePending(status) == 1) {
    // The update came before the wait began.
    reportLate(status);
    if (status.isFatal()) return;
  }
  // Clears an update that has already come, so that the loop waits for a new one.
  acknowledgeUpdate(status);
  if (status.isFatal()) return;
  i32 code = 0;
  if (bounded) {
    waitTimer_.reset();
    waitTimer_.setTimeout(timeout_, nKOSVA::kTimeUnitMilliseconds, &code);
    waitTimer_.start(&code);
  }
  bool timedOut = false;
  // Ends: the update comes, a cancel is seen, the status fails (pending answers 1 then) or, when
  // bounded, the time-out passes on the platform clock.
  while (isUpdatePending(status) == 0 && cancelled_.load() == 0) {
    if (!bounded) continue;
    const u64 elapsed = waitTimer_.getElapsedTime(waitTimer_.getTimeoutUnit(), &code);
    // A timer error also ends the wait as a time-out, since the limit can no longer be checked.
    if (code < 0 || elapsed >= waitTimer_.getTimeout()) {
      timedOut = true;
      break;
    }
  }
  // Without this, the next wait would find this update still pending and report it as late.
  acknowledgeUpdate(status);
  if (cancelled_.load() != 0) {
    status.raise(nERTRC100::kStatusWaitCancelled);
  } else if (timedOut) {
    status.raise(nERTRC100::kStatusNoSampleClock);
  }
}

}  // namespace nACQPM
