/*
 * Generates digital output by writing samples into the FIFO on the caller's thread. After commit,
 * arm and start, write pushes samples without waiting, while writeEachSample and writeOne first
 * strobe out what the FIFO still holds. When write reaches a finite target it signals the
 * completion wait, and the emptied FIFO calls onFIFOEmpty, which stops the transfer. The writer
 * and the two stopping paths share finished and completionPending under lock_.
 */
#include "source/acqpm/cdio/tBaseCDOImmediateTransferPrimitive.h"

#include "platform/kosva/tThreadControllerFactory.h"
#include "source/acqpm/cdio/tBaseCDIImmediateTransferPrimitive.h"
#include "source/acqpm/cdio/tCDIODMATransferLink.h"

namespace nACQPM {

tBaseCDOImmediateTransferPrimitive::tBaseCDOImmediateTransferPrimitive(const tCDIOFIFOConfig* config,
                                                                       const nOBMOD100::tGUID* guid,
                                                                       tBaseCDO_FIFOPrimitive* fifo,
                                                                       const tDeviceSyncContext* syncContext,
                                                                       tStatus2& status)
    : configWord1(config != nullptr ? config->word1 : 0),
      syncContext_(syncContext),
      guid_(guid),
      config_(config),
      fifo_(fifo) {
  if (status.isFatal()) return;
  lock_ = openTransferLock(1, 0, status);
  if (status.isNotFatal()) state = 1;
}

tBaseCDOImmediateTransferPrimitive::~tBaseCDOImmediateTransferPrimitive() {
  leaveObservers();
  nKOSVA::syncClose(lock_, nullptr);
}

void tBaseCDOImmediateTransferPrimitive::leaveObservers() {
  // listed_ is 1 only after a successful add, so an uncommit followed by the destructor removes
  // the observer once.
  if (listed_ == 0 || fifo_ == nullptr) return;
  tStatus2 scratch;
  fifo_->removeListener(tBaseCDO_FIFOPrimitive::kObserverList, static_cast<tCDO_FIFOEmptyObserver*>(this),
                        scratch);
  listed_ = 0;
}

void tBaseCDOImmediateTransferPrimitive::commit(tStatus2& status) {
  if (status.isFatal()) return;
  if (fifo_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  fifo_->addListener(tBaseCDO_FIFOPrimitive::kObserverList, static_cast<tCDO_FIFOEmptyObserver*>(this),
                     status);
  if (status.isNotFatal()) listed_ = 1;
  state = 2;
  if (status.isNotFatal()) return;
  // Undoes a failed commit; state 1 lets the caller commit again.
  leaveObservers();
  state = 1;
}

void tBaseCDOImmediateTransferPrimitive::arm(tStatus2& status) {
  if (status.isFatal()) return;
  samplesWritten = 0;
  cancelled.store(0);
  fifo_->modeBit8 = 0;
  state = 3;
}

void tBaseCDOImmediateTransferPrimitive::start(tStatus2& status) {
  if (status.isFatal()) return;
  // Samples left from an earlier run must not go out ahead of the new ones.
  fifo_->clearFIFO(status);
  state = 4;
  completionPending = 0;
  if (status.isNotFatal()) return;
  // A failed start falls back to state 1, not 3, so commit and arm have to run again before the
  // next start.
  tStatus2 scratch;
  fifo_->stopFIFO(scratch);
  fifo_->clearFIFO(scratch);
  leaveObservers();
  state = 1;
}

void tBaseCDOImmediateTransferPrimitive::uncommit(tStatus2&) {
  leaveObservers();
  state = 1;
}

void tBaseCDOImmediateTransferPrimitive::stop(tStatus2& status) {
  if (status.isFatal()) return;
  if (sampleMode == 1) {
    i32 code = 0;
    nKOSVA::tSyncLockGuard guard(*lock_, &code);
    // Writing the last sample isn't enough. With a target of 100 and all 100 written, finished is
    // 1, but completionPending stays 1 until the FIFO empties, and a stop before then still warns.
    if (finished == 0 || completionPending != 0) {
      if (status.isSuccess()) status.raise(nERTRC100::kWarningStoppedEarly);
      if (completionPending != 0) fifo_->abortCompletionWait(status);
    }
    completionPending = 0;
  }
  fifo_->stopFIFO(status);
  // The transfer may be stopped by the empty FIFO and again by the caller; the notifier hears of
  // it once.
  if (doneNotified == 0) {
    if (doneNotifier != nullptr) doneNotifier->notifyDone(status);
    doneNotified = 1;
  }
}

void tBaseCDOImmediateTransferPrimitive::onFIFOEmpty(tCDO_FIFOEmptyObservable*, tStatus2& status) {
  {
    i32 code = 0;
    nKOSVA::tSyncLockGuard guard(*lock_, &code);
    if (completionPending != 0) fifo_->abortCompletionWait(status);
    // Cleared before stop runs, so that a finished generation ends without the early-stop warning.
    // The inner scope releases the lock first, because stop takes it itself.
    completionPending = 0;
  }
  stop(status);
}

u32 tBaseCDOImmediateTransferPrimitive::word(const u8* sample) const {
  u32 value = 0;
  // The least significant byte comes first: bytes 0x34, 0x12 give 0x1234. bytesPerSample must not
  // exceed 4, or the shift would pass the width of u32.
  for (u32 k = 0; k < config_->bytesPerSample; ++k) value |= u32(sample[k]) << (8 * k);
  return value;
}

u32 tBaseCDOImmediateTransferPrimitive::write(u32 sampleCount, const u8* buffer, tStatus2& status) {
  if (status.isFatal()) return 0;
  if (finished != 0) {
    raiseForDevice(nERTRC100::kStatusGenerationFinished, guid_, status);
    return 0;
  }
  // Measured once for the whole call, not for each sample.
  timeout.restartMeasurement(status);
  u32 written = 0;
  const u8* position = buffer;
  while (status.isNotFatal() && written < sampleCount && cancelled.load() == 0) {
    if (hasTimedOut(timeout, status)) {
      raiseForDevice(nERTRC100::kStatusNoSampleClock, guid_, status);
      return written;
    }
    if (fifo_->isFull(status)) {
      raiseForDevice(nERTRC100::kStatusOutputWriteRefused, guid_, status);
      return written;
    }
    // writeSample's answer is the step to the next sample in the caller's buffer.
    position += fifo_->writeSample(word(position), status);
    ++written;
    // samplesWritten runs on across calls, and only in mode 1. With a target of 100, two calls of
    // 60 samples answer 60 and 40; a third raises the finished error.
    if (sampleMode == 1 && ++samplesWritten == targetSamples) {
      i32 code = 0;
      // Covers both the signal and the flag: an onFIFOEmpty on another thread waits here until
      // completionPending is set, and so doesn't miss it.
      nKOSVA::tSyncLockGuard guard(*lock_, &code);
      finished = 1;
      fifo_->signalCompletionWait(status);
      completionPending = 1;
      return written;
    }
  }
  return written;
}

bool tBaseCDOImmediateTransferPrimitive::drain(bool timed, tStatus2& status) {
  // Ends: the FIFO empties one sample per strobe; an error, a cancel or the time-out ends it sooner.
  while (!fifo_->isEmpty(status) && keepsGoing(status)) {
    if (timed && hasTimedOut(timeout, status)) {
      raiseForDevice(nERTRC100::kStatusNoSampleClock, guid_, status);
      return false;
    }
    fifo_->strobeOutput(status);
  }
  // A cancel also leaves the loop but answers true. writeEachSample then writes nothing, since its
  // own loop tests for the cancel.
  return status.isNotFatal();
}

void tBaseCDOImmediateTransferPrimitive::checkFlag4(tStatus2& status) {
  if (!fifo_->isFlag4Set(status)) return;
  fifo_->clearFlag4(status);
  // Set only on a clean success, so an earlier warning or error isn't overwritten.
  if (status.isSuccess()) status.setCode(nERTRC100::kWarningOutputFlagSet);
}

u32 tBaseCDOImmediateTransferPrimitive::writeEachSample(u32 sampleCount, const u8* buffer, tStatus2& status) {
  if (status.isFatal()) return 0;
  timeout.restartMeasurement(status);
  // The FIFO has to be empty first, so that each wait below is for the sample just written. The
  // drain uses up part of the same time-out.
  if (!drain(true, status)) return 0;
  const u32 bytesPerSample = config_->bytesPerSample;
  u32 bytes = 0;
  for (u32 k = 0; k < sampleCount && keepsGoing(status); ++k) {
    // The index is widened before the multiplication: in 32 bits, sample 0x40000000 at 4 bytes
    // each would wrap to offset 0.
    bytes += fifo_->writeSample(word(buffer + std::size_t(k) * bytesPerSample), status);
    // The raised error makes keepsGoing false, which skips the wait and ends the sample loop.
    if (fifo_->isErrorConditionSet(status)) raiseForDevice(nERTRC100::kStatusInputFIFOError, guid_, status);
    // Ends: the board clocks the sample out; an error, a cancel or the time-out ends it sooner. Each
    // turn gives up the processor, which on a busy machine may be the one the sample clock needs.
    while (!fifo_->isEmpty(status) && keepsGoing(status)) {
      if (hasTimedOut(timeout, status)) {
        raiseForDevice(nERTRC100::kStatusNoSampleClock, guid_, status);
        // Counts the sample that timed out, since its bytes are already added: 2-byte samples that
        // stall on the third answer 6 / 2 = 3.
        return bytesPerSample != 0 ? bytes / bytesPerSample : 0;
      }
      nKOSVA::tThreadUtility::yield();
    }
  }
  checkFlag4(status);
  return bytesPerSample != 0 ? bytes / bytesPerSample : 0;
}

u32 tBaseCDOImmediateTransferPrimitive::writeOne(const u8* buffer, tStatus2& status) {
  if (status.isFatal()) return 0;
  // Without a time-out, only an empty FIFO, an error or a cancel from another thread ends this
  // drain.
  if (!drain(false, status)) return 0;
  fifo_->writeSample(word(buffer), status);
  if (fifo_->isErrorConditionSet(status)) raiseForDevice(nERTRC100::kStatusInputFIFOError, guid_, status);
  checkFlag4(status);
  // Answers 1 even when the error condition was raised, so the caller has to look at the status
  // too.
  return 1;
}

}  // namespace nACQPM
