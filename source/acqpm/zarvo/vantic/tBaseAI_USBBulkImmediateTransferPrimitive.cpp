#include "source/acqpm/zarvo/vantic/tBaseAI_USBBulkImmediateTransferPrimitive.h"

#include <cstring>

#include "platform/kosva/tTimerTimebase.h"
#include "source/acqpm/sampleByteOrder.h"

namespace nACQPM {

namespace {

using nERTRC100::kStatusInvalidRequest;

constexpr const char* kSource = "tBaseAI_USBBulkImmediateTransferPrimitive";

void raiseHere(i32 code, tStatus2& status) {
  if (status.isNotFatal()) status.raise(code, nERTRC100::kComponentModule, kSource, 0);
}

void merge(i32 code, tStatus2& status) {
  if (code != 0) status.raise(code, nERTRC100::kComponentModule, kSource, 0);
}

}  // namespace

tBaseAI_USBBulkImmediateTransferPrimitive::tBaseAI_USBBulkImmediateTransferPrimitive(
    nBUSDV100::tUSBDevice* device, u32 endpointAddress, u32 deviceByteOrder, u32 sampleWidth, u32 simulated,
    tStatus2& status)
    : device_(device),
      endpointAddress_(endpointAddress),
      deviceByteOrder_(deviceByteOrder),
      sampleWidth_(sampleWidth),
      simulated_(simulated) {
  if (status.isFatal()) return;
  state_.set(kClosed);
  i32 code = 0;
  completion_ = nKOSVA::syncOpen({1, nKOSVA::kSyncKindSynchronizationEvent, 76}, &code);
  lock_ = nKOSVA::syncOpen({1, nKOSVA::kSyncKindLock, 0}, &code);
  merge(code, status);
}

tBaseAI_USBBulkImmediateTransferPrimitive::~tBaseAI_USBBulkImmediateTransferPrimitive() {
  tStatus2 scratch;
  const u32 state = state_.get();
  if (state >= kOpen && state <= kArmed) {
    state_.set(kOpen);
    release(scratch);
  }
  scratch.clear();
  closeStream(scratch);
  nKOSVA::syncClose(lock_, nullptr);
  nKOSVA::syncClose(completion_, nullptr);
  device_ = nullptr;
}

u32 tBaseAI_USBBulkImmediateTransferPrimitive::isOpen() const {
  const u32 state = state_.get();
  return device_ != nullptr && completion_ != nullptr && state >= kClosed && state <= kArmed ? 1 : 0;
}

void tBaseAI_USBBulkImmediateTransferPrimitive::acquire(tStatus2& status) {
  if (status.isFatal()) return;
  if (simulated_ != 0) {
    state_.set(kOpen);
    return;
  }
  // The USB library's own codes are not the caller's: each piece that cannot be had is -50150.
  tStatus2 library;
  if (stream_ == nullptr && device_ != nullptr)
    stream_ = device_->openStream(
        nBUSDV100::tBulkStreamParameterUSB{nBUSDV100::kDirectionDeviceToHost, endpointAddress_}, library);
  if (stream_ == nullptr) return raiseHere(kStatusInvalidRequest, status);
  if (buffer_ == nullptr) buffer_ = stream_->getTransferBuffer(kBufferBytes, library);
  if (buffer_ == nullptr) return raiseHere(kStatusInvalidRequest, status);
  if (transfer_ == nullptr)
    transfer_ = stream_->createTransfer(tVanticTransferParameter(buffer_, kBufferBytes), library);
  if (transfer_ == nullptr) return raiseHere(kStatusInvalidRequest, status);
  state_.set(kOpen);
}

void tBaseAI_USBBulkImmediateTransferPrimitive::release(tStatus2& status) {
  if (status.isFatal()) return;
  tStatus2 scratch;
  cancel(scratch);
  closeStream(scratch);
  status.merge(scratch);
  state_.set(kClosed);
}

void tBaseAI_USBBulkImmediateTransferPrimitive::closeStream(tStatus2& status) {
  if (stream_ == nullptr) return;
  stream_->destroyTransfer(transfer_, status);
  stream_->freeTransferBuffer(buffer_, status);
  if (device_ != nullptr) device_->closeStream(stream_, status);
  stream_ = nullptr;
}

void tBaseAI_USBBulkImmediateTransferPrimitive::attach(tStatus2& status) {
  if (status.isNotFatal()) state_.set(kPrepared);
}

void tBaseAI_USBBulkImmediateTransferPrimitive::detach(tStatus2& status) {
  if (status.isNotFatal()) state_.set(kOpen);
}

void tBaseAI_USBBulkImmediateTransferPrimitive::commit(tStatus2& status) {
  if (status.isNotFatal()) state_.set(kCommitted);
}

void tBaseAI_USBBulkImmediateTransferPrimitive::arm(tStatus2& status) {
  if (status.isFatal()) return;
  cancelCount_.set(0);
  firstRead_ = 1;
  state_.set(kArmed);
}

void tBaseAI_USBBulkImmediateTransferPrimitive::start(tStatus2& status) {
  raiseHere(nERTRC100::kStatusUnsupported, status);
}

void tBaseAI_USBBulkImmediateTransferPrimitive::stop(tStatus2& status) {
  if (status.isFatal() || action_ == nullptr) return;
  tStatus2 local;
  action_->write(nRSLAY110::tSoftwareActionForIsDoneEvent(local), local);
  status.merge(local);
}

void tBaseAI_USBBulkImmediateTransferPrimitive::disarm(tStatus2& status) {
  if (status.isNotFatal()) state_.set(kCommitted);
}

void tBaseAI_USBBulkImmediateTransferPrimitive::uncommit(tStatus2& status) {
  if (status.isNotFatal()) state_.set(kPrepared);
}

void tBaseAI_USBBulkImmediateTransferPrimitive::cancel(tStatus2& status) {
  if (status.isFatal()) return;
  cancelCount_.increment();
  if (lock_ == nullptr) return;
  i32 code = 0;
  nKOSVA::tSyncLockGuard guard(*lock_, &code);
  if (guard.isHeld()) abortPendingTransfer(status);
  merge(code, status);
}

void tBaseAI_USBBulkImmediateTransferPrimitive::setSoftwareAction(
    nRSLAY110::iSoftwareActionStreamWritable* action, tStatus2& status) {
  if (status.isNotFatal()) action_ = action;
}

void tBaseAI_USBBulkImmediateTransferPrimitive::abortPendingTransfer(tStatus2& status) {
  if (simulated_ != 0) {
    i32 code = 0;
    if (completion_ != nullptr) completion_->set(&code);
    merge(code, status);
    return;
  }
  // Without a transfer in flight there is no end to wait for.
  if (stream_ == nullptr || transfer_ == nullptr || inFlight_.get() == 0) return;
  stream_->abortTransfer(*transfer_, status);
  i32 code = 0;
  // The aborted transfer ends at once and sets the event.
  if (completion_ != nullptr) completion_->wait(nKOSVA::kSyncForever, &code);
  merge(code, status);
}

void tBaseAI_USBBulkImmediateTransferPrimitive::queueTransfer(tStatus2& status) {
  if (status.isFatal()) return;
  if (scanBytes_ == 0) return raiseHere(kStatusInvalidRequest, status);
  // Without an open stream (a simulated device) nothing could arrive.
  if (stream_ == nullptr || transfer_ == nullptr || lock_ == nullptr || completion_ == nullptr)
    return raiseHere(kStatusInvalidRequest, status);
  received_.set(0);
  queued_ = false;
  i32 code = 0;
  nKOSVA::tSyncLockGuard guard(*lock_, &code);
  if (!guard.isHeld()) return raiseHere(kStatusInvalidRequest, status);
  if (cancelCount_.get() != 0) return;
  stream_->rearmTransfer(*transfer_, tVanticTransferParameter(buffer_, kBufferBytes), status);
  completion_->reset(&code);
  merge(code, status);
  if (status.isFatal()) return;
  outcome_.store(0);
  inFlight_.set(1);
  stream_->submitTransfer(*transfer_, *this, status);
  if (status.isFatal()) {
    inFlight_.set(0);
  } else {
    queued_ = true;
  }
}

void tBaseAI_USBBulkImmediateTransferPrimitive::transferComplete(nBUSDV100::tUSBTransfer& /*transfer*/,
                                                                 u32 bytes, i32& statusWord) {
  tStatus2 ended;
  if (statusWord != 0) ended.setCode(statusWord);
  received_.set(ended.isFatal() ? 0 : bytes);
  outcome_.store(ended.getCode());
  inFlight_.set(0);
  if (completion_ != nullptr) completion_->set(nullptr);
  tStatus2 word;
  word.setCode(statusWord);
  word.merge(ended);
  statusWord = word.getCode();
}

u32 tBaseAI_USBBulkImmediateTransferPrimitive::waitAndCopy(void* destination, u32 scans, tStatus2& status,
                                                           u32 waitMs) {
  // A cancel before the transfer was queued leaves nothing to wait for.
  if (status.isFatal() || !queued_) return 0;
  i32 code = 0;
  const bool ended = completion_ != nullptr && completion_->wait(waitMs, &code) == 1;
  if (!ended || cancelCount_.get() != 0) {
    tStatus2 scratch;
    abortPendingTransfer(scratch);
    merge(code, status);
    status.merge(scratch);
    return 0;
  }
  // A transfer that failed by itself, not by a cancel or a time-out, is the read's failure.
  const i32 outcome = outcome_.load();
  if (outcome < 0) {
    merge(outcome, status);
    return 0;
  }
  const u32 bytes = received_.get();
  if (u64{bytes} > u64{scans} * scanBytes_) {
    raiseHere(kStatusInvalidRequest, status);
    return 0;
  }
  if (deviceByteOrder_ != 0 && deviceByteOrder_ != kHostByteOrder)
    convertByteOrder(buffer_, bytes, sampleWidth_);
  if (bytes != 0) std::memcpy(destination, buffer_, bytes);
  return bytes / scanBytes_;
}

u32 tBaseAI_USBBulkImmediateTransferPrimitive::read(void* destination, u32 scans, tStatus2& status,
                                                    u32& /*bytes*/, u32 timeout, u32 unit) {
  if (status.isFatal()) return 0;
  const u32 waitMs = toWaitTime(timeout, unit);
  queueTransfer(status);
  return waitAndCopy(destination, scans, status, waitMs);
}

void tBaseAI_USBBulkImmediateTransferPrimitive::convertByteOrder(u8* data, u32 byteCount, u32 sampleWidth) {
  if (sampleWidth != 2 && sampleWidth != 4) return;
  reverseSampleBytes(data, data, byteCount, sampleWidth);
}

u32 tBaseAI_USBBulkImmediateTransferPrimitive::toWaitTime(u64 value, u32 unit) {
  const auto from = static_cast<nKOSVA::tTimerTimeUnit>(unit);
  u64 ms = value;
  if (nKOSVA::tTimerUtility::isValidUnit(from)) {
    const u64 factor =
        nKOSVA::tTimerUtility::conversionTable[nKOSVA::conversionIndex(from, nKOSVA::kTimeUnitMilliseconds)];
    if (from < nKOSVA::kTimeUnitMilliseconds) {
      ms = value / factor;
    } else {
      ms = factor != 0 && value > 0xFFFFFFFFu / factor ? u64{0xFFFFFFFF} : value * factor;
    }
  }
  if (ms == 0) return 1;
  return ms > 0xFFFFFFFFu ? 0xFFFFFFFF : static_cast<u32>(ms);
}

}  // namespace nACQPM
