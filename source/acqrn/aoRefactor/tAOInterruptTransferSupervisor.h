#pragma once
// Supervises the analog-output interrupt transfer: makes the transfer primitive through the factory
// class its settings name, and links it to the task's timing controller and output buffer. Codes it
// does not know pass without effect.
#include "platform/strma/iBufferReadable.h"
#include "source/acqpm/aoRefactor/tAOInterruptTransferPrimitive.h"
#include "source/acqrn/ao/tAOInterruptTransferSettings.h"
#include "source/acqrn/aoRefactor/tAOTimingControllerSupervisor.h"
#include "source/toolbox/tFactoryReserver.h"
#include "source/toolbox/tMultiLinker.h"
#include "source/toolbox/tSingularLinker.h"

namespace nACQRT100 {

// The output buffer of the task, from its supervisor, to the transfer primitive: the buffer it pulls
// samples from and the readable side that hears how the run ended.
class tAOOutputBufferLinker final : public iLinker {
 public:
  void setKey(u32 key) { key_ = key; }
  void setPrimitive(nACQPM::tAOInterruptTransferPrimitive* primitive) { primitive_ = primitive; }

  // -89000 when the key finds no buffer-readable supervisor.
  void link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) override;
  // -50004 without a primitive or a linked supervisor.
  void linkResource(tStatus2& status) override;
  void unlinkResource(tStatus2& status) override;
  void unlink(tStatus2& status) override;

 private:
  u32 key_ = ~0u;
  nACQPM::tAOInterruptTransferPrimitive* primitive_ = nullptr;
  nSTRMA100::iBufferReadablePrimitiveSupervisor<u8>* supervisor_ = nullptr;
};

class tAOInterruptTransferSupervisor
    : public nOBMOD100::tClassHead<
          tAOInterruptTransferSupervisor, "nACQRT100::tAOInterruptTransferSupervisor",
          tLifeCycleSupervisor<tAOInterruptTransferSettings, nACQPM::tAOInterruptTransferPrimitive>> {
 public:
  tAOInterruptTransferSupervisor();

  void reserveResource(tStatus2& status) override;
  void releaseResource(tStatus2& status) override;
  // The six life-cycle codes reach the primitive; any other code does nothing and succeeds.
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;

  nACQPM::tAOInterruptTransferPrimitive* getPrimitive() const { return reserver_.getPrimitive(); }

 protected:
  nACQPM::tAOInterruptTransferPrimitive* getControlledPrimitive() override {
    return reserver_.getPrimitive();
  }
  void prepare(tStatus2& status) override { linkers_.checkAllocation(status); }
  void applySettings(tStatus2& status) override;

 private:
  void configurePrimitive(tStatus2& status);
  void setPrimitive(nACQPM::tAOInterruptTransferPrimitive* primitive);

  tSingularLinker<&tAOTimingControllerSupervisor::getTimingControllerPrimitive,
                  &nACQPM::tAOInterruptTransferPrimitive::setTimingController>
      timingLinker_;
  tAOOutputBufferLinker bufferLinker_;
  tMultiLinker linkers_;
  tFactoryReserver<nACQPM::iAOInterruptTransferPrimitiveFactory, nACQPM::tAOInterruptTransferPrimitive>
      reserver_;
};

}  // namespace nACQRT100
