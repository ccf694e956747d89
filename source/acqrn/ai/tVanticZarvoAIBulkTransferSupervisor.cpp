/*
 * Joins a DMA link and a bulk endpoint into one transfer path. Settings reach the primitive either
 * in applySettings, when it is already held, or in prepareReserved after the reservation.
 * linkResource builds the path from the DMA link outwards, and unlinkResource takes it down in the
 * opposite order, because the completion sink that both use comes from the DMA linker.
 */
#include "source/acqrn/ai/tVanticZarvoAIBulkTransferSupervisor.h"

#include <new>

namespace nACQRT100 {

namespace {
constexpr u32 kWordsPerTransfer = 8;
}  // namespace

tVanticZarvoAIBulkTransferSupervisor::tVanticZarvoAIBulkTransferSupervisor() {
  setUp({.commit = 1, .arm = 1, .disarm = 1, .uncommit = 1}, &reservers_, &dmaLinker_,
        tUndoScope::kPrimitiveCallOnly);
}

void tVanticZarvoAIBulkTransferSupervisor::prepare(tStatus2& status) {
  if (status.isFatal()) return;
  primitive_.setRuntimeFacade(getRuntimeFacade());
  primitive_.setIdentifier(&getSettings().identifier);
  endpoint_.setRuntimeFacade(getRuntimeFacade());
  reservers_.checkAllocation(status);
  // The list is emptied first, so preparing again does not enter the same two reservers twice.
  reservers_.clearReservers(status);
  reservers_.addReserver(&primitive_, status);
  reservers_.addReserver(&endpoint_, status);
  // The sink reads nothing from it; without one the sink is given none.
  if (emptySource_ == nullptr) emptySource_.reset(new (std::nothrow) tEmptySampleSource);
}

void tVanticZarvoAIBulkTransferSupervisor::applySettings(tStatus2& status) {
  const tAI_DMATransferSettings& settings = getSettings();
  if (getPrimitive() != nullptr) getPrimitive()->configure(&settings.transferConfig, status);
  endpoint_.setIdentifier(settings.endpointIdentifier, status);
  // The linker keeps its earlier keys when configuring the primitive or setting the endpoint
  // identifier failed.
  if (status.isNotFatal())
    dmaLinker_.setKeys(settings.dmaChannelSupervisorKey, settings.transferCoordinatorSupervisorKey);
}

void tVanticZarvoAIBulkTransferSupervisor::prepareReserved(tStatus2& status) {
  nACQPM::tVanticZarvoAI_DMATransferPrimitive* primitive = getPrimitive();
  if (primitive != nullptr) primitive->configure(&getSettings().transferConfig, status);
  // The reservation is given back on failure; the linker may not keep the primitive then.
  dmaLinker_.setPrimitive(status.isNotFatal() ? primitive : nullptr);
}

void tVanticZarvoAIBulkTransferSupervisor::linkResource(tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventLinkResource, status);
  dmaLinker_.linkResource(status);
  if (status.isFatal()) return;
  nDMACO100::iCompletionSink* sink = dmaLinker_.getCompletionSink();
  tVanticEndpointManager* endpoint = getEndpoint();
  if (endpoint == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject);
  } else {
    getPrimitive()->setEndpointIndex(endpoint->endpointIndex());
  }
  endpoint_.attachTo(sink, status);
  // The length scales with the sample width: a bulkSampleWidth of 4 gives 8 x 4 = 32 bytes.
  endpoint_.setTransfer(tVanticEndpointManager::kDeviceToHost,
                        kWordsPerTransfer * getSettings().bulkSampleWidth, status);
  sink->setSampleSource(emptySource_.get(), status);
  if (status.isNotFatal()) return;
  // status is already fatal here, and steps written like the ones in this class return at once on
  // a fatal status. The undo therefore gets a fresh one, and its outcome is merged afterwards.
  tStatus2 scratch;
  dmaLinker_.unlinkResource(scratch);
  status.merge(scratch);
}

void tVanticZarvoAIBulkTransferSupervisor::unlinkResource(tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventUnlinkResource, status);
  // Fetched before the linker unlinks, since the sample source and the endpoint are both withdrawn
  // through it.
  nDMACO100::iCompletionSink* sink = dmaLinker_.getCompletionSink();
  // The sink was given a plain pointer to emptySource_, which this object owns, so it must not
  // keep it past the unlink.
  if (sink != nullptr) sink->setSampleSource(nullptr, status);
  endpoint_.detachFrom(sink, status);
  dmaLinker_.unlinkResource(status);
}

void tVanticZarvoAIBulkTransferSupervisor::releaseResource(tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventReleaseResource, status);
  // The linker forgets the primitive before the reservation is given back, so it never holds one
  // that is no longer reserved.
  dmaLinker_.setPrimitive(nullptr);
  reservers_.release(status);
}

}  // namespace nACQRT100
