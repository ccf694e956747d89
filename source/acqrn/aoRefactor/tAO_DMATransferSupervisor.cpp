/*
 * Creates the analog-output DMA transfer primitive and joins it to the timing controller, DMA
 * channel and completion sink of its task. Settings give the linkers their map keys, link turns
 * the keys into supervisors, and linkResource fetches the live objects from those supervisors and
 * hands them to the primitive. The reservation must therefore come before linkResource, because it
 * is what gives both linkers their target.
 */
#include "source/acqrn/aoRefactor/tAO_DMATransferSupervisor.h"

namespace nACQRT100 {

nACQPM::tAOOutputDMAConfig outputDMAConfigOf(const tOutputDMATransferSettings& settings) {
  return {settings.continuous, settings.waitForNotification, settings.word3, settings.word4};
}

void tAO_DMALinker::link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) {
  if (status.isFatal()) return;
  auto* channelSupervisor = nOBMOD100::cast<nDMACO100::iDMAChannelSupervisor>(map.find(channelKey_));
  auto* coordinator =
      nOBMOD100::cast<nDMACO100::iDMATransferCoordinatorSupervisor>(map.find(coordinatorKey_));
  if (channelSupervisor == nullptr || coordinator == nullptr)
    return status.raise(nERTRC100::kStatusWrongClass);
  channelSupervisor_ = channelSupervisor;
  coordinator_ = coordinator;
}

void tAO_DMALinker::linkResource(tStatus2& status) {
  if (status.isFatal()) return;
  if (primitive_ == nullptr || channelSupervisor_ == nullptr || coordinator_ == nullptr)
    return status.raise(nERTRC100::kStatusMissingObject);
  // Channel and sink are both fetched before the primitive is touched; a missing sink becomes an
  // error even when the coordinator reported none.
  nDMACO100::tDMAChannel* channel = channelSupervisor_->getChannel(status);
  nDMACO100::iCompletionSink* sink = coordinator_->getCompletionSink(status);
  if (status.isNotFatal() && sink == nullptr) status.raise(nERTRC100::kStatusMissingObject);
  primitive_->setChannelIndex(channelSupervisor_->getChannelNumber(status), status);
  primitive_->setChannel(channel, status);
  primitive_->setCoordinator(sink, status);
  if (status.isNotFatal()) return;
  // The cleanup runs on its own status, since unlinkResource returns at once on a fatal one and
  // the caller must keep the first error.
  tStatus2 scratch;
  unlinkResource(scratch);
}

void tAO_DMALinker::unlinkResource(tStatus2& status) {
  if (status.isFatal() || primitive_ == nullptr) return;
  // One status per call, so a failure in one does not keep the other two from clearing their part;
  // the results are merged afterwards.
  tStatus2 index, channel, sink;
  primitive_->clearChannelIndex(index);
  primitive_->setChannel(nullptr, channel);
  primitive_->setCoordinator(nullptr, sink);
  for (const tStatus2* each : {&index, &channel, &sink}) status.merge(*each);
}

void tAO_DMALinker::unlink(tStatus2& status) {
  if (status.isFatal()) return;
  channelSupervisor_ = nullptr;
  coordinator_ = nullptr;
}

tAO_DMATransferSupervisor::tAO_DMATransferSupervisor() {
  setUp({1, 1, 1, 1, 1, 1}, &reserver_, &linkers_, tUndoScope::kPrimitiveCallOnly);
  tStatus2 status;
  linkers_.addLinker(&timingLinker_, status);
  linkers_.addLinker(&dmaLinker_, status);
}

void tAO_DMATransferSupervisor::applySettings(tStatus2& status) {
  if (status.isFatal()) return;
  // Settings may arrive before a primitive exists; reserveResource then configures it from the
  // stored settings.
  if (getPrimitive() != nullptr) getPrimitive()->configure(outputDMAConfigOf(getSettings()), status);
  timingLinker_.setLinkIndex(getSettings().timingControllerSupervisorKey);
  dmaLinker_.setKeys(getSettings().dmaChannelSupervisorKey, getSettings().transferCoordinatorSupervisorKey);
}

// Both linkers hold a bare pointer to the primitive, so they change together and get null once it
// is given back.
void tAO_DMATransferSupervisor::setPrimitive(nACQPM::tAO_DMATransferPrimitive* primitive) {
  timingLinker_.setTarget(primitive);
  dmaLinker_.setPrimitive(primitive);
}

void tAO_DMATransferSupervisor::reserveResource(tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventReserveResource, status);
  reserver_.reserve(status);
  if (status.isNotFatal() && getPrimitive() != nullptr) {
    getPrimitive()->configure(outputDMAConfigOf(getSettings()), status);
    if (status.isNotFatal()) return setPrimitive(getPrimitive());
  }
  if (status.isNotFatal()) return;
  // Reached when the reservation or the configuration failed: the primitive is given back and the
  // linkers forget it, while the original error stays in status.
  tStatus2 scratch;
  reserver_.release(scratch);
  setPrimitive(nullptr);
}

void tAO_DMATransferSupervisor::releaseResource(tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventReleaseResource, status);
  tStatus2 scratch;
  reserver_.release(scratch);
  status.merge(scratch);
  setPrimitive(nullptr);
}

}  // namespace nACQRT100
