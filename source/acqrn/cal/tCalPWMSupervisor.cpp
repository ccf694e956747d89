/*
 * Passes single values from a control block to the calibration PWM primitive held by the reserver.
 * Both initialize and deploy check the class of the settings before storing them, but only
 * initialize takes the identifier and moves the state on.
 */
#include "source/acqrn/cal/tCalPWMSupervisor.h"

#include "platform/ertrc/statusCodes.h"
#include "source/toolbox/tParameterBlockValidateHelper.h"

namespace nACQRT100 {

void tCalPWMSupervisor::initialize(const nRSLAY100::tPrimitiveSettings* settings,
                                   nRSLAY100::iRuntimeFacade* runtimeFacade, tStatus2& status) {
  if (status.isFatal()) return;
  prepare(runtimeFacade);
  const tCalPWMSettings* typed = typedSettings(settings, status);
  if (typed == nullptr) return;
  identifier_ = typed->identifier;
  // The caller may pass this object's own stored settings, in which case there is nothing to copy.
  if (typed != &settings_) settings_ = *typed;
  state_ = kInitialized;
}

void tCalPWMSupervisor::deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) {
  if (status.isFatal()) return;
  const tCalPWMSettings* typed = typedSettings(settings, status);
  if (typed != nullptr && typed != &settings_) settings_ = *typed;
}

void tCalPWMSupervisor::control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
                                nRSLAY100::iControlParameterBlock*, tStatus2& status) {
  if (status.isFatal()) return;
  if (code != kCalPWMControlSetValue) return status.raise(nERTRC100::kStatusUnsupported);
  nACQPM::iCalPWMPrimitive* primitive = reserver_.getPrimitive();
  if (inBlock == nullptr || primitive == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  tBlockItems input(*inBlock);
  const u32 value = input.readU32();
  // Brings a failed read into status, so that a block too short for the value never reaches the
  // primitive.
  input.merge(status);
  if (status.isNotFatal()) primitive->setValue(value, status);
}

}  // namespace nACQRT100
