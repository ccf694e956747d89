#include "source/acqrn/cdio/tVanticZarvoCDIOBulkTransferSupervisor.h"

#include <new>

namespace nACQRT100 {

namespace {
constexpr u32 kSamplesPerTransfer = 8;
constexpr u32 kNoEndpointIndex = 0xFFFFFFFF;
}  // namespace

template <class Traits>
tVanticZarvoCDIOBulkTransferSupervisor<Traits>::tVanticZarvoCDIOBulkTransferSupervisor() {
  this->setUp({.commit = 1, .arm = 1, .start = 1, .stop = 1, .disarm = 1, .uncommit = 1}, &reservers_,
              nullptr, tUndoScope::kPrimitiveCallOnly);
}

template <class Traits>
void tVanticZarvoCDIOBulkTransferSupervisor<Traits>::prepare(tStatus2& status) {
  if (status.isFatal()) return;
  transfer_.setRuntimeFacade(this->getRuntimeFacade());
  transfer_.setIdentifier(&identifier_);
  endpoint_.setRuntimeFacade(this->getRuntimeFacade());
  reservers_.checkAllocation(status);
  reservers_.clearReservers(status);
  reservers_.addReserver(&transfer_, status);
  reservers_.addReserver(&endpoint_, status);
  if (endObserver_ == nullptr) endObserver_ = nERTRC100::makeOwned<tCDIOEndObserver<Traits>>(status);
  if constexpr (Traits::kInput) {
    if (emptySource_ == nullptr) emptySource_ = nERTRC100::makeOwned<tEmptySampleSource>(status);
  }
}

template <class Traits>
void tVanticZarvoCDIOBulkTransferSupervisor<Traits>::applySettings(tStatus2& status) {
  identifier_ = this->getSettings().identifier;
  endpoint_.setIdentifier(this->getSettings().endpointIdentifier, status);
  if (tPrimitive* primitive = getPrimitive()) Traits::configure(*primitive, this->getSettings(), status);
}

// A refusal the pool answered without an error leaves nothing held; the steps that need the
// primitive refuse then.
template <class Traits>
void tVanticZarvoCDIOBulkTransferSupervisor<Traits>::prepareReserved(tStatus2& status) {
  tPrimitive* primitive = getPrimitive();
  if (primitive != nullptr) Traits::configure(*primitive, this->getSettings(), status);
  this->held_ = status.isNotFatal() ? primitive : nullptr;
}

template <class Traits>
void tVanticZarvoCDIOBulkTransferSupervisor<Traits>::link(nRSLAY100::iPrimitiveSupervisorMap& map,
                                                          tStatus2& status) {
  if (status.isFatal()) return;
  {
    tSupervisorEventGuard guard(&this->getTracker(), nRSLAY100::kEventLink, status);
    coordinator_ = nOBMOD100::cast<nDMACO100::iDMATransferCoordinatorSupervisor>(
        map.find(this->getSettings().coordinatorKey));
    if (coordinator_ == nullptr) status.raise(nERTRC100::kStatusWrongClass);
  }
  if constexpr (!Traits::kInput) {
    if (status.isFatal()) {
      tStatus2 scratch;
      unlink(scratch);
    }
  }
}

template <class Traits>
void tVanticZarvoCDIOBulkTransferSupervisor<Traits>::linkResource(tStatus2& status) {
  if (status.isFatal()) return;
  {
    tSupervisorEventGuard guard(&this->getTracker(), nRSLAY100::kEventLinkResource, status);
    tPrimitive* primitive = getPrimitive();
    tVanticEndpointManager* endpoint = getEndpoint();
    if (primitive == nullptr || endpoint == nullptr || coordinator_ == nullptr)
      return status.raise(nERTRC100::kStatusMissingObject);
    primitive->setChannelIndex(endpoint->endpointIndex());
    primitive->setEndObserver(endObserver_.get(), status);
    nDMACO100::iCompletionSink* sink =
        status.isNotFatal() ? coordinator_->getCompletionSink(status) : nullptr;
    if (status.isNotFatal()) {
      endpoint_.attachTo(sink, status);
      if constexpr (Traits::kInput) {
        if (sink != nullptr) sink->setSampleSource(emptySource_.get(), status);
      }
      if (status.isNotFatal()) endObserver_->setCompletionSink(sink);
    }
    const u32 bytesPerSample = primitive->fifo() != nullptr ? primitive->fifo()->bytesPerSample() : 0;
    if (status.isNotFatal() && bytesPerSample != 1 && bytesPerSample != 4)
      status.raise(nERTRC100::kStatusInvalidRequest);
    if (status.isFatal()) return;
    endpoint_.setTransfer(Traits::kDirection, kSamplesPerTransfer * bytesPerSample, status);
    primitive->link(status);
  }
  if constexpr (!Traits::kInput) {
    if (status.isFatal()) {
      tStatus2 scratch;
      unlinkResource(scratch);
    }
  }
}

template <class Traits>
void tVanticZarvoCDIOBulkTransferSupervisor<Traits>::forgetEndpoint(tStatus2& status) {
  if (endObserver_ != nullptr && status.isNotFatal()) endObserver_->setCompletionSink(nullptr);
  nDMACO100::iCompletionSink* sink =
      coordinator_ != nullptr ? coordinator_->getCompletionSink(status) : nullptr;
  if constexpr (Traits::kInput) {
    if (sink != nullptr) sink->setSampleSource(nullptr, status);
  }
  endpoint_.detachFrom(sink, status);
  tPrimitive* primitive = getPrimitive();
  if (primitive == nullptr) return;
  if (status.isNotFatal()) primitive->setEndObserver(nullptr, status);
  primitive->setChannelIndex(kNoEndpointIndex);
}

template <class Traits>
void tVanticZarvoCDIOBulkTransferSupervisor<Traits>::unlinkResource(tStatus2& status) {
  if (status.isFatal()) return;
  if (tPrimitive* primitive = getPrimitive()) primitive->unlink(status);
  tSupervisorEventGuard guard(&this->getTracker(), nRSLAY100::kEventUnlinkResource, status);
  forgetEndpoint(status);
}

template <class Traits>
void tVanticZarvoCDIOBulkTransferSupervisor<Traits>::releaseResource(tStatus2& status) {
  if (status.isFatal()) return;
  this->held_ = nullptr;
  tBase::releaseResource(status);
}

template <class Traits>
void tVanticZarvoCDIOBulkTransferSupervisor<Traits>::unlink(tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&this->getTracker(), nRSLAY100::kEventUnlink, status);
  coordinator_ = nullptr;
}

