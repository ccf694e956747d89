#include "source/acqpm/aoRefactor/tAOInterruptTransferPrimitive.h"

#include <algorithm>

namespace nACQPM {

namespace {

constexpr const char* kSource = "tAOInterruptTransferPrimitive";

}  // namespace

tAOInterruptTransferPrimitive::tAOInterruptTransferPrimitive(tStatus2& status) {
  outcome_.setSource(kSource);
  if (status.isNotFatal() && !outcome_.hasLock()) status.raise(nERTRC100::kStatusInvalidRequest);
}

bool tAOInterruptTransferPrimitive::linked(tStatus2& status) const {
  if (fifo() != nullptr) return true;
  status.raise(nERTRC100::kStatusMissingObject, nERTRC100::kComponentModule, kSource, 0);
  return false;
}

void tAOInterruptTransferPrimitive::configure(const tAOInterruptTransferConfig& config, tStatus2& status) {
  if (status.isNotFatal() && &config != &config_) config_ = config;
}

void tAOInterruptTransferPrimitive::commit(tStatus2& status) {
  if (status.isFatal() || !linked(status)) return;
  fifo()->setDataRequestListener(this, status);
  const bool requests = status.isNotFatal();
  fifo()->setOwner(this, status);
  const bool owner = status.isNotFatal();
  if (config_.noCompletionCheck == 0) timingController_->setStopListener(this, status);
  if (status.isNotFatal()) return;
  // A failed commit leaves the FIFO holding nothing of this primitive, which its supervisor may delete
  // before any uncommit.
  tStatus2 scratch;
  if (owner) fifo()->clearOwner(scratch);
  scratch.clear();
  if (requests) fifo()->clearDataRequestListener(scratch);
}

void tAOInterruptTransferPrimitive::arm(tStatus2& status) {
  if (status.isFatal() || !linked(status)) return;
  // A run without the buffer would move nothing and report to no one.
  if (outputBuffer_ == nullptr)
    return status.raise(nERTRC100::kStatusMissingObject, nERTRC100::kComponentModule, kSource, 0);
  samplesWritten_.store(0);
  outcome_.reset();
  samplesWritten_ += deliver(config_.prefillCount, status);
  if (status.getCode() == nERTRC100::kWarningTimeout) status.clear();
}

void tAOInterruptTransferPrimitive::start(tStatus2& status) {
  if (status.isFatal() || config_.prefillOnly != 0 || !linked(status)) return;
  if (config_.noCompletionCheck == 0 && samplesWritten_.load() == config_.totalSampleCount) return;
  fifo()->enableDataRequests(status);
}

void tAOInterruptTransferPrimitive::stop(tStatus2& status) {
  if (status.isFatal() || !linked(status)) return;
  tStatus2 scratch;
  fifo()->disableDataRequests(scratch);
  status.merge(scratch);
  finalReport(config_.noCompletionCheck == 0, status);
}

void tAOInterruptTransferPrimitive::uncommit(tStatus2& status) {
  if (status.isFatal() || !linked(status)) return;
  if (config_.noCompletionCheck == 0) timingController_->clearStopListener(status);
  fifo()->clearOwner(status);
  fifo()->clearDataRequestListener(status);
}

void tAOInterruptTransferPrimitive::setOutputBuffer(nSTRMA100::iBufferReadable<u8>* buffer,
                                                    nSTRMA100::iReadable<u8>* readable, tStatus2& status) {
  if (status.isFatal()) return;
  outputBuffer_ = buffer;
  readable_ = readable;
}

void tAOInterruptTransferPrimitive::setTimingController(iOutputTimingControllerPrimitive* controller,
                                                        tStatus2& status) {
  if (status.isNotFatal()) timingController_ = controller;
}

u32 tAOInterruptTransferPrimitive::write(const u8* data, u32 count, tStatus2& status) {
  iAO_FIFOPrimitive* target = fifo();
  if (status.isFatal() || target == nullptr) return 0;
  return target->write(data, static_cast<i32>(count), status) ? count : 0;
}

u64 tAOInterruptTransferPrimitive::deliver(u64 samples, tStatus2& status) {
  if (status.isFatal() || outputBuffer_ == nullptr || samples == 0) return 0;
  const u64 bytes = std::min<u64>(samples * kSampleBytes, 0xFFFFFFFFu - 1);
  return outputBuffer_->deliver(*this, static_cast<u32>(bytes), status) / kSampleBytes;
}

u32 tAOInterruptTransferPrimitive::fillFIFO() {
  iAO_FIFOPrimitive* target = fifo();
  if (target == nullptr) return 1;
  tStatus2 scratch;
  if (target->needsData(scratch) == 0) return 1;
  const bool counted = config_.noCompletionCheck == 0;
  u64 requestTotal = 0, asked = 0, got = 0;
  for (;;) {
    asked = config_.samplesPerRequest;
    if (config_.useAltRequestSize != 0 && target->queryFlagB(scratch) != 0 &&
        target->queryFlagA(scratch) == 0)
      asked = config_.samplesPerRequestAlt;
    const u64 left = config_.totalSampleCount - samplesWritten_.load();
    if (counted) asked = std::min(asked, left);
    // A request of nothing while samples are still owed would never end.
    if (asked == 0 && (!counted || left != 0)) {
      target->disableDataRequests(scratch);
      outcome_.record(nERTRC100::kStatusOutputSourceStarved);
      return 1;
    }
    got = deliver(asked, scratch);
    samplesWritten_ += got;
    requestTotal += got;
    if (counted && samplesWritten_.load() == config_.totalSampleCount) break;
    if (got != asked) break;
    if (requestTotal > config_.maxSamplesPerRequest) {
      target->disableDataRequests(scratch);
      outcome_.record(nERTRC100::kStatusTooMuchData);
      return 1;
    }
    if (target->needsData(scratch) == 0) return 1;
  }
  target->disableDataRequests(scratch);
  if (got != asked) outcome_.record(nERTRC100::kStatusOutputSourceStarved);
  return 1;
}

u32 tAOInterruptTransferPrimitive::outputStopped(u32 aborted) {
  tStatus2 scratch;
  if (fifo() != nullptr) fifo()->disableDataRequests(scratch);
  outcome_.judgeStop(aborted, nERTRC100::kStatusOutputFIFOEmpty, timingController_, fifo());
  return 2;
}

void tAOInterruptTransferPrimitive::reportFinalStatus() {
  tStatus2 scratch;
  finalReport(false, scratch);
}

void tAOInterruptTransferPrimitive::finalReport(bool stopCheck, tStatus2& status) {
  outcome_.report(
      stopCheck, timingController_,
      [this](const tStatus2& outcome, tStatus2& s) {
        if (readable_ == nullptr) return;
        tStatus2 scratch;
        readable_->finish(outcome, scratch);
        s.merge(scratch);
      },
      status);
}

}  // namespace nACQPM
