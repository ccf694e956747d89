#include "platform/strma/tInputBufferSupervisor.h"

#include "platform/rslay/supervisorCodes.h"

namespace nSTRMA100 {

tInputBufferSupervisor::~tInputBufferSupervisor() { delete buffer_; }

void tInputBufferSupervisor::initialize(const nRSLAY100::tPrimitiveSettings* settings,
                                        nRSLAY100::iRuntimeFacade*, tStatus2& status) {
  deploy(settings, status);
}

void tInputBufferSupervisor::deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) {
  if (status.isFatal()) return;
  const auto* own = nOBMOD100::cast<tInputBufferSettings>(settings);
  if (own == nullptr) {
    status.raise(nERTRC100::kStatusWrongClass);
    return;
  }
  capacity_ = own->capacity;
}

void tInputBufferSupervisor::reserveResource(tStatus2& status) {
  if (status.isFatal() || buffer_ != nullptr) return;
  buffer_ = new (std::nothrow) tStreamBuffer(capacity_, status);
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
