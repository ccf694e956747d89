#pragma once
// Three parameter operations on a board's analog-output ground reference: engage (257), disengage
// (258) and query (259). Commit and uncommit move only the supervisor's own state.
#include "platform/rslay/supervisorCodes.h"
#include "source/acqpm/ao/tBaseAO_DACPrimitive.h"
#include "source/acqrn/ao/tAOGroundRefSettings.h"
#include "source/acqrn/ao/tAOSupervisor.h"

namespace nACQRT100 {

class tBaseAOGroundRefSupervisor
    : public nOBMOD100::tClassHead<tBaseAOGroundRefSupervisor, "nACQRT100::tBaseAOGroundRefSupervisor",
                                   tAOSupervisor<tAOGroundRefSettings, nRSLAY100::iPrimitiveSupervisor>> {
 public:
  enum tCode : u32 { kEngage = 257, kDisengage = 258, kQuery = 259 };

  tBaseAOGroundRefSupervisor() = default;
  ~tBaseAOGroundRefSupervisor() override;
  tBaseAOGroundRefSupervisor(const tBaseAOGroundRefSupervisor&) = delete;
  tBaseAOGroundRefSupervisor& operator=(const tBaseAOGroundRefSupervisor&) = delete;

  void initialize(const nRSLAY100::tPrimitiveSettings* settings, nRSLAY100::iRuntimeFacade* runtimeFacade,
                  tStatus2& status) override;
  void deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) override;
  // A grant that is no ground reference goes back at once, with -89000.
  void reserveResource(tStatus2& status) override;
  void releaseResource(tStatus2& status) override;
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;

 private:
  tAOReservation<nACQPM::tBaseAOGroundRefPrimitive> reservation_;
  nRSLAY100::tGeneralIdentifier identifier_;
};

}  // namespace nACQRT100
