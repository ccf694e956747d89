/*
 * Runs a digital output generation whose samples a DMA channel writes, and passes its outcome to
 * the end observer. Calls go link, commit, arm, start, and back through stop, disarm, uncommit,
 * unlink. In a finite run transferComplete signals the wait, the completion thread answers in
 * onFIFOEmpty, and that calls stop; a stop or error interrupt ends in endWith instead. These ways
 * out share finished_: once it is set, stop reports nothing more and transferComplete starts no
 * wait.
 */
#include "source/acqpm/cdio/tBaseCDO_DMATransferPrimitive.h"

#include "source/acqpm/cdio/tCDIODMATransferLink.h"

namespace nACQPM {

tBaseCDO_DMATransferPrimitive::tBaseCDO_DMATransferPrimitive(const nOBMOD100::tGUID* guid,
                                                             tBaseCDO_FIFOPrimitive* fifo,
                                                             const tDeviceSyncContext* syncContext,
                                                             tStatus2& status)
    : syncContext_(syncContext), fifo_(fifo), guid_(guid) {
  if (status.isFatal()) return;
  if (syncContext_ != nullptr) {
    endLock_ = openDeviceSyncObject(*syncContext_, status);
    completionLock_ = openDeviceSyncObject(*syncContext_, status);
  }
  state_ = kUnlinked;
}

tBaseCDO_DMATransferPrimitive::~tBaseCDO_DMATransferPrimitive() {
  tStatus2 scratch;
  // disarm changes state_, so the steps below go by the state found on entry. The range test
  // relies on kLinked, kCommitted and kArmed lying in one ascending run.
  const u32 was = state_;
  if (was == kArmed) disarm(scratch);
  if (was == kCommitted || was == kArmed) state_ = kLinked;
  if (was >= kLinked && was <= kArmed) unlink(scratch);
  nKOSVA::syncClose(endLock_, nullptr);
  nKOSVA::syncClose(completionLock_, nullptr);
}

bool tBaseCDO_DMATransferPrimitive::isConsistent() const {
  if (fifo_ == nullptr || guid_ == nullptr) return false;
  if (state_ == kLinked)
    return endObserver_ != nullptr && (channel_ != nullptr || channelIndex_ != kNoChannelIndex);
  return state_ == kCommitted || state_ == kArmed;
}

void tBaseCDO_DMATransferPrimitive::link(tStatus2& status) {
  if (status.isFatal()) return;
  if (fifo_ == nullptr || (sampleMode_ != kNoTarget && endObserver_ == nullptr))
    return status.raise(nERTRC100::kStatusMissingObject);
  // The flag is set only when the add succeeded, so after a partly failed link, unlink removes
  // just the lists that were joined.
  const auto add = [&](u32 list, iPrimitiveListener* listener, u32& flag) {
    fifo_->addListener(list, listener, status);
    if (status.isNotFatal()) flag = 1;
  };
  if (sampleMode_ == kNoTarget) add(tBaseCDO_FIFOPrimitive::kStopList, &stopListener_, inList1_);
  // With countA 512 and countB 256 a finite run joins the observer, stop and error lists; with 100
  // and 256 it leaves out the stop list. A countA of -1 compares as 4294967295 and so passes.
  if (sampleMode_ == kFinite) {
    add(tBaseCDO_FIFOPrimitive::kObserverList, static_cast<tCDO_FIFOEmptyObserver*>(this), inList5_);
    endObserver_->attach(this, status);
    // The counts are unsigned words of the settings.
    if (static_cast<u32>(countA) >= static_cast<u32>(countB))
      add(tBaseCDO_FIFOPrimitive::kStopList, &stopListener_, inList1_);
  }
  if (sampleMode_ == kModeBit8) endObserver_->attach(this, status);
  add(tBaseCDO_FIFOPrimitive::kErrorList, &errorListener_, inList2_);
  if (status.isNotFatal()) state_ = kLinked;
}

void tBaseCDO_DMATransferPrimitive::commit(tStatus2& status) {
  if (status.isFatal()) return;
  // The FIFO applies this bit in its own commit, so this must run before it.
  fifo_->modeBit8 = sampleMode_ == kModeBit8 ? 1 : 0;
  state_ = kCommitted;
}

void tBaseCDO_DMATransferPrimitive::arm(tStatus2& status) {
  if (status.isFatal()) return;
  fifo_->clearFIFO(status);
  emptied_ = 0;
  // The channel may hand over its last sample as soon as it runs, and a completion is dropped while
  // the last run's end still stands.
  const u32 ended = finished_.exchange(0);
  fifo_->startDMA(channel(), status);
  if (status.isFatal()) {
    // The channel did not start, so the earlier run's end stands again and a later stop does not
    // report a second one.
    finished_ = ended;
    return;
  }
  state_ = kArmed;
}

void tBaseCDO_DMATransferPrimitive::start(tStatus2& status) {
  if (status.isFatal()) return;
  // completionPending_ is left alone: the last sample may have been handed over during the
  // prefill, and that wait belongs to this run.
  finished_ = 0;
  fifo_->startFIFO(status);
}

void tBaseCDO_DMATransferPrimitive::disarm(tStatus2& status) {
  tStatus2 local;
  if (fifo_ != nullptr) fifo_->stopDMA(channel(), local);
  status.merge(local);
  completionPending_ = 0;
  state_ = kCommitted;
}

void tBaseCDO_DMATransferPrimitive::uncommit(tStatus2&) { state_ = kLinked; }

void tBaseCDO_DMATransferPrimitive::unlink(tStatus2& status) {
  const auto remove = [&](u32 list, iPrimitiveListener* listener, u32& flag) {
    if (flag == 0 || fifo_ == nullptr) return;
    // A fresh status for each list keeps one failure from reaching the next removal. The flag is
    // cleared either way, so a second unlink touches no list.
    tStatus2 local;
    fifo_->removeListener(list, listener, local);
    status.merge(local);
    flag = 0;
  };
  remove(tBaseCDO_FIFOPrimitive::kStopList, &stopListener_, inList1_);
  remove(tBaseCDO_FIFOPrimitive::kErrorList, &errorListener_, inList2_);
  remove(tBaseCDO_FIFOPrimitive::kObserverList, static_cast<tCDO_FIFOEmptyObserver*>(this), inList5_);
  state_ = kUnlinked;
}

void tBaseCDO_DMATransferPrimitive::transferComplete(tStatus2& status) {
  if (status.isFatal()) return;
  underLock(completionLock_, [&] {
    if (sampleMode_ != kFinite || completionPending_ != 0 || finished_ != 0) return;
    completionPending_ = 1;
    fifo_->signalCompletionWait(status);
  });
}

void tBaseCDO_DMATransferPrimitive::onFIFOEmpty(tCDO_FIFOEmptyObservable*, tStatus2& status) {
  underLock(completionLock_, [&] {
    if (completionPending_ == 0) return;
    // Set before stop runs, which would otherwise raise the stopped-early warning for a run that
    // played out.
    emptied_ = 1;
    fifo_->abortCompletionWait(status);
    completionPending_ = 0;
  });
  stop(status);
}

void tBaseCDO_DMATransferPrimitive::stop(tStatus2& status) {
  if (fifo_ == nullptr) return;
  if (sampleMode_ == kFinite) {
    // Done before the finished_ test because endWith leaves a pending wait alone; the wait is
    // dropped here even when the end was already reported.
    underLock(completionLock_, [&] {
      if (emptied_ == 0 && status.isSuccess()) status.raise(nERTRC100::kWarningStoppedEarly);
      if (completionPending_ != 0) {
        // abortCompletionWait does nothing on a fatal status, so it gets one of its own and a
        // failed run drops its wait too.
        tStatus2 local;
        fifo_->abortCompletionWait(local);
        status.merge(local);
      }
      completionPending_ = 0;
    });
  }
  if (finished_ != 0) return;
  tStatus2 local;
  fifo_->stopFIFO(local);
  status.merge(local);
  reportOnce(endLock_, finished_, [&] {
    tStatus2 sequence;
    fifo_->stopFIFO(sequence);
    fifo_->clearFIFO(sequence);
    if (endObserver_ != nullptr) endObserver_->transferEnded(status, sequence);
    status.merge(sequence);
  });
}

u32 tBaseCDO_DMATransferPrimitive::onStopInterrupt(tPrimitive*, tStatus2& status) {
  fifo_->disableStopSource(status);
  // With a wait pending the last sample is already handed over, so running dry is expected and no
  // deferred pass is asked for. Otherwise the 1 leads to onStopDeferred, which ends the run with
  // an error.
  return completionPending_ != 0 ? 0 : 1;
}

void tBaseCDO_DMATransferPrimitive::endWith(i32 code) {
  tStatus2 local;
  local.raise(code);
  reportOnce(endLock_, finished_, [&] {
    tStatus2 scratch;
    fifo_->stopFIFO(scratch);
    fifo_->clearFIFO(scratch);
    if (endObserver_ != nullptr) endObserver_->transferEnded(local, scratch);
  });
}

void tBaseCDO_DMATransferPrimitive::onStopDeferred(tPrimitive*, tStatus2&) {
  endWith(nERTRC100::kStatusOutputFIFOEmpty);
}

void tBaseCDO_DMATransferPrimitive::onErrorDeferred(tPrimitive*, tStatus2&) {
  endWith(nERTRC100::kStatusOutputFIFOError);
}

}  // namespace nACQPM
