#pragma once
// Drives a board's frequency output: 1 commits, 2 starts, 3 stops and 4 uncommits the primitive. A
// stop reports done to the task before the output stops. When the device's sync-object factory has
// no event flag set, the reservation registers the task's done and error events and the release
// gives them back.
#include <memory>

#include "source/acqpm/iFreqOutPrimitive.h"
#include "source/acqrn/zarvo/orvik/tOrvikLeafPools.h"
#include "source/acqrn/zarvo/tZarvoFREQOUTPrimitiveSettings.h"
#include "source/toolbox/tCountingSupervisor.h"
#include "source/toolbox/tDoneAndStatusObserver.h"

namespace nACQRT100 {

class tZarvoFREQOUTSupervisor final
    : public nOBMOD100::tClassHead<
          tZarvoFREQOUTSupervisor, "nACQRT100::tZarvoFREQOUTSupervisor",
          tCountingPrimitiveSupervisor<tZarvoFREQOUTPrimitiveSettings, tCountedLeafPool<nOBMOD100::tObject>,
                                       nACQPM::iFreqOutPrimitive>> {
 public:
  // A facade without the task's event stream: -89000, nothing deployed, the state stays 0.
  void initialize(const nRSLAY100::tPrimitiveSettings* settings, nRSLAY100::iRuntimeFacade* runtimeFacade,
                  tStatus2& status) override;
  // Settings of another class: -89000 and nothing changes. A held primitive gets both settings.
  void deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) override;
  // Runs whatever the status holds; with nothing held it only moves the state. A held primitive
  // always goes back to the pool.
  void releaseResource(tStatus2& status) override;
  // Without a primitive: -50004; a stop before any reservation made the notifier: -50004; codes
  // other than 1 to 4: -50256. The state word is not checked.
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
  // Running: stop, then uncommit; committed: uncommit. Runs whatever the status holds.
  void commitCancel(tStatus2& status) override;

 private:
  void prepareReserved(tStatus2& status) override;
  // The events follow the device unless its factory's flag is set.
  static bool followsEvents(const nACQPM::iFreqOutPrimitive& primitive);
  void handOverSettings(tStatus2& status);

  std::unique_ptr<tDoneObserver> doneNotifier_;
  nRSLAY110::iSoftwareActionStreamWritable* softwareAction_ = nullptr;
};

}  // namespace nACQRT100
