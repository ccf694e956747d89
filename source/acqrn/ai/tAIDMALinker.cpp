#include "source/acqrn/ai/tAIDMALinker.h"

#include "platform/ertrc/statusCodes.h"

namespace nACQRT100 {

void tAIDMALinker::link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) {
  if (status.isFatal()) return;
  auto* channelSupervisor = nOBMOD100::cast<nDMACO100::iDMAChannelSupervisor>(map.find(channelKey_));
  if (channelSupervisor == nullptr) return status.raise(nERTRC100::kStatusWrongClass);
  auto* coordinator =
      nOBMOD100::cast<nDMACO100::iDMATransferCoordinatorSupervisor>(map.find(coordinatorKey_));
  if (coordinator == nullptr) return status.raise(nERTRC100::kStatusWrongClass);
  channelSupervisor_ = channelSupervisor;
  coordinator_ = coordinator;
}

void tAIDMALinker::linkResource(tStatus2& status) {
  if (status.isFatal()) return;
  if (primitive_ == nullptr || channelSupervisor_ == nullptr || coordinator_ == nullptr)
    return status.raise(nERTRC100::kStatusMissingObject);
  channel_ = channelSupervisor_->getChannel(status);
  sink_ = coordinator_->getCompletionSink(status);
  const u32 number = channelSupervisor_->getChannelNumber(status);
  if (status.isNotFatal() && sink_ == nullptr) status.raise(nERTRC100::kStatusMissingObject);
  if (status.isFatal()) {
    tStatus2 scratch;
    unlinkResource(scratch);
    return;
  }
  primitive_->setChannel(number);
  primitive_->setCompletionSink(sink_);
}

void tAIDMALinker::unlinkResource(tStatus2& status) {
  if (status.isFatal()) return;
  if (primitive_ != nullptr) {
    primitive_->setChannel(nACQPM::tBaseAI_DMATransferPrimitive::kUnlinked);
    primitive_->setCompletionSink(nullptr);
  }
  channel_ = nullptr;
  sink_ = nullptr;
}

void tAIDMALinker::unlink(tStatus2& status) {
  if (status.isFatal()) return;
  channelSupervisor_ = nullptr;
  coordinator_ = nullptr;
}

}  // namespace nACQRT100
