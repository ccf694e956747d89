/*
 * Runs buffered analog output over a bulk endpoint, pairing a transfer primitive it makes itself
 * with an endpoint it reserves. The coordinator found in link supplies the completion sink in
 * linkResource, and that sink joins endpoint and primitive. The unlinking methods take these ties
 * apart again before releaseResource gives the primitive and endpoint back. Settings only store
 * keys and widths or configure a primitive already held, so reserveResource configures the new one
 * itself.
 */
#include "source/acqrn/aoRefactor/tVanticAOBulkTransferSupervisor.h"

#include "platform/rslay/supervisorCodes.h"

namespace nACQRT100 {

namespace {
// Multiplied by the sample width of the settings when the endpoint is prepared: the default width
// of 2 gives 8 * 2 = 16.
constexpr u32 kWordsPerTransfer = 8;

// The codes the endpoint takes part in; it is neither started nor stopped.
bool reachesEndpoint(u32 code) {
  return code == nRSLAY100::kCommit || code == nRSLAY100::kUncommit || code == nRSLAY100::kArm ||
         code == nRSLAY100::kDisarm;
}
}  // namespace

tVanticAOBulkTransferSupervisor::tVanticAOBulkTransferSupervisor() {
  // Only the timing linker is registered here; coordinator, sink and endpoint are joined by hand
  // in link and linkResource.
  setUp({1, 1, 1, 1, 1, 1}, &reservers_, &timingLinker_, tUndoScope::kWholeControl);
}

void tVanticAOBulkTransferSupervisor::prepare(tStatus2& status) {
  if (status.isFatal()) return;
  endpoint_.setRuntimeFacade(getRuntimeFacade());
  reservers_.checkAllocation(status);
  // The list is emptied first, so that preparing again does not enter the same two reservers
  // twice. The primitive is added before the endpoint, which sets the order of the reservation.
  reservers_.clearReservers(status);
  reservers_.addReserver(&primitive_, status);
  reservers_.addReserver(&endpoint_, status);
}

void tVanticAOBulkTransferSupervisor::applySettings(tStatus2& status) {
  if (status.isFatal()) return;
  const tOutputDMATransferSettings& settings = getSettings();
  // Without a primitive this step is left to reserveResource; the keys, identifier and width below
  // are kept in either case.
  if (getPrimitive() != nullptr) getPrimitive()->configure(outputDMAConfigOf(settings), status);
  timingLinker_.setLinkIndex(settings.timingControllerSupervisorKey);
  endpoint_.setIdentifier(settings.identifier, status);
  coordinatorKey_ = settings.transferCoordinatorSupervisorKey;
  bulkSampleWidth_ = settings.bulkSampleWidth;
}

void tVanticAOBulkTransferSupervisor::link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventLink, status);
  timingLinker_.link(map, status);
  if (status.isFatal()) return;
  coordinator_ = nOBMOD100::cast<nDMACO100::iDMATransferCoordinatorSupervisor>(map.find(coordinatorKey_));
  if (coordinator_ != nullptr) return;
  status.raise(nERTRC100::kStatusWrongClass);
  // The timing link already succeeded, so it is taken back on a scratch status and the wrong-class
  // error remains the one reported.
  tStatus2 scratch;
  timingLinker_.unlink(scratch);
}

void tVanticAOBulkTransferSupervisor::reserveResource(tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventReserveResource, status);
  reservers_.reserve(status);
  nACQPM::tVanticAO_DMATransferPrimitive* primitive = getPrimitive();
  if (status.isNotFatal() && primitive != nullptr)
    primitive->configure(outputDMAConfigOf(getSettings()), status);
  // The linker learns of the primitive only after it has been configured; on failure it is set to
  // null, so it keeps no pointer to a released primitive.
  if (status.isNotFatal()) return timingLinker_.setTarget(primitive);
  tStatus2 scratch;
  reservers_.release(scratch);
  timingLinker_.setTarget(nullptr);
}

void tVanticAOBulkTransferSupervisor::linkResource(tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventLinkResource, status);
  timingLinker_.linkResource(status);
  if (status.isFatal()) return;
  nDMACO100::iCompletionSink* sink =
      coordinator_ != nullptr ? coordinator_->getCompletionSink(status) : nullptr;
  if (status.isNotFatal() && sink == nullptr) status.raise(nERTRC100::kStatusMissingObject);
  if (status.isFatal()) return;
  // Kept before the endpoint is attached, because unlinkResource must detach from this same sink
  // and does not ask the coordinator again.
  sink_ = sink;
  endpoint_.attachTo(sink, status);
  tVanticEndpointManager* endpoint = getBulkEndpoint();
  nACQPM::tVanticAO_DMATransferPrimitive* primitive = getPrimitive();
  if (endpoint == nullptr || primitive == nullptr) return;
  // The endpoint's index takes the place that a DMA channel number has in the plain DMA transfer
  // supervisor.
  primitive->setChannelIndex(endpoint->endpointIndex(), status);
  primitive->setCoordinator(sink, status);
  endpoint_.setTransfer(tVanticEndpointManager::kHostToDevice, kWordsPerTransfer * bulkSampleWidth_, status);
}

void tVanticAOBulkTransferSupervisor::unlinkResource(tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventUnlinkResource, status);
  nACQPM::tVanticAO_DMATransferPrimitive* primitive = getPrimitive();
  if (primitive != nullptr) {
    // The primitive lets go of the sink and index first, then the endpoint detaches from the sink,
    // and the timing controller goes last, the reverse of linkResource.
    primitive->setCoordinator(nullptr, status);
    primitive->clearChannelIndex(status);
  }
  endpoint_.detachFrom(sink_, status);
  sink_ = nullptr;
  if (primitive != nullptr) timingLinker_.unlinkResource(status);
}

void tVanticAOBulkTransferSupervisor::releaseResource(tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventReleaseResource, status);
  // Cleared before the release, while the primitive still exists, so the linker is never left
  // pointing at one that has been given back.
  timingLinker_.setTarget(nullptr);
  reservers_.release(status);
}

void tVanticAOBulkTransferSupervisor::unlink(tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventUnlink, status);
  coordinator_ = nullptr;
  timingLinker_.unlink(status);
}

void tVanticAOBulkTransferSupervisor::control(u32 code, nRSLAY100::iControlParameterBlock* /*inBlock*/,
                                              nRSLAY100::iControlParameterBlock* /*outBlock*/,
                                              tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), controlEventOf(code), status);
  // Destroyed last: an error of the endpoint or a refusal undoes what the primitive did.
  tAutoController<nACQPM::tAO_DMATransferPrimitive> primitive(code, getPrimitive(), &getTracker(), status);
  // The inner block ends the endpoint's controller before the check below, so an endpoint error is
  // already in status there. For a code outside the four, such as start, no endpoint controller is
  // made.
  if (reachesEndpoint(code)) {
    const tAutoController<tVanticEndpointManager> endpoint(code, getBulkEndpoint(), &getTracker(), status);
  }
  // A code the tracker has no flag for is refused here, while the primitive's controller is still
  // alive to see the error.
  if (status.isNotFatal() && getTracker().isControlCodeFlagged(code, status) == 0)
    tSourceLocation::here().raise(status, nERTRC100::kStatusUnsupported);
}

}  // namespace nACQRT100
