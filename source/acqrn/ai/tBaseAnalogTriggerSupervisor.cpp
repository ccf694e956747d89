/*
 * Brings the trigger parameters into the primitive and takes it through commit, start and
 * uncommit. Settings deployed while a primitive is held are written at once; otherwise they wait
 * in settings_ until prepareReserved writes them. state_ tells commitCancel whether there is a
 * commit to undo.
 */
#include "source/acqrn/ai/tBaseAnalogTriggerSupervisor.h"

#include "platform/ertrc/statusCodes.h"
#include "platform/rslay/supervisorCodes.h"

namespace nACQRT100 {

void tBaseAnalogTriggerSupervisor::initialize(const nRSLAY100::tPrimitiveSettings* settings,
                                              nRSLAY100::iRuntimeFacade* runtimeFacade, tStatus2& status) {
  if (status.isFatal()) return;
  prepare(runtimeFacade);
  deploy(settings, status);
  moveIfGood(kInitialized, status);
}

void tBaseAnalogTriggerSupervisor::deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) {
  if (status.isFatal()) return;
  const tAnalogTriggerSettings* typed = typedSettings(settings, status);
  if (typed == nullptr) return;
  identifier_ = typed->identifier;
  // The caller may pass settings_ itself, which needs no copy.
  if (typed != &settings_) settings_ = *typed;
  if (reserver_.getPrimitive() != nullptr) applySettings(status);
}

void tBaseAnalogTriggerSupervisor::applySettings(tStatus2& status) {
  // The position here is the index given to the primitive, so triggerParameter3 goes out as index
  // 2. Keep the order, and at least kParameterCount entries.
  const u32 parameters[] = {
      static_cast<u32>(settings_.triggerParameter1),
      static_cast<u32>(settings_.triggerParameter2),
      settings_.triggerParameter3,
      settings_.triggerParameter4,
      static_cast<u32>(settings_.triggerParameter5),
      settings_.triggerParameter6,
  };
  nACQPM::tAnalogTriggerPrimitive* primitive = reserver_.getPrimitive();
  for (u32 i = 0; i < nACQPM::tAnalogTriggerPrimitive::kParameterCount && status.isNotFatal(); ++i) {
    primitive->setParameter(i, parameters[i]);
    primitive->parametersChanged();
  }
}

void tBaseAnalogTriggerSupervisor::control(u32 code, nRSLAY100::iControlParameterBlock*,
                                           nRSLAY100::iControlParameterBlock*, tStatus2& status) {
  if (status.isFatal()) return;
  nACQPM::tAnalogTriggerPrimitive* primitive = reserver_.getPrimitive();
  if (primitive == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  switch (code) {
    case nRSLAY100::kCommit:
      primitive->commit(status);
      return moveIfGood(kCommitted, status);
    case nRSLAY100::kUncommit:
      primitive->uncommit(status);
      // The state falls back even when uncommit reports an error, so a later commitCancel does
      // nothing.
      state_ = kResourcesLinked;
      return;
    case nRSLAY100::kArm:
      // Starting leaves state_ alone, so an armed trigger still counts as committed for
      // commitCancel.
      return primitive->start(status);
    default:
      return status.raise(nERTRC100::kStatusUnsupported);
  }
}

// Ignores the incoming status, so a cancel also works after an error. A repeated call returns at
// the first test.
void tBaseAnalogTriggerSupervisor::commitCancel(tStatus2&) {
  if (state_ <= kResourcesLinked) return;
  if (nACQPM::tAnalogTriggerPrimitive* primitive = reserver_.getPrimitive()) primitive->stopIfCommitted();
  state_ = kResourcesLinked;
}

}  // namespace nACQRT100
