#include "source/acqrn/ai/tBaseAISubsystemSupervisor.h"

namespace nACQRT100 {

tBaseAISubsystemSupervisor::tBaseAISubsystemSupervisor() {
  setUpAI({.commit = 1, .arm = 1, .start = 1, .stop = 1, .disarm = 1, .uncommit = 1});
}

void tBaseAISubsystemSupervisor::applySettings(tStatus2& status) {
  configurePrimitive(status);
  getTracker().setStartFlag(getSettings().startSupported, status);
}

void tBaseAISubsystemSupervisor::configurePrimitive(tStatus2& status) {
  nACQPM::tBaseAISubsystemPrimitive* primitive = getPrimitive();
  if (status.isFatal() || primitive == nullptr) return;
  const u32 mode = static_cast<u32>(getSettings().subsystemConfig);
  primitive->configure(&mode, status);
}

}  // namespace nACQRT100
