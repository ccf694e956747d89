#include "source/acqpm/zarvo/vantic/tVanticZarvoCDO_DMATransferPrimitive.h"

#include "platform/ertrc/statusCodes.h"

namespace nACQPM {

namespace {
constexpr u32 kWorkerWaitMs = 5000;
}  // namespace

tVanticZarvoCDO_DMATransferPrimitive::tVanticZarvoCDO_DMATransferPrimitive(
    const nOBMOD100::tGUID* guid, tVanticZarvoCDO_FIFOPrimitive* fifo, const tDeviceSyncContext* syncContext,
    tStatus2& status)
    : tClassHead(guid, fifo, syncContext, status) {
  status.merge(built_);
}

tVanticZarvoCDO_DMATransferPrimitive::~tVanticZarvoCDO_DMATransferPrimitive() {
  tStatus2 scratch;
  const u32 was = state_;
  if (was == kArmed) disarm(scratch);
  if (was == kCommitted || was == kArmed) state_ = kLinked;
  if (was >= kLinked && was <= kArmed) unlink(scratch);
  endWorker();
}

void tVanticZarvoCDO_DMATransferPrimitive::endWorker() {
  if (!worker_.hasThread()) return;
  tStatus2 scratch;
  worker_.requestExit(scratch);
  worker_.destroyThread(scratch);
}

void tVanticZarvoCDO_DMATransferPrimitive::report(i32 code) {
  tStatus2 outcome;
  outcome.raise(code);
  reportOnce(endLock_, finished_, [&] {
    tStatus2 scratch;
    if (endObserver_ != nullptr) endObserver_->transferEnded(outcome, scratch);
  });
}

void tVanticZarvoCDO_DMATransferPrimitive::link(tStatus2& status) {
  if (status.isFatal()) return;
  if (fifo_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  const auto add = [&](u32 list, ::nACQPM::iPrimitiveListener* listener, u32& flag) {
    fifo_->addListener(list, listener, status);
    if (status.isNotFatal()) flag = 1;
  };
  if (sampleMode_ == kNoTarget) add(tBaseCDO_FIFOPrimitive::kStopList, &stopListener_, inList1_);
  if (isFinite()) {
    add(tBaseCDO_FIFOPrimitive::kFourthList, &emptyListener_, inEmptyList_);
    if (!allFitAtOnce() && status.isNotFatal()) {
      if (endObserver_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
      endObserver_->attach(this, status);
      add(tBaseCDO_FIFOPrimitive::kStopList, &stopListener_, inList1_);
    }
    worker_.createThread(status);
  }
  add(tBaseCDO_FIFOPrimitive::kErrorList, &errorListener_, inList2_);
  if (status.isNotFatal()) state_ = kLinked;
}

void tVanticZarvoCDO_DMATransferPrimitive::arm(tStatus2& status) {
  if (status.isFatal()) return;
  if (worker_.hasThread()) worker_.signalAction(status);
  stopping_ = 0;
  running_ = 0;
  if (status.isFatal()) return;
  fifo_->clearFIFO(status);
  fifo_->startDMA(channel(), status);
  finished_ = 0;
  state_ = kArmed;
}

void tVanticZarvoCDO_DMATransferPrimitive::armEmptySource(tStatus2& status) {
  if (emptyArmed_ != 0) return;
  // Armed before the request goes out: the event may come before its answer is in.
  emptyArmed_ = 1;
  fifo_->enableFourthSource(status);
  if (status.isFatal()) emptyArmed_ = 0;
}

void tVanticZarvoCDO_DMATransferPrimitive::disarmEmptySource(tStatus2& status) {
  if (emptyArmed_ == 0) return;
  fifo_->disableFourthSource(status);
  emptyArmed_ = 0;
}

void tVanticZarvoCDO_DMATransferPrimitive::start(tStatus2& status) {
  if (status.isFatal()) return;
  stopping_ = 0;
  finished_ = 0;
  // Before the request: the FIFO may run dry before its answer is in.
  running_ = 1;
  if (isFinite() && allFitAtOnce()) underLock(completionLock_, [&] { armEmptySource(status); });
  fifo_->startFIFO(status);
}

u32 tVanticZarvoCDO_DMATransferPrimitive::tArmer::action(tStatus2&) {
  tVanticZarvoCDO_DMATransferPrimitive& owner = owner_;
  // An enable the firmware refused leaves no empty event to end the output: the refusal ends it. The
  // worker's own status stays clear, as an error there would end the worker for every later run.
  tStatus2 armed;
  underLock(owner.completionLock_, [&] {
    if (owner.stopping_ == 0) owner.armEmptySource(armed);
  });
  if (armed.isFatal()) owner.report(armed.getCode());
  return 1;
}

void tVanticZarvoCDO_DMATransferPrimitive::transferComplete(tStatus2& status) {
  if (status.isFatal() || !isFinite() || !worker_.hasThread()) return;
  worker_.wake(status);
}

u32 tVanticZarvoCDO_DMATransferPrimitive::tEmptyListener::handleInterrupt(tPrimitive*, tStatus2& status) {
  tVanticZarvoCDO_DMATransferPrimitive& owner = owner_;
  // A polled board hands an event over at its next poll, so the run-empty event of a run that was
  // stopped can reach the next run: before that run listens for its end, which it then ignores, or
  // after, when a FIFO that still holds samples has not run empty; the firmware then still sends this
  // run's event, which is enabled here again.
  if (owner.emptyArmed_ == 0) return 0;
  tStatus2 query;
  if (!owner.fifo_->isEmpty(query) && query.isNotFatal()) {
    underLock(owner.completionLock_, [&] {
      owner.emptyArmed_ = 0;
      if (owner.stopping_ == 0) owner.armEmptySource(status);
    });
    return 0;
  }
  // The event has switched the source off at the firmware already: nothing goes out here.
  underLock(owner.completionLock_, [&] { owner.disarmEmptySource(status); });
  owner.stop(status);
  return 0;
}

void tVanticZarvoCDO_DMATransferPrimitive::stopListening(tStatus2& status) {
  if (isFinite()) {
    underLock(completionLock_, [&] {
      stopping_ = 1;
      tStatus2 local;
      disarmEmptySource(local);
      status.merge(local);
    });
  }
  if (worker_.hasThread()) {
    tStatus2 local;
    worker_.requestStop(local);
    worker_.waitForActionDone(kWorkerWaitMs, local);
    status.merge(local);
  }
}

void tVanticZarvoCDO_DMATransferPrimitive::stop(tStatus2& status) {
  if (fifo_ == nullptr) return;
  stopListening(status);
  tStatus2 requests;
  if (finished_ == 0) {
    fifo_->stopFIFO(requests);
    reportOnce(endLock_, finished_, [&] {
      fifo_->stopFIFO(requests);
      fifo_->clearFIFO(requests);
      tStatus2 scratch;
      if (endObserver_ != nullptr) endObserver_->transferEnded(status, scratch);
    });
  }
  status.merge(requests);
}

void tVanticZarvoCDO_DMATransferPrimitive::disarm(tStatus2& status) {
  tStatus2 local;
  // A run whose start failed is disarmed without a stop, and its worker would still enable the
  // empty event once the samples are handed over: left standing, that event ends the next run.
  if (fifo_ != nullptr) stopListening(local);
  if (fifo_ != nullptr) fifo_->stopDMA(channel(), local);
  status.merge(local);
  emptyArmed_ = 0;
  state_ = kCommitted;
}

void tVanticZarvoCDO_DMATransferPrimitive::unlink(tStatus2& status) {
  if (inEmptyList_ != 0 && fifo_ != nullptr) {
    tStatus2 local;
    fifo_->removeListener(tBaseCDO_FIFOPrimitive::kFourthList, &emptyListener_, local);
    status.merge(local);
    inEmptyList_ = 0;
  }
  tBaseCDO_DMATransferPrimitive::unlink(status);
  endWorker();
}

u32 tVanticZarvoCDO_DMATransferPrimitive::onStopInterrupt(tPrimitive*, tStatus2&) {
  // Only a running FIFO runs dry: an event before this run's start is an earlier run's, which a polled
  // board hands over at its next poll.
  if (emptyArmed_ != 0 || running_ == 0) return 0;
  stopping_ = 1;
  report(nERTRC100::kStatusOutputUnderflow);
  return 0;
}

u32 tVanticZarvoCDO_DMATransferPrimitive::onErrorPrimary(tPrimitive*, tStatus2&) {
  stopping_ = 1;
  report(nERTRC100::kStatusOutputFIFOError);
  return 0;
}

}  // namespace nACQPM
