/*
 * Chooses the steps from the tracker and sends them to the target's control, highest state first.
 */
#include "source/toolbox/unwindControlState.h"

namespace nACQRT100 {

using namespace nRSLAY100;

void unwindControlState(iSupervisorStateTracker& tracker, iPrimitiveSupervisor& target, tStatus2& status) {
  if (status.isFatal()) return;
  // Read once, so the steps follow from the state at entry even if a control call moves the
  // tracker meanwhile.
  const i32 state = tracker.getState();
  const auto step = [&](u32 code, u32 flagged) {
    if (flagged == 0) return;
    tStatus2 scratch;
    target.control(code, nullptr, nullptr, scratch);
    status.merge(scratch);
  };
  tStatus2 ignored;
  if (state == kStateRunning) step(kStop, tracker.getStopFlag(ignored));
  if (state == kStateRunning || state == kStateArmed) step(kDisarm, tracker.getDisarmFlag(ignored));
  if (state >= kStateCommitted && state <= kStateRunning) step(kUncommit, tracker.getUncommitFlag(ignored));
}

}  // namespace nACQRT100
