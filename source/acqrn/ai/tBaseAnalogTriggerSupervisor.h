#pragma once
// Supervises a board's analog trigger: reserves the primitive, writes the six trigger parameters of
// its settings into it, and commits, arms and uncommits it. It accepts no other life-cycle code.
#include "source/acqpm/ai/tAnalogTriggerPrimitive.h"
#include "source/acqrn/ai/tAnalogTriggerSettings.h"
#include "source/acqrn/zarvo/orvik/tOrvikLeafPools.h"
#include "source/toolbox/tCountingSupervisor.h"

namespace nACQRT100 {

class tBaseAnalogTriggerSupervisor
    : public nOBMOD100::tClassHead<
          tBaseAnalogTriggerSupervisor, "nACQRT100::tBaseAnalogTriggerSupervisor",
          tCountingPrimitiveSupervisor<tAnalogTriggerSettings, tExclusiveLeafPool<nOBMOD100::tObject>,
                                       nACQPM::tAnalogTriggerPrimitive>> {
 public:
  void initialize(const nRSLAY100::tPrimitiveSettings* settings, nRSLAY100::iRuntimeFacade* runtimeFacade,
                  tStatus2& status) override;
  // Settings of another class: -89000. A held primitive gets the parameters at once.
  void deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) override;
  // Commit (1), uncommit (4) and arm (4100); every other code -50256. Without a primitive: -50004.
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
  // A committed trigger is uncommitted.
  void commitCancel(tStatus2& status) override;

  // Writes the parameters into the primitive, each followed by its notification.
  void prepareReserved(tStatus2& status) override { applySettings(status); }

 private:
  void applySettings(tStatus2& status);
};

}  // namespace nACQRT100
