#pragma once
// The supervisor of a multimeter task on the lab station: reserves the station's multimeter, hands it
// the cartridge primitives that the task's misc, processor and SPI supervisors reserved, sets the
// function it measures, commits and uncommits it, cancels a blocked read and offers the multimeter as
// the task's input stream. Of the life cycle it takes part in commit and uncommit.
#include "source/acqpm/saldor/tSaldorDMM.h"
#include "source/acqrn/modrak/tModrakCartridgeSupervisor.h"
#include "source/acqrn/saldor/tDMMSettings.h"
#include "source/acqrn/zarvo/orvik/tOrvikLeafPools.h"
#include "source/toolbox/tLifeCycleSupervisor.h"
#include "source/toolbox/tMultiLinker.h"
#include "source/toolbox/tSingularLinker.h"
#include "source/toolbox/tSingularReserver.h"

namespace nACQRT100 {

// The pool the station's multimeter is reserved from: one holder at a time, counted.
using tDMMPool = tCountedLeafPool<tSaldorDMM>;

class tDMMSupervisor final
    : public nOBMOD100::tClassHead<
          tDMMSupervisor, "nACQRT100::tDMMSupervisor",
          tLifeCycleSupervisor<tDMMSettings, tSaldorDMM, nSTRMA100::iInputStreamPrimitiveSupervisor>> {
 public:
  tDMMSupervisor();
  ~tDMMSupervisor() override;
  tDMMSupervisor(const tDMMSupervisor&) = delete;
  tDMMSupervisor& operator=(const tDMMSupervisor&) = delete;

  // Gives the multimeter back whatever the state says, and forgets it in the linkers first.
  void releaseResource(tStatus2& status) override;
  // The life-cycle codes reach the multimeter (-50004 for every code while none is reserved); of
  // them only commit and uncommit act, and every other code does nothing.
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
  // Aborts the firmware call a read or a commit is blocked in; nothing while no multimeter is held.
  void requestCancel(tStatus2& status) override;
  nSTRMA100::iInputStream* getInputStream(tStatus2& /*status*/) override { return reserver_.getPrimitive(); }

 protected:
  tSaldorDMM* getControlledPrimitive() override { return reserver_.getPrimitive(); }
  // Each deploy hands the reserver the settings' identifier and appends the three linkers again
  // (-50352 when the group cannot grow); a reserved multimeter gets the function.
  void applySettings(tStatus2& status) override;
  // -89000 is raised by the reserver for a pool of another kind, -1 for one that holds nothing.
  void prepareReserved(tStatus2& status) override;

 private:
  void setTargets(tSaldorDMM* dmm);

  tSingularReserver<tDMMPool> reserver_;
  tMultiLinker linkers_;
  tSingularLinker<&tModrakCartridgeMiscSupervisor::getPrimitive, &tSaldorDMM::setMiscPrimitive> misc_;
  tSingularLinker<&tModrakCartridgeProcessorSupervisor::getPrimitive, &tSaldorDMM::setProcessorPrimitive>
      processor_;
  tSingularLinker<&tModrakCartridgeSPISupervisor::getPrimitive, &tSaldorDMM::setSPIPrimitive> spi_;
};

}  // namespace nACQRT100
