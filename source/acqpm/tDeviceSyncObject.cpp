/*
 * Picks the kind of sync object from the bus type and the flag, then opens it.
 */
#include "source/acqpm/tDeviceSyncObject.h"

namespace nACQPM {

nKOSVA::tSync* openDeviceSyncObject(const tDeviceSyncContext& context, nERTRC100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  const bool spinLockBus = context.busType == 4 || context.busType == 6 || context.busType == 9;
  const nKOSVA::tSyncParam param{
      1, context.eventFlag == 0 && spinLockBus ? nKOSVA::kSyncKindLock : nKOSVA::kSyncKindMutex, 0};
  i32 code = 0;
  nKOSVA::tSync* sync = nKOSVA::syncOpen(param, &code);
  // Only a negative code is raised; a positive one is dropped and whatever was opened is returned.
  if (code < 0) status.raise(code);
  return sync;
}

}  // namespace nACQPM
