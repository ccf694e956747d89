#include "source/acqrn/ai/tBaseAI_DMATransferSupervisor.h"

#include "platform/ertrc/newObject.h"

namespace nACQRT100 {

namespace {
constexpr u32 kNoSourceCondition = 3;
}  // namespace

tBaseAI_DMATransferSupervisor::tBaseAI_DMATransferSupervisor() { setUpAI({}, &linkers_, &reservers_); }

void tBaseAI_DMATransferSupervisor::prepare(tStatus2& status) {
  tAISupervisor::prepare(status);
  linkers_.checkAllocation(status);
  linkers_.clearLinkers(status);
  linkers_.addLinker(&dmaLinker_, status);
  linkers_.addLinker(&events_, status);
  reservers_.checkAllocation(status);
  reservers_.clearReservers(status);
  reservers_.addReserver(&getReserver(), status);
  reservers_.addReserver(&events_, status);
}

void tBaseAI_DMATransferSupervisor::applySettings(tStatus2& status) {
  const tAI_DMATransferSettings& settings = getSettings();
  if (getPrimitive() != nullptr) getPrimitive()->configure(&settings.transferConfig, status);
  if (status.isFatal()) return;
  dmaLinker_.setKeys(settings.dmaChannelSupervisorKey, settings.transferCoordinatorSupervisorKey);
  events_.setEventFlags(settings.doneEventEnabled != 0 && settings.doneEventInhibit == 0 ? 1 : 0, 0);
  events_.setRuntimeFacade(getRuntimeFacade());
}

void tBaseAI_DMATransferSupervisor::link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventLink, status);
  linkers_.link(map, status);
  if (status.isNotFatal())
    fifoSupervisor_ = findDeviceFIFOSupervisor(map, getSettings().deviceFIFOSupervisorKey, status);
  if (status.isNotFatal()) return;
  tStatus2 scratch;
  linkers_.unlink(scratch);
}

void tBaseAI_DMATransferSupervisor::prepareReserved(tStatus2& status) {
  nACQPM::tBaseAI_DMATransferPrimitive* primitive = getPrimitive();
  if (primitive != nullptr) primitive->configure(&getSettings().transferConfig, status);
  setPrimitiveOfParts(primitive);
  if (status.isNotFatal()) {
    if (getSettings().useFIFOSampleSource != 0) {
      if (fifoSource_ == nullptr) fifoSource_ = nERTRC100::makeOwned<tFIFOSampleSource>(status);
    } else if (!takesNoSource(status) && emptySource_ == nullptr) {
      emptySource_ = nERTRC100::makeOwned<tEmptySampleSource>(status);
    }
  }
  // The reservation is given back on failure; no part may keep the primitive.
  if (status.isFatal()) setPrimitiveOfParts(nullptr);
}

void tBaseAI_DMATransferSupervisor::linkResource(tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventLinkResource, status);
  linkers_.linkResource(status);
  if (status.isFatal()) return;
  if (getSettings().useFIFOSampleSource != 0) {
    // Made at reserveResource, unless a later deploy asked for it.
    if (fifoSource_ == nullptr) status.raise(nERTRC100::kStatusMissingObject);
    if (status.isNotFatal()) fifoSource_->link(fifoSupervisor_, status);
    dmaLinker_.getCompletionSink()->setSampleSource(fifoSource_.get(), status);
  } else if (!takesNoSource(status)) {
    dmaLinker_.getCompletionSink()->setSampleSource(emptySource_.get(), status);
  }
  if (status.isNotFatal()) return;
  if (fifoSource_ != nullptr) fifoSource_->unlink();
  tStatus2 scratch;
  linkers_.unlinkResource(scratch);
}

void tBaseAI_DMATransferSupervisor::unlinkResource(tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventUnlinkResource, status);
  tStatus2 scratch;
  if (dmaLinker_.getCompletionSink() != nullptr)
    dmaLinker_.getCompletionSink()->setSampleSource(nullptr, scratch);
  status.merge(scratch);
  if (fifoSource_ != nullptr) fifoSource_->unlink();
  scratch.clear();
  // Without a primitive only the DMA linker has something to forget.
  if (getPrimitive() != nullptr) {
    linkers_.unlinkResource(scratch);
  } else {
    dmaLinker_.unlinkResource(scratch);
  }
  status.merge(scratch);
}

void tBaseAI_DMATransferSupervisor::releaseResource(tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventReleaseResource, status);
  setPrimitiveOfParts(nullptr);
  tStatus2 scratch;
  reservers_.release(scratch);
  status.merge(scratch);
}

void tBaseAI_DMATransferSupervisor::unlink(tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventUnlink, status);
  fifoSupervisor_ = nullptr;
  tStatus2 scratch;
  linkers_.unlink(scratch);
  status.merge(scratch);
}

void tBaseAI_DMATransferSupervisor::requestCancel(tStatus2& status) {
  if (status.isFatal() || getState() <= nRSLAY100::kStateResourcesLinked || getPrimitive() == nullptr) return;
  getPrimitive()->requestCompletionStop(status);
}

void tBaseAI_DMATransferSupervisor::setPrimitiveOfParts(nACQPM::tBaseAI_DMATransferPrimitive* primitive) {
  dmaLinker_.setPrimitive(primitive);
  events_.setPrimitive(primitive);
}

bool tBaseAI_DMATransferSupervisor::takesNoSource(tStatus2& status) {
  nACQPM::tBaseAIDeviceFIFOPrimitive* fifo =
      fifoSupervisor_ != nullptr ? fifoSupervisor_->getPrimitive() : nullptr;
  return fifo != nullptr && fifo->getDataCondition(status) == kNoSourceCondition;
}

}  // namespace nACQRT100
