#pragma once
// Supervises the buffered analog output of a USB board of the second family, whose data travel to
// the device over a bulk endpoint: it makes its own USB transfer primitive, reserves an endpoint,
// links the timing controller and the transfer coordinator, hands the coordinator's completion sink
// the endpoint and the primitive the sink, and prepares the endpoint to move data to the device.
// Control runs every life-cycle code on the primitive, and commit, arm, disarm and uncommit on the
// endpoint as well; a failure of the endpoint undoes what the primitive did.
#include "source/acqrn/ao/tOutputDMATransferSettings.h"
#include "source/acqrn/aoRefactor/tAO_DMATransferSupervisor.h"
#include "source/acqrn/zarvo/vantic/tVanticEndpointReserver.h"
#include "source/toolbox/tMultiReserver.h"

namespace nACQRT100 {

class tVanticAOBulkTransferSupervisor
    : public nOBMOD100::tClassHead<
          tVanticAOBulkTransferSupervisor, "nACQRT100::tVanticAOBulkTransferSupervisor",
          tLifeCycleSupervisor<tOutputDMATransferSettings, nACQPM::tVanticAO_DMATransferPrimitive,
                               iBulkTransferSupervisor>> {
 public:
  static constexpr u32 kNoKey = 0xFFFFFFFF;
  static constexpr u32 kDefaultSampleWidth = 2;

  tVanticAOBulkTransferSupervisor();

  // The timing link, then the coordinator: -89000 when its key finds no transfer coordinator
  // supervisor; the timing link is undone then.
  void link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) override;
  // Makes the primitive, then reserves the endpoint; what was done is undone when either fails.
  void reserveResource(tStatus2& status) override;
  // -50004 without a primitive or an endpoint, or when the coordinator offers no sink.
  void linkResource(tStatus2& status) override;
  void unlinkResource(tStatus2& status) override;
  void releaseResource(tStatus2& status) override;
  void unlink(tStatus2& status) override;
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;

  tVanticEndpointManager* getBulkEndpoint() override { return endpoint_.getEndpoint(); }
  // Null while none is made.
  nACQPM::tVanticAO_DMATransferPrimitive* getPrimitive() const { return primitive_.getPrimitive(); }

 protected:
  nACQPM::tVanticAO_DMATransferPrimitive* getControlledPrimitive() override { return getPrimitive(); }
  void prepare(tStatus2& status) override;
  void applySettings(tStatus2& status) override;

 private:
  tAOTransferTimingLinker timingLinker_;
  tCreatingReserver<nACQPM::tVanticAO_DMATransferPrimitive> primitive_;
  tVanticEndpointReserver endpoint_;
  tMultiReserver reservers_;
  u32 coordinatorKey_ = kNoKey;
  nDMACO100::iDMATransferCoordinatorSupervisor* coordinator_ = nullptr;
  // Taken from the coordinator at linkResource, forgotten at unlinkResource.
  nDMACO100::iCompletionSink* sink_ = nullptr;
  u32 bulkSampleWidth_ = kDefaultSampleWidth;
};

}  // namespace nACQRT100
