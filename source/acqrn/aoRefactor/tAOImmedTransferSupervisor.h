#pragma once
// Supervises a software-timed analog-output write: makes the output stream through the factory class
// its settings name, hands it the DACs of the channel group and, when it strobes after each sample,
// the timing controller, and offers it to the framework as the task's output stream. Of the life
// cycle it takes part only in stop, which reports the task done.
#include "platform/rslay/iSoftwareActionStreamWritable.h"
#include "source/acqpm/aoRefactor/iAOImmedTransferPrimitive.h"
#include "source/acqrn/ao/tAOImmedTransferSettings.h"
#include "source/acqrn/aoRefactor/iAORefactorSupervisors.h"
#include "source/toolbox/tFactoryReserver.h"
#include "source/toolbox/tLifeCycleSupervisor.h"
#include "source/toolbox/tMultiLinker.h"
#include "source/toolbox/tSingularLinker.h"

namespace nACQRT100 {

class tAOImmedTransferSupervisor
    : public nOBMOD100::tClassHead<
          tAOImmedTransferSupervisor, "nACQRT100::tAOImmedTransferSupervisor",
          tLifeCycleSupervisor<tAOImmedTransferSettings, nACQPM::iAOImmedTransferPrimitive,
                               nSTRMA100::iOutputStreamPrimitiveSupervisor>> {
 public:
  tAOImmedTransferSupervisor();

  // The DAC group always, the timing controller only in strobe mode.
  void link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) override;
  // Registers the done event unless the settings inhibit it; a primitive the factory cannot make
  // leaves none, and no stream.
  void reserveResource(tStatus2& status) override;
  void releaseResource(tStatus2& status) override;
  // Stop reports the task done; every other code is refused. No code reaches the primitive.
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
  nSTRMA100::iOutputStream* getOutputStream(tStatus2& /*status*/) override {
    return reserver_.getPrimitive();
  }

 protected:
  nACQPM::iAOImmedTransferPrimitive* getControlledPrimitive() override { return reserver_.getPrimitive(); }
  void prepare(tStatus2& status) override;
  void applySettings(tStatus2& status) override;

 private:
  bool strobeMode() const {
    return getSettings().strobeAfterEachSample != 0 && getSettings().strobeSuppressed == 0;
  }
  void configurePrimitive(tStatus2& status);
  void setTargets(nACQPM::iAOImmedTransferPrimitive* primitive);
  void setDoneEvent(bool on, tStatus2& status);

  tSingularLinker<&iAO_DACSupervisor::getChannelTable, &nACQPM::iAOImmedTransferPrimitive::setChannelTable>
      dacLinker_;
  tSingularLinker<&iOutputTimingControllerSupervisor::getTimingControllerPrimitive,
                  &nACQPM::iAOImmedTransferPrimitive::setTimingController>
      timingLinker_;
  tMultiLinker linkers_;
  tFactoryReserver<nACQPM::iAOImmedTransferPrimitiveFactory, nACQPM::iAOImmedTransferPrimitive> reserver_;
  nRSLAY110::iSoftwareActionStreamWritable* softwareActions_ = nullptr;
};

}  // namespace nACQRT100
