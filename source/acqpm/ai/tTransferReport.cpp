/*
 * Opens the lock that send needs and closes it on destruction; if the open fails, send delivers
 * nothing, while claim still works without it.
 */
#include "source/acqpm/ai/tTransferReport.h"

#include "platform/ertrc/statusCodes.h"

namespace nACQPM {

tTransferReport::tTransferReport(nERTRC100::tStatus2& status, u32 closed) : reported_(closed) {
  i32 code = nERTRC100::kStatusSuccess;
  lock_ = nKOSVA::syncOpen({1, nKOSVA::kSyncKindLock, 0}, &code);
  if (lock_ == nullptr && status.isNotFatal()) status.raise(nERTRC100::kStatusInvalidRequest);
}

tTransferReport::~tTransferReport() { nKOSVA::syncClose(lock_, nullptr); }

}  // namespace nACQPM
