/*
 * Moves correlated digital input samples from the FIFO to a data mover inside the data interrupt.
 * Once the listeners are in and start has zeroed the counts, onDataInterrupt hands over one ready
 * block after another and compares the running count with the target. The run ends on a met
 * target, a failed move, a stop or error condition, too much data in one pass, or a call of stop.
 * These paths race, so each exchanges endReported and only the one that finds 0 there tells the
 * mover.
 */
#include "source/acqpm/cdio/tBaseCDIInterruptTransferPrimitive.h"

#include <algorithm>

#include "source/acqpm/cdio/tCDIODMATransferLink.h"

namespace nACQPM {

tBaseCDIInterruptTransferPrimitive::tBaseCDIInterruptTransferPrimitive(const tCDIOFIFOConfig* config,
                                                                       tBaseCDI_FIFOPrimitive* fifo,
                                                                       const nOBMOD100::tGUID* guid,
                                                                       tStatus2& status)
    : config_(config), fifo_(fifo), guid_(guid) {
  if (status.isFatal()) return;
  lock_ = openTransferLock(1, 4, status);
  // The state stays 0 when the lock can't be opened, and isConsistent answers false for 0.
  if (status.isNotFatal()) state = 1;
}

tBaseCDIInterruptTransferPrimitive::~tBaseCDIInterruptTransferPrimitive() {
  // Walks down the states, 4 to 3 to 2, so that a committed or armed primitive also reaches
  // unlink. The listeners are members of this object and have to leave the FIFO's lists before it
  // goes.
  if (state == 4) state = 3;
  if (state == 3) state = 2;
  if (state == 2) {
    tStatus2 scratch;
    unlink(scratch);
  }
  nKOSVA::syncClose(lock_, nullptr);
}

bool tBaseCDIInterruptTransferPrimitive::isConsistent() const {
  if (state == 1) return fifo_ != nullptr && config_ != nullptr;
  if (state < 2 || state > 4 || fifo_ == nullptr || config_ == nullptr) return false;
  // The casts refuse counts of 0x80000000 and above as well as 0. A sampleMode of 3 is the initial
  // value, so it means that none was set; a target of 0 passes in mode 0 alone.
  return static_cast<i32>(maxSamplesPerPass) > 0 && static_cast<i32>(blockSamples) > 0 && sampleMode != 3 &&
         (static_cast<i32>(targetSamples) > 0 || sampleMode == 0);
}

void tBaseCDIInterruptTransferPrimitive::addListeners(tStatus2& status) {
  if (status.isFatal()) return;
  if (fifo_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  fifo_->addListener(tBaseCDI_FIFOPrimitive::kErrorList, &errorListener_, status);
  fifo_->addListener(tBaseCDI_FIFOPrimitive::kDataList, &dataListener_, status);
}

// Uses its own status, so the caller's stays as it was and the state becomes 1 even when a removal
// fails.
void tBaseCDIInterruptTransferPrimitive::unlink(tStatus2&) {
  if (fifo_ != nullptr) {
    tStatus2 scratch;
    fifo_->removeListener(tBaseCDI_FIFOPrimitive::kDataList, &dataListener_, scratch);
    fifo_->removeListener(tBaseCDI_FIFOPrimitive::kErrorList, &errorListener_, scratch);
  }
  state = 1;
}

void tBaseCDIInterruptTransferPrimitive::start(tStatus2& status) {
  if (status.isFatal()) return;
  // Both resets come before the FIFO starts, because a data interrupt may follow at once and
  // counts on them.
  samplesMoved = 0;
  endReported.store(0);
  fifo_->startFIFO(status);
}

void tBaseCDIInterruptTransferPrimitive::endSequence(tStatus2& status) {
  fifo_->stopFIFO(status);
  fifo_->clearFIFO(status);
}

void tBaseCDIInterruptTransferPrimitive::endWith(i32 code, tStatus2& status) {
  // The code travels in a status of its own. The FIFO's operations do nothing on an error status,
  // so stop and clear need the fresh scratch status to take effect. The code is merged for the
  // caller even when another path has already reported the end.
  tStatus2 local;
  local.raise(code);
  tStatus2 scratch;
  endSequence(scratch);
  if (endReported.exchange(1) == 0 && dataMover != nullptr) dataMover->end(local, scratch);
  status.merge(local);
}

u32 tBaseCDIInterruptTransferPrimitive::onDataInterrupt(tPrimitive*, tStatus2& status) {
  const u32 bytesPerSample = config_->bytesPerSample;
  u32 passSamples = 0;
  while (fifo_->isBlockReady(status)) {
    // A block of 0 would loop for ever at interrupt level; one beyond 32 bits of bytes would wrap.
    if (blockSamples == 0 || dataMover == nullptr || u64(blockSamples) * bytesPerSample > 0xFFFFFFFF) {
      endWith(nERTRC100::kStatusValueOutOfRange, status);
      return 1;
    }
    // A finite transfer never moves more than remains, so that it meets its target exactly.
    const u32 block = sampleMode == 1 ? std::min(blockSamples, targetSamples - samplesMoved) : blockSamples;
    const u32 moved = dataMover->move(bytesPerSample * block, status);
    // Read after the move but judged after the byte count, so a short move is reported as a full
    // stream buffer even if the FIFO overflowed too. Neither case adds the block to samplesMoved.
    const bool stopped = fifo_->isStopConditionSet(status);
    if (moved != bytesPerSample * block) {
      endWith(nERTRC100::kStatusStreamBufferFull, status);
      return 1;
    }
    if (stopped) {
      endWith(nERTRC100::kStatusFIFOOverflow, status);
      return 1;
    }
    samplesMoved += block;
    passSamples += block;
    if (sampleMode == 1) {
      if (samplesMoved == targetSamples) {
        // Set before the end is reported, because stop takes 0 here for an early stop and warns.
        finished = 1;
        tStatus2 scratch;
        endSequence(scratch);
        endSequence(scratch);
        if (endReported.exchange(1) == 0) dataMover->end(status, scratch);
        return 1;
      }
      // The rest may be too small to raise the block condition again, so the tail goes sample by
      // sample. With a depth of 1024, a target of 1000 and blocks of 256, 488 samples remain after
      // two blocks; that is below 512, so the block size becomes 1. The test for 1 keeps a later
      // turn from saving the tail's own size over the real one.
      if (targetSamples - samplesMoved < fifo_->fifoDepth() / 2 && blockSamples != 1) {
        savedBlockSamples_ = blockSamples;
        savedInterruptMode_ = fifo_->getInterruptMode(status) ? 1 : 0;
        blockSamples = 1;
        restorePending_ = 1;
        if (status.isNotFatal()) {
          fifo_->interruptMode = 0;
          fifo_->applyInterruptMode(status);
        }
      }
    }
    // Bounds the work of one interrupt: with a limit of 1024 and blocks of 256, the fourth block
    // of a pass ends the transfer. A finite transfer that meets its target on that block has
    // already returned.
    if (passSamples >= maxSamplesPerPass) {
      endWith(nERTRC100::kStatusTooMuchData, status);
      return 1;
    }
  }
  return 1;
}

void tBaseCDIInterruptTransferPrimitive::onErrorInterrupt(tPrimitive*, tStatus2& status) {
  tStatus2 local;
  local.raise(nERTRC100::kStatusInputFIFOError);
  i32 code = 0;
  nKOSVA::tSyncLockGuard guard(*lock_, &code);
  // Tested under the lock that stop also takes. The data handler doesn't take it, which is why the
  // exchange below still decides who reports.
  if (endReported.load() != 0) return;
  endSequence(status);
  if (endReported.exchange(1) == 0 && dataMover != nullptr) dataMover->end(local, status);
}

void tBaseCDIInterruptTransferPrimitive::stop(tStatus2& status) {
  if (sampleMode == 1 && finished == 0 && status.isSuccess()) status.raise(nERTRC100::kWarningStoppedEarly);
  if (endReported.load() == 0 && fifo_ != nullptr) {
    tStatus2 local;
    {
      i32 code = 0;
      nKOSVA::tSyncLockGuard guard(*lock_, &code);
      // Asked again under the lock, since the error handler may have reported the end in between.
      // The mover hears the caller's status, early-stop warning included, while FIFO failures
      // gather in `local` and are merged afterwards.
      if (endReported.load() == 0) {
        endSequence(local);
        if (endReported.exchange(1) == 0 && dataMover != nullptr) dataMover->end(status, local);
      }
    }
    status.merge(local);
  }
  if (restorePending_ != 0) {
    blockSamples = savedBlockSamples_;
    if (status.isNotFatal()) {
      fifo_->interruptMode = savedInterruptMode_;
      // A restart without a new commit must read whole blocks again.
      fifo_->applyInterruptMode(status);
    }
    restorePending_ = 0;
  }
}

}  // namespace nACQPM
