#pragma once
// Supervises the analog-input subsystem, the one analog-input supervisor that takes the life-cycle
// codes: its primitive drives the converter, FIFO, timing controller, scanning front end and the
// transfer in their order. The transfer mode goes to the primitive whenever one is held; start is
// refused unless the settings say the task starts.
#include "source/acqpm/ai/tBaseAISubsystemPrimitive.h"
#include "source/acqrn/ai/tAISubsystemSettings.h"
#include "source/acqrn/ai/tAISupervisor.h"

namespace nACQRT100 {

class tBaseAISubsystemSupervisor
    : public nOBMOD100::tClassHead<tBaseAISubsystemSupervisor, "nACQRT100::tBaseAISubsystemSupervisor",
                                   tAISupervisor<tAISubsystemSettings, nACQPM::tBaseAISubsystemPrimitive>> {
 public:
  tBaseAISubsystemSupervisor();

 protected:
  // Hands the mode over, then takes the start flag from the settings.
  void applySettings(tStatus2& status) override;
  void prepareReserved(tStatus2& status) override { configurePrimitive(status); }

 private:
  void configurePrimitive(tStatus2& status);
};

}  // namespace nACQRT100
