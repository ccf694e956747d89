#pragma once
// The analog trigger of a USB board of the second family, programmed through the firmware's trigger
// object. Parameter 0 is the coupling, 1 the mode, 2 and 3 the two levels; 4 and 5 are kept only.
// The firmware trigger is reset at construction (unless simulated), at uncommit, and when a
// programmed primitive is cancelled or destroyed.
#include "source/acqpm/ai/tAnalogTriggerPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticPrimitiveFrame.h"
#include "source/records/tOrvikBoardDescription.h"

namespace nACQPM {

class tVanticZarvoAnalogTriggerPrimitive final
    : public nOBMOD100::tClassHead<tVanticZarvoAnalogTriggerPrimitive,
                                   "nACQPM::tVanticZarvoAnalogTriggerPrimitive", tAnalogTriggerPrimitive> {
 public:
  tVanticZarvoAnalogTriggerPrimitive(const tVanticPrimitiveContext& context,
                                     const nACQRT100::tAnalogTriggerDescription* description, u32 simulated,
                                     tStatus2& status);
  ~tVanticZarvoAnalogTriggerPrimitive() override;

  // Programs the trigger; a failure resets it, and the caller hears the program's error.
  void commit(tStatus2& status) override;
  void uncommit(tStatus2& status) override;
  // Arms the trigger; modes 3 and 4 arm with the option set.
  void start(tStatus2& status) override;
  void stopIfCommitted() override;

  static u8 couplingCode(u32 parameter0);
  static u8 modeCode(u32 parameter1);

 private:
  tVanticCallFrame frame_;
  const nACQRT100::tAnalogTriggerDescription* description_;
};

}  // namespace nACQPM