template <class Traits>
void tVanticZarvoCDIOBulkTransferSupervisor<Traits>::control(u32 code, nRSLAY100::iControlParameterBlock*,
                                                             nRSLAY100::iControlParameterBlock*,
                                                             tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&this->getTracker(), controlEventOf(code), status);
  tPrimitive* primitive = getPrimitive();
  if (primitive == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  const auto endpoint = [&] {
    tAutoController<tVanticEndpointManager> apply(code, getEndpoint(), &this->getTracker(), status);
  };
  switch (code) {
    case nRSLAY100::kCommit:
      primitive->commit(status);
      endpoint();
      break;
    case nRSLAY100::kArm:
      if (status.isNotFatal()) primitive->arm(status);
      if (status.isNotFatal()) endpoint();
      break;
    case nRSLAY100::kStart:
      if (status.isNotFatal()) primitive->start(status);
      break;
    case nRSLAY100::kStop:
      primitive->stop(status);
      break;
    case nRSLAY100::kDisarm:
      primitive->disarm(status);
      endpoint();
      break;
    case nRSLAY100::kUncommit:
      primitive->uncommit(status);
      endpoint();
      break;
    default:
      if (status.isNotFatal() && this->getTracker().isControlCodeFlagged(code, status) == 0)
        status.raise(nERTRC100::kStatusUnsupported);
  }
}

template class tVanticZarvoCDIOBulkTransferSupervisor<tVanticCDIBulkTraits>;
template class tVanticZarvoCDIOBulkTransferSupervisor<tVanticCDOBulkTraits>;

}  // namespace nACQRT100
