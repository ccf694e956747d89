#include "platform/strma/tInputBufferSupervisor.h"

#include "platform/rslay/supervisorCodes.h"

namespace nSTRMA100 {

tInputBufferSupervisor::~tInputBufferSupervisor() { delete buffer_; }

void tInputBufferSupervisor::reserveResource(tStatus2& status) {
  if (status.isFatal() || buffer_ != nullptr) return;
  buffer_ = new (std::nothrow) tStreamBuffer(settings_.capacity, status);
  if (buffer_ == nullptr) status.raise(nERTRC100::kStatusAllocationFailed);
  if (status.isFatal()) {
    delete buffer_;
    buffer_ = nullptr;
  }
}

void tInputBufferSupervisor::releaseResource(tStatus2&) {
  delete buffer_;
  buffer_ = nullptr;
}

void tInputBufferSupervisor::control(u32 code, nRSLAY100::iControlParameterBlock*,
                                     nRSLAY100::iControlParameterBlock*, tStatus2& status) {
  if (status.isFatal()) return;
  if (code != nRSLAY100::kCommit && code != nRSLAY100::kArm) {
    status.raise(nERTRC100::kStatusUnsupported);
    return;
  }
  if (buffer_ == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject);
    return;
  }
  buffer_->reset();
}

void tInputBufferSupervisor::requestCancel(tStatus2& status) {
  if (buffer_ == nullptr) return;
  tStatus2 cancelled;
  cancelled.raise(nERTRC100::kStatusInvalidRequest);
  buffer_->finish(cancelled, status);
}

iBufferWriteable<u8>* tInputBufferSupervisor::getBuffer(tStatus2& status) {
  return status.isFatal() ? nullptr : buffer_;
}

}  // namespace nSTRMA100
