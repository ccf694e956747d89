#include "source/acqpm/cdio/tChangeDetectionPrimitive.h"

#include <cstring>

#include "platform/ertrc/statusCodes.h"
#include "platform/kosva/tSysInfo.h"
#include "platform/stdsc/tDeviceGUIDStatusDescription.h"
#include "source/acqpm/tTimeout.h"
#include "source/toolbox/tDoneAndStatusObserver.h"

namespace nACQPM {

using nERTRC100::kStatusNoSampleClock;

tChangeDetectionPrimitive::~tChangeDetectionPrimitive() {
  i32 code = 0;
  nKOSVA::syncClose(doneLock_, &code);
  nKOSVA::syncClose(dataEvent_, &code);
}

void tChangeDetectionPrimitive::initialize(std::span<const tLineEntry> lineEntries, tStatus2& status) {
  if (status.isFatal()) return;
  if (lineEntries.size() > 0xFFFFFFFFu) return status.raise(nERTRC100::kStatusCountTooLarge);
  setEdgeLinesA(0xFFFFFFFF, 0, status);
  setEdgeLinesB(0xFFFFFFFF, 0, status);
  if (status.isFatal()) return;
  i32 code = 0;
  dataEvent_ = nKOSVA::syncOpen({1, nKOSVA::kSyncKindNotificationEvent, 0}, &code);
  if (code < 0) return status.raise(code);
  if (!lineEntries_.assign(lineEntries)) return status.raise(nERTRC100::kStatusAllocationFailed);
  if (syncContext_ != nullptr) doneLock_ = openDeviceSyncObject(*syncContext_, status);
}

void tChangeDetectionPrimitive::configureEdges(u32 maskA, u32 maskB, tStatus2& status) {
  if (status.isFatal()) return;
  edgeLines_ = maskA | maskB;
  setEdgeLinesA(maskA, maskA, status);
  setEdgeLinesB(maskB, maskB, status);
  attachEvents(status);
  if (status.isFatal()) {
    tStatus2 scratch;
    detachEvents(scratch);
    setEdgeLinesA(maskA, 0, scratch);
    setEdgeLinesB(maskB, 0, scratch);
    return;
  }
  overrunFlag_.store(0);
  gapFlag_.store(0);
  excluded([&] { changeCount_ = 0; }, status);
  lastChangeCount_ = 0;
  abortRequested_.store(0);
}

void tChangeDetectionPrimitive::signalData() {
  i32 code = 0;
  if (dataEvent_ != nullptr) dataEvent_->set(&code);
}

void tChangeDetectionPrimitive::resetData() {
  i32 code = 0;
  if (dataEvent_ != nullptr) dataEvent_->reset(&code);
}

void tChangeDetectionPrimitive::setSampleBuffers(u8* block, u32 sampleBytes, tStatus2& status) {
  excluded(
      [&] {
        sampleBytes_ = sampleBytes;
        sampleBuffers_[0] = block;
        sampleBuffers_[1] = block != nullptr ? block + sampleBytes : nullptr;
      },
      status);
}

void tChangeDetectionPrimitive::setReadablePrimitive(nDIGRN100::iDigReadablePrim* readable,
                                                     tStatus2& status) {
  excluded([&] { readable_ = readable; }, status);
}

void tChangeDetectionPrimitive::setSchedulerAction(nSCHDA100::iSchedulerAction* action, tStatus2& status) {
  excluded([&] { schedulerAction_ = action; }, status);
}

void tChangeDetectionPrimitive::requestAbort(tStatus2&) {
  abortRequested_.store(1);
  signalData();
}

u32 tChangeDetectionPrimitive::takeLostSamples() {
  const u32 overrun = overrunFlag_.exchange(0);
  const u32 gap = gapFlag_.exchange(0);
  return overrun != 0 || gap != 0 ? 1 : 0;
}

u32 tChangeDetectionPrimitive::rejectUnsupported(tStatus2& status) {
  status.raise(nERTRC100::kStatusStreamOperationUnsupported);
  return 0;
}

u32 tChangeDetectionPrimitive::read(u32 count, u32 timeout, void* destination, void* options,
                                    nSTRMA100::iTimeRecord* timeRecord, tStatus2& status) {
  if (status.isFatal()) return 0;
  if (destination == nullptr || sampleBuffers_[0] == nullptr || dataEvent_ == nullptr) {
    status.raise(nERTRC100::kStatusRequiredObjectMissing);
    return 0;
  }
  if (finished_ != 0) {
    status.raise(nERTRC100::kStatusAcquisitionFinished);
    return 0;
  }
  const nKOSVA::tAbsoluteTime stamp =
      timeRecord != nullptr ? nKOSVA::tKOSVASysInfo::getTime() : nKOSVA::tAbsoluteTime{};
  tTimeout overall;
  overall.start(timeout, nKOSVA::kTimeUnitMilliseconds, status);
  auto* out = static_cast<u8*>(destination);
  const auto* mask = static_cast<const u8*>(options);
  u32 copied = 0;
  while (copied < count && status.isNotFatal()) {
    if (copied > 0 && overall.mode() == tTimeout::kDeadline && overall.hasExpired(status)) {
      if (status.isNotFatal()) status.raise(kStatusNoSampleClock);
      break;
    }
    if (abortRequested_.load() != 0) break;
    i32 code = 0;
    if (dataEvent_->wait(timeout, &code) == 0) {
      nSTDSC100::tDeviceGUIDStatusDescription description;
      if (description.setGUID(deviceGUID_)) {
        status.raise(kStatusNoSampleClock, description);
      } else {
        status.raise(kStatusNoSampleClock);
      }
      break;
    }
    if (abortRequested_.load() != 0) break;
    // The flip, the count and the reset happen together, so that a change after them signals anew
    // and one before them is in the buffer taken.
    u32 taken = 0;
    u64 changes = 0;
    tStatus2 changePath;
    excluded(
        [&] {
          changes = changeCount_;
          if (changes != lastChangeCount_) taken = sequence_.fetch_add(1);
          resetData();
          changePath.merge(interruptStatus_);
        },
        status);
    // A change whose lines could not be read has no sample to give.
    status.merge(changePath);
    if (status.isFatal()) break;
    if (changes == lastChangeCount_) continue;
    const u8* sample = sampleBuffers_[taken & 1];
    u8* target = out + std::size_t(copied) * sampleBytes_;
    for (u32 i = 0; i < sampleBytes_; ++i) target[i] = mask != nullptr ? sample[i] & mask[i] : sample[i];
    if (changes - lastChangeCount_ > 1) gapFlag_.store(1);
    lastChangeCount_ = changes;
    ++samplesRead_;
    ++copied;
    if (finite_ != 0 && samplesRead_ >= sampleLimit_) {
      finished_ = 1;
      break;
    }
  }
  if (timeRecord != nullptr && copied > 0) {
    tStatus2 scratch;
    timeRecord->setTimeStamp({stamp.fraction, u64(stamp.seconds)}, scratch);
    status.merge(scratch);
    scratch.clear();
    timeRecord->setTimeIncrement({}, scratch);
    status.merge(scratch);
  }
  return copied;
}

void tChangeDetectionPrimitive::reportDone(const tStatus2& operation, tStatus2& status) {
  if (transfer_ != nullptr) return transfer_->reportEnd(operation, status);
  i32 code = 0;
  if (doneLock_ != nullptr && doneLock_->acquire(nKOSVA::kSyncForever, &code) == 0) {
    status.raise(code);
    return;
  }
  if (doneReported_ == 0) {
    if (softwareAction_ != nullptr) {
      tStatus2 scratch;
      nACQRT100::tSoftwareActionObserver(softwareAction_).notifyDoneWithStatus(operation, scratch);
      status.merge(scratch);
    }
    doneReported_ = 1;
  }
  code = 0;
  if (doneLock_ != nullptr) doneLock_->release(&code);
  if (code < 0) status.raise(code);
}

}  // namespace nACQPM
