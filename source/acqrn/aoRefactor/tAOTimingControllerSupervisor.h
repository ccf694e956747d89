#pragma once
// Supervises the analog-output timing controller: reserves it, configures it with the output timing
// record of its settings, runs its life cycle, and while the generation runs changes its update
// interval (code 257) and reads its update count (code 258). The transfer supervisors take the
// controller from it.
#include "source/acqrn/ao/tOutputTimingControllerSettings.h"
#include "source/acqrn/aoRefactor/iAORefactorSupervisors.h"
#include "source/acqrn/zarvo/orvik/tOrvikLeafPools.h"
#include "source/toolbox/tLifeCycleSupervisor.h"
#include "source/toolbox/tSingularReserver.h"

namespace nACQRT100 {

class tAOTimingControllerSupervisor
    : public nOBMOD100::tClassHead<
          tAOTimingControllerSupervisor, "nACQRT100::tAOTimingControllerSupervisor",
          tLifeCycleSupervisor<tOutputTimingControllerSettings, nACQPM::iOutputTimingControllerPrimitive,
                               iOutputTimingControllerSupervisor>> {
 public:
  static constexpr u32 kSetUpdateInterval = 257, kGetUpdateCount = 258;

  tAOTimingControllerSupervisor();

  // A commit the settings refuse gives -201025 and does not reach the controller.
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
  nACQPM::iOutputTimingControllerPrimitive* getTimingControllerPrimitive(tStatus2& /*status*/) override {
    return reserver_.getPrimitive();
  }

 protected:
  nACQPM::iOutputTimingControllerPrimitive* getControlledPrimitive() override {
    return reserver_.getPrimitive();
  }
  void prepare(tStatus2& status) override;
  void applySettings(tStatus2& status) override { configure(status); }
  void prepareReserved(tStatus2& status) override { configure(status); }
  // 257: the new interval from the input block, applied only while running; the output block says
  // whether it was (1) or not (0). 258: the update count (0 while runtime access is disabled), then
  // the status word of reading it.
  void controlParameter(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
                        nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;

 private:
  void configure(tStatus2& status);

  tSingularReserver<tCountedLeafPool<nOBMOD100::tObject>, nACQPM::iOutputTimingControllerPrimitive> reserver_;
};

}  // namespace nACQRT100
