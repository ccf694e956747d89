/*
 * Blocks a caller until the next output sample clock, through a primitive that this supervisor
 * creates itself. Two paths lead to the private wait: the control codes, and
 * waitForNextSampleClock, which brackets it with a begin and an end call on the runtime facade.
 * The wait needs a timing controller in the primitive, so reserving and then linking have to come
 * first.
 */
#include "source/acqrn/aoRefactor/tAOWaitForNextSampleClockSupervisor.h"

#include "source/acqrn/ao/tAOSupervisor.h"

namespace nACQRT100 {

tAOWaitForNextSampleClockSupervisor::tAOWaitForNextSampleClockSupervisor() {
  setUp({.commit = 1, .arm = 1, .uncommit = 1}, &reserver_, &linker_, tUndoScope::kPrimitiveCallOnly);
}

// Writes straight into the primitive's fields, so newly applied settings reach a reserved
// primitive at once. Before reserving there is nothing to write, and reserveResource calls this
// again.
void tAOWaitForNextSampleClockSupervisor::writeParameters() {
  nACQPM::tAOWaitForNextSampleClockPrimitive* primitive = reserver_.getPrimitive();
  if (primitive == nullptr) return;
  primitive->warmupSampleCount = getSettings().warmupSampleCount;
  primitive->lateIsWarning = getSettings().lateIsWarning;
  primitive->pollingWait = static_cast<u32>(getSettings().pollingWait);
}

void tAOWaitForNextSampleClockSupervisor::applySettings(tStatus2& status) {
  if (status.isFatal()) return;
  writeParameters();
  linker_.setLinkIndex(getSettings().timingControllerSupervisorKey);
}

void tAOWaitForNextSampleClockSupervisor::reserveResource(tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventReserveResource, status);
  reserver_.reserve(status);
  if (status.isFatal()) {
    tStatus2 scratch;
    reserver_.release(scratch);
    return;
  }
  writeParameters();
  linker_.setTarget(reserver_.getPrimitive());
}

void tAOWaitForNextSampleClockSupervisor::releaseResource(tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventReleaseResource, status);
  // The linker lets go of the primitive first, so it is not left pointing at a released one.
  linker_.setTarget(nullptr);
  reserver_.release(status);
}

// The status is ignored, so an earlier error does not hold back the cancel. Without a primitive it
// does nothing.
void tAOWaitForNextSampleClockSupervisor::requestCancel(tStatus2& /*status*/) {
  if (reserver_.getPrimitive() != nullptr) reserver_.getPrimitive()->cancel();
}

void tAOWaitForNextSampleClockSupervisor::wait(tStatus2& status) {
  nACQPM::tAOWaitForNextSampleClockPrimitive* primitive = reserver_.getPrimitive();
  if (status.isFatal() || primitive == nullptr) return;
  if (primitive->timingController == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  primitive->wait(status);
  // A cancel is reported to callers as kStatusWaitAborted; other results pass through unchanged.
  if (status.getCode() != nERTRC100::kStatusWaitCancelled) return;
  status.clear();
  status.raise(nERTRC100::kStatusWaitAborted);
}

void tAOWaitForNextSampleClockSupervisor::controlParameter(u32 code,
                                                           nRSLAY100::iControlParameterBlock* inBlock,
                                                           nRSLAY100::iControlParameterBlock* outBlock,
                                                           tStatus2& status) {
  if (code != kWait && code != kWaitWithTimeout)
    return tLifeCycleSupervisor::controlParameter(code, inBlock, outBlock, status);
  // The time-out is set even when the settings disable waiting. If it cannot be read, no wait
  // starts; if the primitive refuses it with a fatal status, wait returns at once.
  if (code == kWaitWithTimeout) {
    u32 timeout = 0;
    if (!nAOSupervisor::readU32(inBlock, timeout, status)) return;
    reserver_.getPrimitive()->setTimeout(timeout, status);
  }
  if (getSettings().waitDisabled == 0) wait(status);
}

void tAOWaitForNextSampleClockSupervisor::waitForNextSampleClock(tStatus2& status) {
  if (status.isFatal() || getRuntimeFacade() == nullptr) return;
  // A zero answer means no wait was begun, so the end call is skipped as well.
  if (getRuntimeFacade()->beginSampleClockWait(status) == 0) return;
  if (getSettings().waitDisabled == 0) wait(status);
  // The end call runs after a failed wait too, on a fresh status, so that a begun wait is closed
  // and the error of the wait is kept.
  tStatus2 scratch;
  getRuntimeFacade()->endSampleClockWait(scratch);
  status.merge(scratch);
}

}  // namespace nACQRT100
