#pragma once
// Supervises the analog-output DMA transfer: makes its own transfer primitive when it reserves, and
// links it to the task's timing controller, DMA channel and transfer coordinator.
#include "source/acqpm/aoRefactor/tAO_DMATransferPrimitive.h"
#include "source/acqrn/ao/tOutputDMATransferSettings.h"
#include "source/acqrn/aoRefactor/tAOTimingControllerSupervisor.h"
#include "source/toolbox/tCreatingReserver.h"
#include "source/toolbox/tMultiLinker.h"
#include "source/toolbox/tSingularLinker.h"

namespace nACQRT100 {

// The first four words of the settings, as the primitive takes them.
nACQPM::tAOOutputDMAConfig outputDMAConfigOf(const tOutputDMATransferSettings& settings);

// The timing controller of the task, from its supervisor, to the transfer primitive.
using tAOTransferTimingLinker = tSingularLinker<&tAOTimingControllerSupervisor::getTimingControllerPrimitive,
                                                &nACQPM::tAO_DMATransferPrimitive::setTimingController>;

// The DMA channel and the coordinator's completion sink, from their supervisors, to the primitive,
// which hands the channel's number to the FIFO.
class tAO_DMALinker final : public iLinker {
 public:
  void setKeys(u32 channelKey, u32 coordinatorKey) {
    channelKey_ = channelKey;
    coordinatorKey_ = coordinatorKey;
  }
  void setPrimitive(nACQPM::tAO_DMATransferPrimitive* primitive) { primitive_ = primitive; }

  // -89000 when a key finds no supervisor of its kind.
  void link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) override;
  // -50004 without a primitive, or without a sink; a failure leaves the primitive unlinked.
  void linkResource(tStatus2& status) override;
  void unlinkResource(tStatus2& status) override;
  void unlink(tStatus2& status) override;

 private:
  u32 channelKey_ = ~0u;
  u32 coordinatorKey_ = ~0u;
  nACQPM::tAO_DMATransferPrimitive* primitive_ = nullptr;
  nDMACO100::iDMAChannelSupervisor* channelSupervisor_ = nullptr;
  nDMACO100::iDMATransferCoordinatorSupervisor* coordinator_ = nullptr;
};

class tAO_DMATransferSupervisor
    : public nOBMOD100::tClassHead<
          tAO_DMATransferSupervisor, "nACQRT100::tAO_DMATransferSupervisor",
          tLifeCycleSupervisor<tOutputDMATransferSettings, nACQPM::tAO_DMATransferPrimitive>> {
 public:
  tAO_DMATransferSupervisor();

  void reserveResource(tStatus2& status) override;
  void releaseResource(tStatus2& status) override;

  nACQPM::tAO_DMATransferPrimitive* getPrimitive() const { return reserver_.getPrimitive(); }

 protected:
  nACQPM::tAO_DMATransferPrimitive* getControlledPrimitive() override { return reserver_.getPrimitive(); }
  void prepare(tStatus2& status) override { linkers_.checkAllocation(status); }
  void applySettings(tStatus2& status) override;

 private:
  void setPrimitive(nACQPM::tAO_DMATransferPrimitive* primitive);

  tAOTransferTimingLinker timingLinker_;
  tAO_DMALinker dmaLinker_;
  tMultiLinker linkers_;
  tCreatingReserver<nACQPM::tAO_DMATransferPrimitive> reserver_;
};

}  // namespace nACQRT100
