#pragma once
// Walks a supervisor down from its present control state by its own control: stop from running,
// disarm from running or armed, uncommit from running, armed or committed, each only when the
// tracker flags the code. Each step runs with a fresh scratch status merged into `status`; nothing
// happens with an error status. The flags are the passed tracker's, not the target's.
#include "platform/rslay/iPrimitiveSupervisor.h"
#include "source/toolbox/tSupervisorStateTracker.h"

namespace nACQRT100 {

void unwindControlState(iSupervisorStateTracker& tracker, nRSLAY100::iPrimitiveSupervisor& target,
                        tStatus2& status);

}  // namespace nACQRT100
