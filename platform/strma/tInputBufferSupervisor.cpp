/*
 * Owns one tStreamBuffer from reserve to release and hands it to the producer as an
 * iBufferWriteable. Reserve must come before commit or arm, which empty the buffer. A cancel may
 * finish it from another thread, and lock_ keeps the pointer valid meanwhile.
 */
#include "platform/strma/tInputBufferSupervisor.h"

#include <utility>

#include "platform/rslay/supervisorCodes.h"

namespace nSTRMA100 {

tInputBufferSupervisor::~tInputBufferSupervisor() { delete buffer_; }

void tInputBufferSupervisor::reserveResource(tStatus2& status) {
  if (status.isFatal() || buffer_ != nullptr) return;
  auto* buffer = new (std::nothrow) tStreamBuffer(settings_.capacity, status);
  if (buffer == nullptr) status.raise(nERTRC100::kStatusAllocationFailed);
  // The constructor reports through the status, so a buffer that came out incomplete is deleted
  // here and buffer_ stays null.
  if (status.isFatal()) {
    delete buffer;
    return;
  }
  std::lock_guard guard(lock_);
  buffer_ = buffer;
}

void tInputBufferSupervisor::releaseResource(tStatus2&) {
  tStreamBuffer* buffer = nullptr;
  {
    std::lock_guard guard(lock_);
    // Once the pointer is taken under the lock, a later cancel finds null, and one already running
    // has ended before the delete.
    buffer = std::exchange(buffer_, nullptr);
  }
  delete buffer;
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
  std::lock_guard guard(lock_);
  if (buffer_ == nullptr) return;
  tStatus2 cancelled;
  cancelled.raise(nERTRC100::kStatusInvalidRequest);
  buffer_->finish(cancelled, status);
}

iBufferWriteable<u8>* tInputBufferSupervisor::getBuffer(tStatus2& status) {
  return status.isFatal() ? nullptr : buffer_;
}

}  // namespace nSTRMA100
