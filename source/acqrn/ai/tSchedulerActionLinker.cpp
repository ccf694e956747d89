/*
 * Pairs two steps up with two steps down: link finds the supervisor, linkResource passes its
 * action to the primitive, and unlinkResource and unlink undo these in reverse. The primitive must
 * be set before linkResource. With kNoKey supervisor_ stays null, which turns linkResource into a
 * successful no-op.
 */
#include "source/acqrn/ai/tSchedulerActionLinker.h"

namespace nACQRT100 {

void tSchedulerActionLinker::link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) {
  if (status.isFatal() || key_ == kNoKey) return;
  supervisor_ = nOBMOD100::cast<nSCHDA100::iSchedulerActionSupervisor>(map.find(key_));
  if (supervisor_ == nullptr) status.raise(nERTRC100::kStatusWrongClass);
}

void tSchedulerActionLinker::linkResource(tStatus2& status) {
  if (status.isFatal() || supervisor_ == nullptr) return;
  if (primitive_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  action_ = supervisor_->getSchedulerAction(status);
  primitive_->setSchedulerAction(action_);
}

void tSchedulerActionLinker::unlinkResource(tStatus2& status) {
  if (status.isFatal()) return;
  if (primitive_ != nullptr) primitive_->setSchedulerAction(nullptr);
  action_ = nullptr;
}

void tSchedulerActionLinker::unlink(tStatus2& status) {
  if (status.isFatal()) return;
  supervisor_ = nullptr;
}

}  // namespace nACQRT100
