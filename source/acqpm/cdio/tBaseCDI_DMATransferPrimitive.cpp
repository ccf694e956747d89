/*
 * Runs a digital input transfer in which DMA moves the samples and this code handles only set-up,
 * start and end. The calls go link, commit, arm, start, then stop, disarm, uncommit, unlink, and
 * state_ records how far they got. An end can come from the FIFO's stop or error condition, from
 * stop or from reportEnd; all of them go through reportOnce with the shared lock_ and finished_.
 * The interrupt half of a listener does little, and the deferred half reports.
 */
#include "source/acqpm/cdio/tBaseCDI_DMATransferPrimitive.h"

#include "source/acqpm/cdio/tCDIODMATransferLink.h"

namespace nACQPM {

tBaseCDI_DMATransferPrimitive::tBaseCDI_DMATransferPrimitive(const tDeviceSyncContext* syncContext,
                                                             tBaseCDI_FIFOPrimitive* fifo,
                                                             const nOBMOD100::tGUID* guid, tStatus2& status)
    : syncContext_(syncContext), fifo_(fifo), guid_(guid) {
  if (status.isFatal()) return;
  state_ = kUnlinked;
  if (syncContext_ != nullptr) lock_ = openDeviceSyncObject(*syncContext_, status);
}

tBaseCDI_DMATransferPrimitive::~tBaseCDI_DMATransferPrimitive() {
  tStatus2 scratch;
  // The entry state is kept because disarm changes state_. From kArmed the steps are disarm to
  // kCommitted, then kLinked, then unlink. In a destructor these virtual calls reach this class's
  // versions, not those of a derived class.
  const u32 was = state_;
  if (was == kArmed) disarm(scratch);
  if (was == kCommitted || was == kArmed) state_ = kLinked;
  if (was >= kLinked && was <= kArmed) unlink(scratch);
  nKOSVA::syncClose(lock_, nullptr);
}

void tBaseCDI_DMATransferPrimitive::link(tStatus2& status) {
  if (status.isFatal()) return;
  // Only a finite transfer must have an end observer; the reporting paths test for null in the
  // other modes.
  if (fifo_ == nullptr || (sampleMode_ == kFinite && endObserver_ == nullptr))
    return status.raise(nERTRC100::kStatusMissingObject);
  if (sampleMode_ == kFinite) endObserver_->attach(this, status);
  fifo_->addListener(tBaseCDI_FIFOPrimitive::kStopList, &stopListener_, status);
  fifo_->addListener(tBaseCDI_FIFOPrimitive::kErrorList, &errorListener_, status);
  if (status.isNotFatal()) state_ = kLinked;
}

void tBaseCDI_DMATransferPrimitive::commit(tStatus2& status) {
  if (status.isNotFatal()) state_ = kCommitted;
}

void tBaseCDI_DMATransferPrimitive::arm(tStatus2& status) {
  if (status.isFatal()) return;
  fifo_->startDMA(channel(), status);
  if (status.isFatal()) return;
  state_ = kArmed;
  // Cleared here and not in start, so the end is reported once for each arm.
  finished_ = 0;
  aborted_ = 0;
}

void tBaseCDI_DMATransferPrimitive::start(tStatus2& status) {
  if (status.isNotFatal()) fifo_->startFIFO(status);
}

void tBaseCDI_DMATransferPrimitive::disarm(tStatus2& status) {
  // A fresh status lets stopDMA work even when the caller arrives with an error, on which the
  // FIFO's operations do nothing.
  tStatus2 local;
  if (fifo_ != nullptr) fifo_->stopDMA(channel(), local);
  status.merge(local);
  state_ = kCommitted;
}

void tBaseCDI_DMATransferPrimitive::uncommit(tStatus2&) { state_ = kLinked; }

void tBaseCDI_DMATransferPrimitive::unlink(tStatus2&) {
  if (fifo_ != nullptr) {
    tStatus2 scratch;
    fifo_->removeListener(tBaseCDI_FIFOPrimitive::kStopList, &stopListener_, scratch);
    fifo_->removeListener(tBaseCDI_FIFOPrimitive::kErrorList, &errorListener_, scratch);
  }
  state_ = kUnlinked;
}

u32 tBaseCDI_DMATransferPrimitive::onStopInterrupt(tPrimitive*, tStatus2& status) {
  // Only silences the source at interrupt level; the end itself waits for onStopDeferred, as it
  // takes a lock.
  fifo_->disableStopSource(status);
  return 1;
}

void tBaseCDI_DMATransferPrimitive::stopAndClearFIFO(tStatus2& status) {
  tStatus2 cleared;
  fifo_->stopFIFO(status);
  fifo_->clearFIFO(cleared);
  status.merge(cleared);
}

// The observer hears only `code`; failures of the FIFO's stop and clear go to a scratch status and
// are dropped.
void tBaseCDI_DMATransferPrimitive::endWith(i32 code) {
  tStatus2 local;
  local.raise(code);
  reportOnce(lock_, finished_, [&] {
    tStatus2 scratch;
    stopAndClearFIFO(scratch);
    if (endObserver_ != nullptr) endObserver_->transferEnded(local, scratch);
  });
}

void tBaseCDI_DMATransferPrimitive::onStopDeferred(tPrimitive*, tStatus2&) {
  endWith(nERTRC100::kStatusFIFOOverflow);
}

void tBaseCDI_DMATransferPrimitive::onErrorDeferred(tPrimitive*, tStatus2&) {
  endWith(nERTRC100::kStatusInputFIFOError);
}

void tBaseCDI_DMATransferPrimitive::stop(tStatus2& status) {
  // An abort marks data that have all moved, so no warning follows it. An earlier warning or error
  // is kept too.
  if (sampleMode_ == kFinite && aborted_ == 0 && status.isSuccess())
    status.raise(nERTRC100::kWarningStoppedEarly);
  // A shortcut without the lock; reportOnce makes the binding decision.
  if (finished_ != 0 || fifo_ == nullptr) return;
  tStatus2 local;
  reportOnce(lock_, finished_, [&] {
    stopAndClearFIFO(local);
    if (endObserver_ != nullptr) endObserver_->transferEnded(status, local);
  });
  status.merge(local);
}

// `outcome` is kept apart from `status`, so an acquisition that ended in error can still stop the
// FIFO through a good status.
void tBaseCDI_DMATransferPrimitive::reportEnd(const tStatus2& outcome, tStatus2& status) {
  if (fifo_ == nullptr) return;
  reportOnce(lock_, finished_, [&] {
    fifo_->stopFIFO(status);
    fifo_->clearFIFO(status);
    if (endObserver_ != nullptr) endObserver_->transferEnded(outcome, status);
  });
}

void tBaseCDI_DMATransferPrimitive::abort(tStatus2& status) {
  // finished_ is left alone, so a stop that follows can still report the end to the observer.
  aborted_ = 1;
  if (fifo_ == nullptr) return;
  fifo_->stopFIFO(status);
  fifo_->clearFIFO(status);
}

}  // namespace nACQPM
