#pragma once
// The module-wide list of bus contexts and the fast mutex that guards it. The wrapper's nonzero load
// state (re)initialises both; bus contexts link themselves in and out under the mutex.
#include "platform/kernel/kernelSync.h"
#include "platform/kernel/tListEntry.h"

namespace nACQRT100 {

extern nKERNEL::tListEntry busContextList;
extern nKERNEL::tFastMutex busContextListLock;

}  // namespace nACQRT100
