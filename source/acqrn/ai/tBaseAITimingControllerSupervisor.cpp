#include "source/acqrn/ai/tBaseAITimingControllerSupervisor.h"

namespace nACQRT100 {

tBaseAITimingControllerSupervisor::tBaseAITimingControllerSupervisor() { setUpAI({}, &linker_); }

void tBaseAITimingControllerSupervisor::applySettings(tStatus2& status) {
  configurePrimitive(status);
  if (status.isNotFatal()) linker_.setKey(getSettings().schedulerActionSupervisorKey);
}

void tBaseAITimingControllerSupervisor::prepareReserved(tStatus2& status) {
  linker_.setPrimitive(getPrimitive());
  configurePrimitive(status);
  // The reservation is given back on failure; the linker must not keep the primitive.
  if (status.isFatal()) linker_.setPrimitive(nullptr);
}

void tBaseAITimingControllerSupervisor::releaseResource(tStatus2& status) {
  if (status.isNotFatal()) linker_.setPrimitive(nullptr);
  tAISupervisor::releaseResource(status);
}

void tBaseAITimingControllerSupervisor::configurePrimitive(tStatus2& status) {
  nACQPM::tBaseAITimingControllerPrimitive* primitive = getPrimitive();
  if (status.isFatal() || primitive == nullptr) return;
  primitive->configure(getSettings().timing, status);
}

}  // namespace nACQRT100
