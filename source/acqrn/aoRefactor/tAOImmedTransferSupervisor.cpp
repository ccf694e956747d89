/*
 * Takes an immediate analog-output write from its settings to a primitive linked with its peers,
 * and signals done on stop. Applying the settings stores the link keys and the class name,
 * reserving makes and configures the primitive and sets it as the linkers' target, and linking
 * picks the linkers afresh by strobe mode. Reserver and linkers point at one primitive, so the
 * targets are cleared before it is released. The done event needs the software actions found in
 * prepare, so prepare has to come before reserving.
 */
#include "source/acqrn/aoRefactor/tAOImmedTransferSupervisor.h"

#include "source/acqrn/ao/tAOSupervisor.h"

namespace nACQRT100 {

tAOImmedTransferSupervisor::tAOImmedTransferSupervisor() {
  setUp({.stop = 1}, &reserver_, &linkers_, tUndoScope::kPrimitiveCallOnly);
}

void tAOImmedTransferSupervisor::prepare(tStatus2& status) {
  linkers_.checkAllocation(status);
  if (status.isNotFatal() && reserver_.allocationFailed()) status.raise(nERTRC100::kStatusAllocationFailed);
  softwareActions_ = nAOSupervisor::findSoftwareActions(getRuntimeFacade(), status);
}

// Runs when settings are applied and again after reserving. Without a primitive it returns with
// nothing done, and the call made while reserving delivers the settings.
void tAOImmedTransferSupervisor::configurePrimitive(tStatus2& status) {
  nACQPM::iAOImmedTransferPrimitive* primitive = reserver_.getPrimitive();
  if (primitive == nullptr) return;
  const tAOImmedTransferSettings& settings = getSettings();
  primitive->configure({settings.sampleStride, settings.strobeAfterEachSample, settings.strobeSuppressed},
                       status);
}

void tAOImmedTransferSupervisor::applySettings(tStatus2& status) {
  configurePrimitive(status);
  if (status.isFatal()) return;
  dacLinker_.setLinkIndex(getSettings().dacSupervisorKey);
  timingLinker_.setLinkIndex(getSettings().timingControllerSupervisorKey);
  if (!reserver_.setClassName(getSettings().factoryClassName))
    status.raise(nERTRC100::kStatusAllocationFailed);
}

void tAOImmedTransferSupervisor::link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) {
  if (status.isFatal()) return;
  // The linker list is built under a status of its own, merged once the guard is open, so a
  // failure here falls inside the link event.
  tStatus2 membership;
  // Clearing first keeps a repeated link from adding a linker twice. It also drops the timing
  // linker when changed settings end strobe mode: strobeAfterEachSample 1 with strobeSuppressed 1
  // leaves the DAC linker alone.
  linkers_.clearLinkers(membership);
  linkers_.addLinker(&dacLinker_, membership);
  if (strobeMode()) linkers_.addLinker(&timingLinker_, membership);
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventLink, status);
  status.merge(membership);
  linkers_.link(map, status);
}

void tAOImmedTransferSupervisor::setTargets(nACQPM::iAOImmedTransferPrimitive* primitive) {
  dacLinker_.setTarget(primitive);
  timingLinker_.setTarget(strobeMode() ? primitive : nullptr);
}

void tAOImmedTransferSupervisor::setDoneEvent(bool on, tStatus2& status) {
  if (getSettings().doneEventInhibit != 0) return;
  if (softwareActions_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  if (on) return softwareActions_->registerEvent(nRSLAY110::kEventKindDone, status);
  softwareActions_->unregisterEvent(nRSLAY110::kEventKindDone, status);
}

void tAOImmedTransferSupervisor::reserveResource(tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventReserveResource, status);
  setDoneEvent(true, status);
  reserver_.reserve(status);
  configurePrimitive(status);
  if (status.isNotFatal()) return setTargets(reserver_.getPrimitive());
  // The undo runs on separate statuses because status already holds the failure, which has to
  // reach the caller unchanged.
  tStatus2 scratch;
  reserver_.release(scratch);
  tStatus2 dropped;
  setDoneEvent(false, dropped);
}

void tAOImmedTransferSupervisor::releaseResource(tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventReleaseResource, status);
  setTargets(nullptr);
  reserver_.release(status);
  setDoneEvent(false, status);
}

void tAOImmedTransferSupervisor::control(u32 code, nRSLAY100::iControlParameterBlock* /*inBlock*/,
                                         nRSLAY100::iControlParameterBlock* /*outBlock*/, tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), controlEventOf(code), status);
  if (code != nRSLAY100::kStop) {
    if (getTracker().isControlCodeFlagged(code, status) == 0) status.raise(nERTRC100::kStatusUnsupported);
    return;
  }
  // With the done event inhibited none was registered, so stop succeeds without a write and does
  // not need softwareActions_.
  if (getSettings().doneEventInhibit != 0) return;
  if (softwareActions_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  softwareActions_->write(nRSLAY110::tSoftwareActionForIsDoneEvent(status), status);
}

}  // namespace nACQRT100
