#pragma once
// The lock of a board's transfer primitives: a plain lock on bus types 4, 6 and 9, a mutex on every
// other bus and whenever the context's flag is set.
#include "platform/ertrc/tStatus2.h"
#include "platform/kosva/tSync.h"

namespace nACQPM {

struct tDeviceSyncContext {
  u32 eventFlag = 0;  // nonzero: always a mutex
  u32 busType = 0;
};

// Null, with the status unchanged, when the status is already an error; null and the platform's
// code when the object cannot be opened.
nKOSVA::tSync* openDeviceSyncObject(const tDeviceSyncContext& context, nERTRC100::tStatus2& status);

}  // namespace nACQPM
