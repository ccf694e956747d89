#pragma once
// Lets the calibration procedure drive a board's calibration PWM: one setting per control 256. It
// accepts no life-cycle code. The reservation uses the identifier given at initialize; a later deploy
// does not change it.
#include "source/acqpm/iCalPWMPrimitive.h"
#include "source/acqrn/cal/tCalPWMSettings.h"
#include "source/acqrn/zarvo/orvik/tOrvikLeafPools.h"
#include "source/toolbox/tCountingSupervisor.h"

namespace nACQRT100 {

inline constexpr u32 kCalPWMControlSetValue = 256;

class tCalPWMSupervisor final
    : public nOBMOD100::tClassHead<
          tCalPWMSupervisor, "nACQRT100::tCalPWMSupervisor",
          tCountingPrimitiveSupervisor<tCalPWMSettings, tCountedLeafPool<nOBMOD100::tObject>,
                                       nACQPM::iCalPWMPrimitive>> {
 public:
  // Settings of another class: -89000, and nothing is kept.
  void initialize(const nRSLAY100::tPrimitiveSettings* settings, nRSLAY100::iRuntimeFacade* runtimeFacade,
                  tStatus2& status) override;
  void deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) override;
  // 256 reads one 32-bit setting from the input block and hands it to the primitive (no block or no
  // primitive: -50004; a block without the value: -50150); every other code -50256.
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
};

}  // namespace nACQRT100
