/*
 * Turns two map keys into supervisors, then their channel number and completion sink into what the
 * primitive holds. link must come before linkResource, and setPrimitive too, or linkResource
 * raises an error. unlinkResource clears what linkResource took, and unlink forgets the
 * supervisors.
 */
#include "source/acqrn/ai/tAIDMALinker.h"

#include "platform/ertrc/statusCodes.h"

namespace nACQRT100 {

void tAIDMALinker::link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) {
  if (status.isFatal()) return;
  // A board whose transfers go over a bulk endpoint has no DMA channel: the key names none.
  auto* channelSupervisor = nOBMOD100::cast<nDMACO100::iDMAChannelSupervisor>(map.find(channelKey_));
  if (channelSupervisor == nullptr && channelKey_ != kNoKey)
    return status.raise(nERTRC100::kStatusWrongClass);
  auto* coordinator =
      nOBMOD100::cast<nDMACO100::iDMATransferCoordinatorSupervisor>(map.find(coordinatorKey_));
  if (coordinator == nullptr) return status.raise(nERTRC100::kStatusWrongClass);
  // Stored only after both lookups have passed, so a failed link cannot leave one new pointer
  // beside an old one.
  channelSupervisor_ = channelSupervisor;
  coordinator_ = coordinator;
}

void tAIDMALinker::linkResource(tStatus2& status) {
  if (status.isFatal()) return;
  if (primitive_ == nullptr || (channelSupervisor_ == nullptr && channelKey_ != kNoKey) ||
      coordinator_ == nullptr)
    return status.raise(nERTRC100::kStatusMissingObject);
  // Stays the value handed to the primitive when the key names no channel supervisor.
  u32 number = nACQPM::tBaseAI_DMATransferPrimitive::kUnlinked;
  if (channelSupervisor_ != nullptr) {
    channel_ = channelSupervisor_->getChannel(status);
    number = channelSupervisor_->getChannelNumber(status);
  }
  sink_ = coordinator_->getCompletionSink(status);
  if (status.isNotFatal() && sink_ == nullptr) status.raise(nERTRC100::kStatusMissingObject);
  if (status.isFatal()) {
    // unlinkResource returns at once on a fatal status, so the rollback gets a fresh one and the
    // caller keeps the original error.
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
