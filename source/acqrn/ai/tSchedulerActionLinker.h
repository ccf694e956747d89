#pragma once
// Links a primitive to the scheduler-action supervisor its settings name, if any, and hands the primitive
// that supervisor's action while the resources are linked. The primitive takes it through
// setSchedulerAction.
#include "platform/schda/iSchedulerActionSupervisor.h"
#include "source/acqpm/ai/tBaseAITimingControllerPrimitive.h"
#include "source/toolbox/iLinker.h"

namespace nACQRT100 {

template <class Primitive>
class tSchedulerActionLinkerFor final : public iLinker {
 public:
  static constexpr u32 kNoKey = 0xFFFFFFFF;

  // The supervisor's index in the map; kNoKey links none.
  void setKey(u32 key) { key_ = key; }
  // Null while the supervisor holds no primitive.
  void setPrimitive(Primitive* primitive) { primitive_ = primitive; }

  // -89000 when the key finds no scheduler-action supervisor.
  void link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) override {
    if (status.isFatal() || key_ == kNoKey) return;
    supervisor_ = nOBMOD100::cast<nSCHDA100::iSchedulerActionSupervisor>(map.find(key_));
    if (supervisor_ == nullptr) status.raise(nERTRC100::kStatusWrongClass);
  }
  // -50004 when a supervisor is linked but no primitive is held.
  void linkResource(tStatus2& status) override {
    if (status.isFatal() || supervisor_ == nullptr) return;
    if (primitive_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
    action_ = supervisor_->getSchedulerAction(status);
    primitive_->setSchedulerAction(action_);
  }
  void unlinkResource(tStatus2& status) override {
    if (status.isFatal()) return;
    if (primitive_ != nullptr) primitive_->setSchedulerAction(nullptr);
    action_ = nullptr;
  }
  void unlink(tStatus2& status) override {
    if (status.isFatal()) return;
    supervisor_ = nullptr;
  }

 private:
  u32 key_ = kNoKey;
  Primitive* primitive_ = nullptr;
  nSCHDA100::iSchedulerActionSupervisor* supervisor_ = nullptr;
  nSCHDA100::iSchedulerAction* action_ = nullptr;
};

using tSchedulerActionLinker = tSchedulerActionLinkerFor<nACQPM::tBaseAITimingControllerPrimitive>;

}  // namespace nACQRT100
