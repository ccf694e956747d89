/*
 * Feeds the output FIFO from its data-request interrupt and tells the data mover once that the run
 * has ended. Failures met in onDataRequest go through endWith, FIFO errors through
 * onErrorInterrupt, and a normal end or an abort through stop; whichever first swaps endReported
 * from 0 to 1 makes the report. completionPending and emptied, changed here under completionLock_,
 * tell a FIFO that ran empty from an early stop. addListeners must come before start, since the
 * handlers are reached only through the FIFO's lists.
 */
#include "source/acqpm/cdio/tBaseCDOInterruptTransferPrimitive.h"

#include "source/acqpm/cdio/tCDIODMATransferLink.h"

namespace nACQPM {

tBaseCDOInterruptTransferPrimitive::tBaseCDOInterruptTransferPrimitive(const tCDIOFIFOConfig* config,
                                                                       const nOBMOD100::tGUID* guid,
                                                                       tBaseCDO_FIFOPrimitive* fifo,
                                                                       tStatus2& status)
    : config_(config), guid_(guid), fifo_(fifo) {
  endLock_ = openTransferLock(1, 4, status);
  completionLock_ = openTransferLock(1, 4, status);
  state = 1;
}

tBaseCDOInterruptTransferPrimitive::~tBaseCDOInterruptTransferPrimitive() {
  // A state of 4 drops through 3 to 2 and so still unlinks. The listeners must be off the lists
  // before the locks close, because the handlers take those locks.
  if (state == 4) state = 3;
  if (state == 3) state = 2;
  if (state == 2) {
    tStatus2 scratch;
    unlink(scratch);
  }
  nKOSVA::syncClose(endLock_, nullptr);
  nKOSVA::syncClose(completionLock_, nullptr);
}

void tBaseCDOInterruptTransferPrimitive::addListeners(tStatus2& status) {
  if (status.isFatal()) return;
  if (fifo_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  fifo_->addListener(tBaseCDO_FIFOPrimitive::kErrorList, &errorListener_, status);
  if (sampleMode != 2) fifo_->addListener(tBaseCDO_FIFOPrimitive::kDataList, &dataListener_, status);
  if (sampleMode == 1)
    fifo_->addListener(tBaseCDO_FIFOPrimitive::kObserverList, static_cast<tCDO_FIFOEmptyObserver*>(this),
                       status);
}

void tBaseCDOInterruptTransferPrimitive::unlink(tStatus2&) {
  // Every list, whatever the sample mode is now: a deploy may have changed it since the link, and an
  // entry left behind would keep serving the next transfer. Removing an absent listener does nothing.
  if (fifo_ != nullptr) {
    tStatus2 scratch;
    fifo_->removeListener(tBaseCDO_FIFOPrimitive::kDataList, &dataListener_, scratch);
    fifo_->removeListener(tBaseCDO_FIFOPrimitive::kErrorList, &errorListener_, scratch);
    fifo_->removeListener(tBaseCDO_FIFOPrimitive::kObserverList, static_cast<tCDO_FIFOEmptyObserver*>(this),
                          scratch);
  }
  state = 1;
}

void tBaseCDOInterruptTransferPrimitive::start(tStatus2& status) {
  if (status.isFatal()) return;
  // onFIFOEmpty calls stop only while stopCount is 0, and an endReported left at 1 would silence
  // this run's end, so both are cleared before the FIFO runs.
  stopCount.set(0);
  endReported.store(0);
  fifo_->startFIFO(status);
}

void tBaseCDOInterruptTransferPrimitive::endWith(i32 code, tStatus2& status) {
  tStatus2 local;
  local.raise(code);
  // The FIFO calls get a status of their own, since disabling a source does nothing on a status
  // that is already fatal.
  tStatus2 scratch;
  fifo_->disableDataSource(scratch);
  fifo_->disableErrorSource(scratch);
  fifo_->stopFIFO(scratch);
  fifo_->clearFIFO(scratch);
  if (endReported.exchange(1) == 0 && dataMover != nullptr) dataMover->end(local, scratch);
  status.merge(local);
}

u32 tBaseCDOInterruptTransferPrimitive::onDataRequest(tPrimitive*, tStatus2& status) {
  const u32 bytesPerSample = config_->bytesPerSample;
  if (dataMover == nullptr) return 1;
  u32 passSamples = 0;
  if (!fifo_->canTakeBlock(status)) return 1;
  for (;;) {
    // With targetSamples 1000 and blockSamples 256, three blocks bring samplesMoved to 768, and
    // the 232 left go out as the partial block. With 1024, four blocks leave 0 and the source is
    // disabled without another move. Mode 0 has no target and skips this branch.
    const u32 remaining = targetSamples - samplesMoved;
    if (sampleMode != 0 && remaining < blockSamples) {
      if (remaining != 0) {
        const u32 moved = dataMover->move(bytesPerSample * remaining, status);
        if (moved != bytesPerSample * remaining) {
          endWith(nERTRC100::kStatusStreamBufferFull, status);
          return 1;
        }
        samplesMoved += remaining;
        if (fifo_->isFlag4Set(status)) {
          endWith(nERTRC100::kStatusOutputFIFOEmpty, status);
          return 1;
        }
      }
      fifo_->disableDataSource(status);
      return 1;
    }
    // A block beyond 32 bits of bytes would wrap; one of 0 moves nothing and ends below.
    if (u64(blockSamples) * bytesPerSample > 0xFFFFFFFF) {
      endWith(nERTRC100::kStatusValueOutOfRange, status);
      return 1;
    }
    const u32 moved = dataMover->move(bytesPerSample * blockSamples, status);
    const bool flag4 = fifo_->isFlag4Set(status);
    if (moved == 0) {
      endWith(nERTRC100::kStatusOutputSourceStarved, status);
      return 1;
    }
    if (flag4) {
      endWith(nERTRC100::kStatusOutputFIFOEmpty, status);
      return 1;
    }
    passSamples += blockSamples;
    samplesMoved += moved / bytesPerSample;
    // passSamples counts this call only. With a limit of 512 and blocks of 256, the second block
    // ends the run; a limit of 0 ends it at the first.
    if (passSamples >= maxSamplesPerPass) {
      endWith(nERTRC100::kStatusTooMuchData, status);
      return 1;
    }
    if (!fifo_->canTakeBlock(status)) return 1;
  }
}

void tBaseCDOInterruptTransferPrimitive::onDataDeferred(tPrimitive*, tStatus2& status) {
  underLock(completionLock_, [&] {
    // Set before the signal and under the lock: a poll that finds the FIFO empty at once waits for
    // the lock in onFIFOEmpty and then sees the 1.
    completionPending = 1;
    fifo_->signalCompletionWait(status);
  });
}

void tBaseCDOInterruptTransferPrimitive::onFIFOEmpty(tCDO_FIFOEmptyObservable*, tStatus2& status) {
  if (status.isFatal()) return;
  underLock(completionLock_, [&] {
    // This leaves the lambda only; the stopCount test below still runs.
    if (completionPending == 0) return;
    fifo_->abortCompletionWait(status);
    emptied = 1;
    completionPending = 0;
  });
  // Called after the lock is released, since stop takes completionLock_ itself.
  if (stopCount.get() == 0) stop(status);
}

void tBaseCDOInterruptTransferPrimitive::onErrorInterrupt(tPrimitive*, tStatus2&) {
  tStatus2 local;
  local.raise(nERTRC100::kStatusOutputFIFOError);
  tStatus2 scratch;
  fifo_->stopFIFO(scratch);
  fifo_->clearFIFO(scratch);
  underLock(endLock_, [&] {
    if (endReported.exchange(1) == 0 && dataMover != nullptr) dataMover->end(local, scratch);
  });
}

void tBaseCDOInterruptTransferPrimitive::stop(tStatus2& status) {
  if (fifo_ == nullptr) return;
  if (sampleMode == 1) {
    underLock(completionLock_, [&] {
      // Raised on plain success only, so an earlier warning or error stays the outcome that the
      // data mover is given.
      if (emptied == 0 && status.isSuccess()) status.raise(nERTRC100::kWarningStoppedEarly);
      if (completionPending != 0) fifo_->abortCompletionWait(status);
      completionPending = 0;
    });
  }
  stopCount.increment();
  // A shortcut for an end already reported; when two callers both get past it, the exchange under
  // endLock_ picks one.
  if (endReported.load() != 0) return;
  tStatus2 local;
  fifo_->stopFIFO(local);
  if (sampleMode != 2) fifo_->disableDataSource(local);
  if (status.isFatal()) {
    fifo_->stopFIFO(local);
    fifo_->clearFIFO(local);
  }
  underLock(endLock_, [&] {
    if (endReported.exchange(1) == 0 && dataMover != nullptr) dataMover->end(status, local);
  });
  status.merge(local);
}

}  // namespace nACQPM
