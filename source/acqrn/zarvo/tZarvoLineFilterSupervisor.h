#pragma once
// Runs a task's line filters: turns the settings into a line-filter identifier, reserves the board's
// line-filter primitive through the filters' strategy, hands it the lines this task sets and programs
// them at commit (code 1); codes 2, 3 and 4 only move the life-cycle word, and the filters stay
// programmed. The release gives back exactly what the strategy admitted, whatever a later deploy
// asked for.
#include "source/acqrn/zarvo/orvik/tOrvikLeafPools.h"
#include "source/acqrn/zarvo/tZarvoLineFilterIdentifier.h"
#include "source/acqrn/zarvo/tZarvoLineFilterSettings.h"
#include "source/toolbox/tCountingSupervisor.h"

namespace nACQRT100 {

class tZarvoLineFilterSupervisor final
    : public nOBMOD100::tClassHead<
          tZarvoLineFilterSupervisor, "nACQRT100::tZarvoLineFilterSupervisor",
          tCountingPrimitiveSupervisor<tZarvoLineFilterSettings, tCountedLineFilterPool,
                                       nACQPM::tLineFilterPrimitive>> {
 public:
  tZarvoLineFilterSupervisor() { identifier_.setNextIdentifier(&requested_); }

  // A second initialize: -50150. Settings of another class: -89000.
  void initialize(const nRSLAY100::tPrimitiveSettings* settings, nRSLAY100::iRuntimeFacade* runtimeFacade,
                  tStatus2& status) override;
  // A settings list that failed to allocate: -50352; a PFI line above 15 or a Lintra line above 7:
  // -50005.
  void deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) override;
  void linkResource(tStatus2&) override { state_ = kResourcesLinked; }
  // Runs whatever the status holds.
  void releaseResource(tStatus2& status) override;
  // Without a primitive: -50004; codes other than 1 to 4: -50256.
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
  void commitCancel(tStatus2& status) override;

  const tZarvoLineFilterIdentifier& getLineFilterIdentifier() const { return requested_; }

 private:
  void prepareReserved(tStatus2& status) override;
  void assign(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status);

  // What the settings ask for, and what the strategy admitted while the primitive is held.
  tZarvoLineFilterIdentifier requested_;
  tZarvoLineFilterIdentifier admitted_;
};

}  // namespace nACQRT100
