#pragma once
// The scheduler's action: hardware events of a running task (sample clocks, start triggers, filled
// blocks, line changes) reach it so that the task's scheduled work can follow them. Notifications come
// at interrupt level between start and stop.
#include "platform/rslay/iPrimitiveSupervisor.h"

namespace nSCHDA100 {

using nERTRC100::tStatus2;

class iSchedulerAction {
 public:
  // One event: the notifier's event count before this event, and a value the notifier's settings give.
  virtual void notify(u64 count, u32 value) = 0;
  virtual void stop(tStatus2& status) = 0;
  virtual void start(tStatus2& status) = 0;

 protected:
  ~iSchedulerAction() = default;
};

class iSchedulerActionSupervisor
    : public nOBMOD100::tClassHead<iSchedulerActionSupervisor, "nSCHDA100::iSchedulerActionSupervisor",
                                   nRSLAY100::iPrimitiveSupervisor> {
 public:
  // The action (not owned), or null when the status holds an error.
  virtual iSchedulerAction* getSchedulerAction(tStatus2& status) = 0;
};

}  // namespace nSCHDA100
