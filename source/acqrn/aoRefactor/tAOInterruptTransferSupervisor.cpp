/*
 * Makes an interrupt-driven output primitive, gives it its transfer sizes, and connects it to a
 * timing controller and a sample buffer. The keys come from the settings, the primitive from the
 * reserver, and setPrimitive passes that one pointer to both linkers. The buffer linker works in
 * two stages: link finds the supervisor by key, and linkResource later fetches the buffer from it
 * and hands it to the primitive. Undoing goes the other way, with unlinkResource needing the
 * primitive still set, so it has to run before releaseResource.
 */
#include "source/acqrn/aoRefactor/tAOInterruptTransferSupervisor.h"

namespace nACQRT100 {

void tAOOutputBufferLinker::link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) {
  if (status.isFatal()) return;
  // A key that finds nothing and a supervisor of another class both end as null here, and so give
  // the same error.
  supervisor_ = nOBMOD100::cast<nSTRMA100::iBufferReadablePrimitiveSupervisor<u8>>(map.find(key_));
  if (supervisor_ == nullptr) status.raise(nERTRC100::kStatusWrongClass);
}

void tAOOutputBufferLinker::linkResource(tStatus2& status) {
  if (status.isFatal()) return;
  if (primitive_ == nullptr || supervisor_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  // The readable side is optional. A supervisor that does not offer it yields null, which is
  // passed on to the primitive, while a missing primitive or buffer supervisor is an error.
  auto* readableSupervisor = nOBMOD100::cast<nSTRMA100::iReadablePrimitiveSupervisor<u8>>(supervisor_);
  nSTRMA100::iReadable<u8>* readable =
      readableSupervisor != nullptr ? readableSupervisor->getReadable(status) : nullptr;
  primitive_->setOutputBuffer(supervisor_->getBufferReadable(status), readable, status);
}

void tAOOutputBufferLinker::unlinkResource(tStatus2& status) {
  if (status.isFatal()) return;
  if (primitive_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  // The call starts from a fresh status, whatever warning the caller's may carry, and its result
  // is merged afterwards.
  tStatus2 scratch;
  primitive_->setOutputBuffer(nullptr, nullptr, scratch);
  status.merge(scratch);
}

void tAOOutputBufferLinker::unlink(tStatus2& status) {
  if (status.isNotFatal()) supervisor_ = nullptr;
}

tAOInterruptTransferSupervisor::tAOInterruptTransferSupervisor() {
  setUp({1, 1, 1, 1, 1, 1}, &reserver_, &linkers_, tUndoScope::kPrimitiveCallOnly);
  tStatus2 status;
  // Both linkers always take part, so they are added once here and link needs no override. The
  // local status is not passed on; prepare asks linkers_ about its allocation instead.
  linkers_.addLinker(&timingLinker_, status);
  linkers_.addLinker(&bufferLinker_, status);
}

void tAOInterruptTransferSupervisor::configurePrimitive(tStatus2& status) {
  nACQPM::tAOInterruptTransferPrimitive* primitive = reserver_.getPrimitive();
  if (primitive == nullptr) return;
  const tAOInterruptTransferSettings& s = getSettings();
  // The values are matched by position, so their order has to follow the fields of the primitive's
  // configuration.
  primitive->configure({s.totalSamples, s.samplesPerPass, s.alternateSamplesPerPass, s.maxSamplesPerInterrupt,
                        s.continuous, s.word6, s.firstFillSamples, s.alternateEnabled},
                       status);
}

void tAOInterruptTransferSupervisor::applySettings(tStatus2& status) {
  configurePrimitive(status);
  if (status.isFatal()) return;
  timingLinker_.setLinkIndex(getSettings().timingControllerSupervisorKey);
  bufferLinker_.setKey(getSettings().outputBufferSupervisorKey);
  if (!reserver_.setClassName(getSettings().factoryClassName))
    status.raise(nERTRC100::kStatusAllocationFailed);
}

void tAOInterruptTransferSupervisor::setPrimitive(nACQPM::tAOInterruptTransferPrimitive* primitive) {
  timingLinker_.setTarget(primitive);
  bufferLinker_.setPrimitive(primitive);
}

void tAOInterruptTransferSupervisor::reserveResource(tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventReserveResource, status);
  reserver_.reserve(status);
  configurePrimitive(status);
  if (status.isNotFatal()) return setPrimitive(reserver_.getPrimitive());
  // Neither linker has been given the new primitive at this point, so releasing it is the whole
  // undo.
  tStatus2 scratch;
  reserver_.release(scratch);
}

void tAOInterruptTransferSupervisor::releaseResource(tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventReleaseResource, status);
  setPrimitive(nullptr);
  reserver_.release(status);
}

void tAOInterruptTransferSupervisor::control(u32 code, nRSLAY100::iControlParameterBlock* /*inBlock*/,
                                             nRSLAY100::iControlParameterBlock* /*outBlock*/,
                                             tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), controlEventOf(code), status);
  // Declared after the guard, apply is destroyed before it, so whatever its destructor still does
  // falls inside the control event.
  tAutoController<nACQPM::tAOInterruptTransferPrimitive> apply(code, reserver_.getPrimitive(), &getTracker(),
                                                               status);
}

}  // namespace nACQRT100
