/*
 * Takes a frequency output from deployed settings through reservation, commit, start and stop back
 * to release. initialize has to come first, because it finds the event stream that the done
 * notifier and the event registrations use. Settings wait in settings_ until a primitive is held,
 * and then go to it on reservation or on a later deploy.
 */
#include "source/acqrn/zarvo/tZarvoFREQOUTSupervisor.h"

#include "platform/ertrc/newObject.h"
#include "platform/ertrc/statusCodes.h"
#include "platform/rslay/supervisorCodes.h"
#include "source/acqrn/ao/tAOSupervisor.h"

namespace nACQRT100 {

using nERTRC100::kStatusMissingObject;
using nERTRC100::kStatusUnsupported;
using tWritable = nRSLAY110::iSoftwareActionStreamWritable;

void tZarvoFREQOUTSupervisor::initialize(const nRSLAY100::tPrimitiveSettings* settings,
                                         nRSLAY100::iRuntimeFacade* runtimeFacade, tStatus2& status) {
  if (status.isFatal()) return;
  prepare(runtimeFacade);
  softwareAction_ = nAOSupervisor::findSoftwareActions(runtimeFacade, status);
  if (softwareAction_ == nullptr) return;
  deploy(settings, status);
  moveIfGood(kInitialized, status);
}

void tZarvoFREQOUTSupervisor::deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) {
  if (status.isFatal()) return;
  const tZarvoFREQOUTPrimitiveSettings* typed = typedSettings(settings, status);
  if (typed == nullptr) return;
  identifier_ = typed->identifier;
  // The caller may pass the stored settings themselves, which need no copy.
  if (typed != &settings_) settings_ = *typed;
  if (getPrimitive() != nullptr) handOverSettings(status);
}

// Needs a held primitive; both callers make sure of that.
void tZarvoFREQOUTSupervisor::handOverSettings(tStatus2& status) {
  nACQPM::iFreqOutPrimitive* primitive = getPrimitive();
  primitive->setOption(settings_.freqOutOption, status);
  primitive->setDivisor(settings_.freqOutDivisor, status);
}

bool tZarvoFREQOUTSupervisor::followsEvents(const nACQPM::iFreqOutPrimitive& primitive) {
  const nACQPM::tDeviceSyncContext* record = primitive.getDeviceRecord();
  // A primitive without a device record counts as having the flag clear, so its events are
  // registered.
  return record == nullptr || record->eventFlag == 0;
}

void tZarvoFREQOUTSupervisor::prepareReserved(tStatus2& status) {
  // Made at the first reservation and kept across releases, so later reservations reuse it.
  if (doneNotifier_ == nullptr) {
    doneNotifier_ = nERTRC100::makeOwned<tDoneObserver>(status, softwareAction_);
    if (doneNotifier_ == nullptr) return;
  }
  if (followsEvents(*getPrimitive()) && softwareAction_ != nullptr) {
    softwareAction_->registerEvent(nRSLAY110::kEventKindDone, status);
    softwareAction_->registerEvent(nRSLAY110::kEventKindError, status);
  }
  if (status.isNotFatal()) handOverSettings(status);
}

void tZarvoFREQOUTSupervisor::releaseResource(tStatus2& status) {
  const nACQPM::iFreqOutPrimitive* primitive = getPrimitive();
  if (primitive != nullptr) {
    // Read before the release, after which the primitive is back in the pool and must not be
    // asked.
    const bool events = followsEvents(*primitive);
    tStatus2 scratch;
    reserver_.release(scratch);
    status.merge(scratch);
    if (events && softwareAction_ != nullptr) {
      // Cleared so that a failed release neither hinders the unregistering nor is merged twice.
      scratch.clear();
      softwareAction_->unregisterEvent(nRSLAY110::kEventKindDone, scratch);
      softwareAction_->unregisterEvent(nRSLAY110::kEventKindError, scratch);
      status.merge(scratch);
    }
  }
  state_ = kLinked;
}

void tZarvoFREQOUTSupervisor::control(u32 code, nRSLAY100::iControlParameterBlock*,
                                      nRSLAY100::iControlParameterBlock*, tStatus2& status) {
  if (status.isFatal()) return;
  nACQPM::iFreqOutPrimitive* primitive = getPrimitive();
  if (primitive == nullptr) return status.raise(kStatusMissingObject);
  tStatus2 scratch;
  switch (code) {
    case nRSLAY100::kCommit:
      primitive->commit(status);
      moveIfGood(kCommitted, status);
      break;
    case nRSLAY100::kStart:
      primitive->start(status);
      moveIfGood(kRunning, status);
      break;
    case nRSLAY100::kStop:
      if (doneNotifier_ == nullptr) return status.raise(kStatusMissingObject);
      doneNotifier_->notifyDone();
      primitive->stop(scratch);
      status.merge(scratch);
      // Follows the merge, so a failed stop leaves the state unchanged.
      moveIfGood(kCommitted, status);
      break;
    case nRSLAY100::kUncommit:
      primitive->uncommit(scratch);
      // Comes before the merge, unlike in the stop case: the state goes back even when the
      // uncommit fails, and the error still reaches the caller.
      moveIfGood(kResourcesLinked, status);
      status.merge(scratch);
      break;
    default:
      status.raise(kStatusUnsupported);
      break;
  }
}

void tZarvoFREQOUTSupervisor::commitCancel(tStatus2& status) { stopAndUncommit(status); }

}  // namespace nACQRT100
