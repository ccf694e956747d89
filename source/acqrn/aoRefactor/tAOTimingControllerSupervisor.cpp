/*
 * Keeps a timing controller in step with its settings and answers two runtime requests on it. The
 * timing record is written through configure, both when settings are applied and when a
 * reservation is prepared, so settings that arrive before the controller exists still reach it.
 * Life-cycle codes go to the base class, except a commit that the settings refuse.
 */
#include "source/acqrn/aoRefactor/tAOTimingControllerSupervisor.h"

#include "source/acqrn/ao/tAOSupervisor.h"

namespace nACQRT100 {

tAOTimingControllerSupervisor::tAOTimingControllerSupervisor() {
  setUp({1, 1, 1, 1, 1, 1}, &reserver_, nullptr, tUndoScope::kPrimitiveCallOnly);
}

void tAOTimingControllerSupervisor::prepare(tStatus2& status) {
  if (status.isFatal()) return;
  // The reserver learns here which facade and identifier to use, so this has to run before a
  // reservation.
  reserver_.setRuntimeFacade(getRuntimeFacade());
  reserver_.setIdentifier(&getSettings().identifier);
}

void tAOTimingControllerSupervisor::configure(tStatus2& status) {
  nACQPM::iOutputTimingControllerPrimitive* timing = reserver_.getPrimitive();
  if (status.isFatal() || timing == nullptr) return;
  // A channel list that failed to allocate may be incomplete, so it is refused before it reaches
  // the controller.
  if (getSettings().timing.channels.allocationFailed())
    return status.raise(nERTRC100::kStatusAllocationFailed);
  timing->setConfig(getSettings().timing, status);
}

void tAOTimingControllerSupervisor::control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
                                            nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) {
  if (status.isFatal()) return;
  if (code == nRSLAY100::kCommit && getSettings().commitRefused != 0) {
    // This path returns before the base class is reached, so it opens its own control event.
    tSupervisorEventGuard guard(&getTracker(), controlEventOf(code), status);
    return status.raise(nERTRC100::kStatusOutputCommitRefused);
  }
  tLifeCycleSupervisor::control(code, inBlock, outBlock, status);
}

void tAOTimingControllerSupervisor::controlParameter(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
                                                     nRSLAY100::iControlParameterBlock* outBlock,
                                                     tStatus2& status) {
  nACQPM::iOutputTimingControllerPrimitive* timing = reserver_.getPrimitive();
  const bool accessible = getSettings().runtimeAccessDisabled == 0;
  if (code == kSetUpdateInterval) {
    if (inBlock == nullptr || outBlock == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
    // Outside the running state the request still succeeds: the answer is 0 and the input block is
    // not read.
    if (!accessible || getState() != nRSLAY100::kStateRunning) {
      nAOSupervisor::writeU32(outBlock, 0, status);
      return;
    }
    u32 interval = 0;
    if (!nAOSupervisor::readU32(inBlock, interval, status)) return;
    timing->setUpdateInterval(interval, status);
    if (status.isNotFatal()) nAOSupervisor::writeU32(outBlock, 1, status);
    return;
  }
  if (code == kGetUpdateCount) {
    if (outBlock == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
    // The reading has its own status because its code is part of the answer. It is merged after
    // the writes, so a failed reading does not keep the count and the code from being written.
    tStatus2 reading;
    const u64 count = accessible ? timing->getUpdateCount(reading) : 0;
    // The code is written as its 32 bits: -50004 goes out as 4294917292.
    if (nAOSupervisor::writeU64(outBlock, count, status))
      nAOSupervisor::writeU32(outBlock, static_cast<u32>(reading.getCode()), status);
    status.merge(reading);
    return;
  }
  tLifeCycleSupervisor::controlParameter(code, inBlock, outBlock, status);
}

}  // namespace nACQRT100
