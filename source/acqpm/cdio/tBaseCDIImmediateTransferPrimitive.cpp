/*
 * Reads correlated digital input from the FIFO on the caller's thread, one sample at a time. start
 * clears the run's counts, the read calls that follow add to samplesRead, and the done notifier is
 * told when the finite target is reached or at stop, whichever comes first. A read cut short by a
 * time-out, an error or a cancel still answers the samples already stored.
 */
#include "source/acqpm/cdio/tBaseCDIImmediateTransferPrimitive.h"

#include <cstring>

#include "platform/stdsc/tDeviceGUIDStatusDescription.h"

namespace nACQPM {

bool hasTimedOut(const tTimeout& timeout, tStatus2& /*status*/) {
  tStatus2 local;
  return timeout.hasExpired(local);
}

void raiseForDevice(i32 code, const nOBMOD100::tGUID* guid, tStatus2& status) {
  nSTDSC100::tDeviceGUIDStatusDescription description;
  // Without a GUID that the description accepts, the code is raised alone, so the error is not
  // lost.
  if (guid != nullptr && description.setGUID(*guid)) {
    status.raise(code, description);
  } else {
    status.raise(code);
  }
}

tBaseCDIImmediateTransferPrimitive::tBaseCDIImmediateTransferPrimitive(const tDeviceSyncContext* syncContext,
                                                                       const nOBMOD100::tGUID* guid,
                                                                       const tCDIOFIFOConfig* config,
                                                                       tBaseCDI_FIFOPrimitive* fifo,
                                                                       tStatus2& status)
    : maxExtraReads(config != nullptr ? config->fifoDepth : 0),
      syncContext_(syncContext),
      guid_(guid),
      config_(config),
      fifo_(fifo) {
  if (status.isNotFatal()) state = 1;
}

void tBaseCDIImmediateTransferPrimitive::start(tStatus2& status) {
  if (status.isFatal()) return;
  state = 4;
  samplesRead = 0;
  finished = 0;
  doneNotified = 0;
}

void tBaseCDIImmediateTransferPrimitive::notifyDoneOnce(const tStatus2& status) {
  if (doneNotified != 0) return;
  if (doneNotifier != nullptr) doneNotifier->notifyDone(status);
  // Set even without a notifier, so one linked later hears nothing until the next start.
  doneNotified = 1;
}

void tBaseCDIImmediateTransferPrimitive::stop(tStatus2& status) {
  if (status.isFatal()) return;
  if (sampleMode == 1 && finished == 0 && status.isSuccess()) status.raise(nERTRC100::kWarningStoppedEarly);
  fifo_->stopFIFO(status);
  notifyDoneOnce(status);
}

void tBaseCDIImmediateTransferPrimitive::raiseCondition(tStatus2& status) {
  // The error condition is tested first and hides the stop condition when both are set.
  if (fifo_->isErrorConditionSet(status)) {
    raiseForDevice(nERTRC100::kStatusInputFIFOError, guid_, status);
  } else if (fifo_->isStopConditionSet(status)) {
    raiseForDevice(nERTRC100::kStatusFIFOOverflow, guid_, status);
  }
}

u32 tBaseCDIImmediateTransferPrimitive::read(u8* buffer, u32 sampleCount, tStatus2& status) {
  if (status.isFatal()) return 0;
  if (finished != 0) {
    raiseForDevice(nERTRC100::kStatusAcquisitionFinished, guid_, status);
    return 0;
  }
  // The time-out covers the whole call, not each sample.
  timeout.restartMeasurement(status);
  const u32 bytesPerSample = config_->bytesPerSample;
  u32 count = 0;
  u8* position = buffer;
  while (count < sampleCount && keepsGoing(status)) {
    // Ends: a sample, the time-out, an error of the FIFO or a cancel; only mode 1 waits for ever.
    while (fifo_->isEmpty(status) && keepsGoing(status)) {
      if (hasTimedOut(timeout, status)) {
        raiseForDevice(nERTRC100::kStatusNoSampleClock, guid_, status);
        return count;
      }
    }
    if (!keepsGoing(status)) return count;
    // A whole sample's bytes: the register FIFO rounds a smaller count up to a word, but the USB
    // firmware reads only the bytes it is asked for.
    count += fifo_->readSamples(position, bytesPerSample, status) / bytesPerSample;
    raiseCondition(status);
    samplesRead += 1;
    position += bytesPerSample;
    // samplesRead runs on across calls: with a target of 1000 and reads of 400, the third call
    // returns 200 and sets finished, and a fourth is refused.
    if (sampleMode == 1 && samplesRead >= targetSamples) {
      finished = 1;
      notifyDoneOnce(status);
      return count;
    }
  }
  if ((keepLatest == 0 && warnIfDataLeft == 0) || fifo_->isEmpty(status)) return count;
  // With nothing read there is no oldest sample to give up.
  if (keepLatest != 0 && sampleCount != 0) {
    // The bytes of all samples but the oldest: with 4 samples of 2 bytes, kept is 6, so bytes 2 to
    // 7 move to 0 to 5 and the new sample goes to offset 6. count does not change.
    const std::size_t kept = std::size_t(sampleCount - 1) * bytesPerSample;
    u32 extra = 0;
    while (!fifo_->isEmpty(status) && extra < maxExtraReads && keepsGoing(status)) {
      if (hasTimedOut(timeout, status)) {
        raiseForDevice(nERTRC100::kStatusNoSampleClock, guid_, status);
        return count;
      }
      std::memmove(buffer, buffer + bytesPerSample, kept);
      fifo_->readSamples(buffer + kept, bytesPerSample, status);
      ++extra;
    }
    raiseCondition(status);
  }
  // Tells that the FIFO held more than was asked for, even if the loop above has emptied it since;
  // an earlier warning or error stays.
  if (status.isSuccess()) status.setCode(nERTRC100::kWarningDataLeftInFIFO);
  return count;
}

}  // namespace nACQPM
