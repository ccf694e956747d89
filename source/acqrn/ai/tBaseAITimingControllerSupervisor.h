#pragma once
// Supervises the analog-input timing controller: configures it with the timing record of its
// settings and hands it the action of a scheduler-action supervisor when the settings name one. The
// subsystem supervisor drives the timing controller, so every life-cycle code is refused here.
#include "source/acqrn/ai/tAISupervisor.h"
#include "source/acqrn/ai/tAITimingControllerSettings.h"
#include "source/acqrn/ai/tSchedulerActionLinker.h"

namespace nACQRT100 {

class tBaseAITimingControllerSupervisor
    : public nOBMOD100::tClassHead<
          tBaseAITimingControllerSupervisor, "nACQRT100::tBaseAITimingControllerSupervisor",
          tAISupervisor<tAITimingControllerSettings, nACQPM::tBaseAITimingControllerPrimitive>> {
 public:
  tBaseAITimingControllerSupervisor();

  void releaseResource(tStatus2& status) override;

 protected:
  void applySettings(tStatus2& status) override;
  void prepareReserved(tStatus2& status) override;

 private:
  void configurePrimitive(tStatus2& status);

  tSchedulerActionLinker linker_;
};

}  // namespace nACQRT100
