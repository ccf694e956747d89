#pragma once
// Lets a caller wait for the next analog-output sample clock: makes its own wait primitive when it
// reserves, links it to the timing controller of the task, and waits through the codes 400 (wait)
// and 401 (wait with a new time-out) or through iSampleClockWaiter. A cancel ends a wait in progress.
#include "source/acqpm/aoRefactor/tAOWaitForNextSampleClockPrimitive.h"
#include "source/acqrn/ai/iSampleClockWaiter.h"
#include "source/acqrn/ao/tAOWaitForNextSampleClockSettings.h"
#include "source/acqrn/aoRefactor/tAOTimingControllerSupervisor.h"
#include "source/toolbox/tCreatingReserver.h"
#include "source/toolbox/tSingularLinker.h"

namespace nACQRT100 {

class tAOWaitForNextSampleClockSupervisor
    : public nOBMOD100::tClassHead<tAOWaitForNextSampleClockSupervisor,
                                   "nACQRT100::tAOWaitForNextSampleClockSupervisor",
                                   tLifeCycleSupervisor<tAOWaitForNextSampleClockSettings,
                                                        nACQPM::tAOWaitForNextSampleClockPrimitive>>,
      public iSampleClockWaiter {
 public:
  static constexpr u32 kWait = 400, kWaitWithTimeout = 401;

  tAOWaitForNextSampleClockSupervisor();

  void reserveResource(tStatus2& status) override;
  void releaseResource(tStatus2& status) override;
  // From any thread, in any state.
  void requestCancel(tStatus2& status) override;
  // Unless the settings disable it, and as the runtime facade allows. A cancelled wait is -88709.
  void waitForNextSampleClock(tStatus2& status) override;

  nACQPM::tAOWaitForNextSampleClockPrimitive* getPrimitive() const { return reserver_.getPrimitive(); }

 protected:
  nACQPM::tAOWaitForNextSampleClockPrimitive* getControlledPrimitive() override {
    return reserver_.getPrimitive();
  }
  void applySettings(tStatus2& status) override;
  void controlParameter(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
                        nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;

 private:
  void writeParameters();
  // The wait the primitive's mode selects; -50004 until linked, and -88709 in place of a cancel.
  void wait(tStatus2& status);

  tCreatingReserver<nACQPM::tAOWaitForNextSampleClockPrimitive> reserver_;
  tSingularLinker<&tAOTimingControllerSupervisor::getTimingControllerPrimitive,
                  &nACQPM::tAOWaitForNextSampleClockPrimitive::setTimingController>
      linker_;
};

}  // namespace nACQRT100
