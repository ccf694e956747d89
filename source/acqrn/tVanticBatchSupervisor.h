#pragma once
// Owns the packet batch of one task, which the task's cartridge supervisors find through the supervisor
// map and hand their primitives' requests to; control code 490 opens the batch and 491 sends what it
// gathered. It reserves nothing and keeps no state beyond the batch.
#include <memory>

#include "platform/rslay/iPrimitiveSupervisor.h"
#include "platform/vntlb/tVanticBatch.h"
#include "source/acqrn/tVanticBatchSettings.h"

namespace nACQRT100 {

using nERTRC100::tStatus2;

inline constexpr u32 kBatchControlBegin = 490;
inline constexpr u32 kBatchControlEnd = 491;

class tVanticBatchSupervisor final
    : public nOBMOD100::tClassHead<tVanticBatchSupervisor, "nACQRT100::tVanticBatchSupervisor",
                                   nRSLAY100::iPrimitiveSupervisor> {
 public:
  void initialize(const nRSLAY100::tPrimitiveSettings* settings, nRSLAY100::iRuntimeFacade* runtimeFacade,
                  tStatus2& status) override;
  // Settings of another class: -89000. Replaces the batch with a new one of the settings' parameter;
  // requests queued in the old one are dropped with it.
  void deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) override;
  void link(nRSLAY100::iPrimitiveSupervisorMap& /*map*/, tStatus2& /*status*/) override {}
  void reserveResource(tStatus2& /*status*/) override {}
  void linkResource(tStatus2& /*status*/) override {}
  void unlinkResource(tStatus2& /*status*/) override {}
  void releaseResource(tStatus2& /*status*/) override {}
  void unlink(tStatus2& /*status*/) override {}
  // 490 begins and 491 ends the batch, as often as they come; every other code does nothing. -50150
  // before the first deploy.
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
  void requestCancel(tStatus2& /*status*/) override {}
  void commitCancel(tStatus2& /*status*/) override {}

  // Null before the first deploy.
  nVNTLB100::tAutoDeletingVanticBatch* batch() const { return batch_.get(); }

 private:
  std::unique_ptr<nVNTLB100::tAutoDeletingVanticBatch> batch_;
};

}  // namespace nACQRT100
