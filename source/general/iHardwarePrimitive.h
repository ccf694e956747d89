#pragma once
// What a general primitive supervisor requires of the primitive that a hardware-primitive resource
// holds. The primitives come with the resources that whoever fills the resource pool registers.
#include "platform/rslay/iPrimitiveSupervisor.h"
#include "source/general/tGeneralPrimitiveSettings.h"

namespace nGENPX4ACQRT100 {

class iHardwarePrimitive
    : public nOBMOD100::tClassHead<iHardwarePrimitive, "nGENPX4ACQRT100::iHardwarePrimitive"> {
 public:
  // Applies these settings.
  virtual void deploy(const tGeneralPrimitiveSettings& settings, tStatus2& status) = 0;
  // An object for the caller of control code 258, or null; it stays the primitive's.
  virtual const nOBMOD100::iExternalizable* getRuntimeData(tStatus2& status) = 0;
  // Carries out a control code of the primitive's own.
  virtual void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
                       nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) = 0;
  // Abandons what was committed.
  virtual void commitCancel(tStatus2& status) = 0;
};

}  // namespace nGENPX4ACQRT100
