#pragma once
// Links the timing controller to the scheduler-action supervisor its settings name, if any, and hands
// the timing primitive that supervisor's action while the resources are linked.
#include "platform/schda/iSchedulerActionSupervisor.h"
#include "source/acqpm/ai/tBaseAITimingControllerPrimitive.h"
#include "source/toolbox/iLinker.h"

namespace nACQRT100 {

class tSchedulerActionLinker final : public iLinker {
 public:
  static constexpr u32 kNoKey = 0xFFFFFFFF;

  // The supervisor's index in the map; kNoKey links none.
  void setKey(u32 key) { key_ = key; }
  // Null while the supervisor holds no primitive.
  void setPrimitive(nACQPM::tBaseAITimingControllerPrimitive* primitive) { primitive_ = primitive; }

  // -89000 when the key finds no scheduler-action supervisor.
  void link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) override;
  // -50004 when a supervisor is linked but no primitive is held.
  void linkResource(tStatus2& status) override;
  void unlinkResource(tStatus2& status) override;
  void unlink(tStatus2& status) override;

 private:
  u32 key_ = kNoKey;
  nACQPM::tBaseAITimingControllerPrimitive* primitive_ = nullptr;
  nSCHDA100::iSchedulerActionSupervisor* supervisor_ = nullptr;
  nSCHDA100::iSchedulerAction* action_ = nullptr;
};

}  // namespace nACQRT100
