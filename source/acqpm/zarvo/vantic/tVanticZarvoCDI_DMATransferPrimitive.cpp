/*
 * Runs a buffered input transfer whose end can come from a FIFO event or from the worker thread.
 * link() creates the worker and hooks up the listeners, arm() starts a run, disarm() stops it and
 * unlink() ends the worker. The event handlers and the worker's action both go through
 * reportOnce() with the same lock_ and finished_, so the first one decides the outcome that the
 * end observer gets.
 */
#include "source/acqpm/zarvo/vantic/tVanticZarvoCDI_DMATransferPrimitive.h"

#include "platform/ertrc/statusCodes.h"

namespace nACQPM {

namespace {
constexpr u32 kWorkerWaitMs = 5000;
}  // namespace

tVanticZarvoCDI_DMATransferPrimitive::tVanticZarvoCDI_DMATransferPrimitive(
    const tDeviceSyncContext* syncContext, tVanticZarvoCDI_FIFOPrimitive* fifo, const nOBMOD100::tGUID* guid,
    tStatus2& status)
    : tClassHead(syncContext, fifo, guid, status) {
  // worker_ is constructed before this body and leaves its errors in built_, since a member
  // initializer cannot reach the constructor's status parameter.
  status.merge(built_);
}

tVanticZarvoCDI_DMATransferPrimitive::~tVanticZarvoCDI_DMATransferPrimitive() { endWorker(); }

void tVanticZarvoCDI_DMATransferPrimitive::endWorker() {
  // Makes repeated calls harmless: a failed link(), unlink() and the destructor all come through
  // here.
  if (!worker_.hasThread()) return;
  // A separate status lets the thread be ended even when the caller's status is already fatal.
  tStatus2 scratch;
  worker_.requestExit(scratch);
  worker_.destroyThread(scratch);
}

void tVanticZarvoCDI_DMATransferPrimitive::report(const tStatus2& outcome) {
  reportOnce(lock_, finished_, [&] {
    tStatus2 scratch;
    if (endObserver_ != nullptr) endObserver_->transferEnded(outcome, scratch);
  });
}

void tVanticZarvoCDI_DMATransferPrimitive::link(tStatus2& status) {
  if (status.isFatal()) return;
  // Only a finite run needs an end observer, as link() attaches this transfer to it; other modes
  // may run without one.
  if (fifo_ == nullptr || (sampleMode_ == kFinite && endObserver_ == nullptr))
    return status.raise(nERTRC100::kStatusMissingObject);
  worker_.createThread(status);
  fifo_->startDMA(channelIndex_ & 0xFF, status);
  if (status.isFatal()) return endWorker();
  if (sampleMode_ == kFinite) endObserver_->attach(this, status);
  fifo_->addListener(tBaseCDI_FIFOPrimitive::kStopList, &stopListener_, status);
  fifo_->addListener(tBaseCDI_FIFOPrimitive::kErrorList, &errorListener_, status);
  if (status.isNotFatal()) state_ = kLinked;
}

void tVanticZarvoCDI_DMATransferPrimitive::arm(tStatus2& status) {
  if (status.isFatal()) return;
  worker_.signalAction(status);
  if (status.isFatal()) return;
  fifo_->startDMA(channel(), status);
  state_ = kArmed;
  // Reopens reportOnce() for the new run; left at the previous run's value, it would swallow this
  // run's end.
  finished_ = 0;
  aborted_ = 0;
}

void tVanticZarvoCDI_DMATransferPrimitive::disarm(tStatus2& status) {
  if (worker_.hasThread()) {
    worker_.requestStop(status);
    worker_.waitForActionDone(kWorkerWaitMs, status);
  }
  // Comes after the wait because the worker's action still talks to the FIFO.
  if (fifo_ != nullptr) fifo_->stopDMA(channel(), status);
  state_ = kCommitted;
}

void tVanticZarvoCDI_DMATransferPrimitive::unlink(tStatus2& status) {
  tBaseCDI_DMATransferPrimitive::unlink(status);
  endWorker();
}

void tVanticZarvoCDI_DMATransferPrimitive::abort(tStatus2& status) {
  aborted_ = 1;
  if (status.isNotFatal()) worker_.wake(status);
}

u32 tVanticZarvoCDI_DMATransferPrimitive::tFinisher::action(tStatus2&) {
  tVanticZarvoCDI_DMATransferPrimitive& owner = owner_;
  // The FIFO is stopped inside the once-only section, so no finishing pair is sent when an event
  // has already reported the run's end.
  reportOnce(owner.lock_, owner.finished_, [&] {
    // A finishing pair the firmware refused ends the run with that error: the FIFO may still run.
    tStatus2 finished;
    owner.stopAndClearFIFO(finished);
    tStatus2 scratch;
    if (owner.endObserver_ != nullptr) owner.endObserver_->transferEnded(finished, scratch);
  });
  return 1;
}

u32 tVanticZarvoCDI_DMATransferPrimitive::onStopInterrupt(tPrimitive*, tStatus2&) {
  tStatus2 outcome;
  outcome.raise(nERTRC100::kStatusFIFOOverflow);
  report(outcome);
  return 0;
}

u32 tVanticZarvoCDI_DMATransferPrimitive::onErrorInterrupt(tPrimitive*, tStatus2&) {
  tStatus2 outcome;
  outcome.raise(nERTRC100::kStatusInputFIFOError);
  report(outcome);
  return 0;
}

}  // namespace nACQPM
