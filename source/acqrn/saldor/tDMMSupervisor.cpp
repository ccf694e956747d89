#include "source/acqrn/saldor/tDMMSupervisor.h"

namespace nACQRT100 {

tDMMSupervisor::tDMMSupervisor() {
  setUp({.commit = 1, .uncommit = 1}, &reserver_, &linkers_, tUndoScope::kWholeControl);
}

tDMMSupervisor::~tDMMSupervisor() {
  tStatus2 scratch;
  linkers_.clearLinkers(scratch);
}

void tDMMSupervisor::applySettings(tStatus2& status) {
  const tDMMSettings& settings = getSettings();
  reserver_.setRuntimeFacade(getRuntimeFacade());
  reserver_.setIdentifier(&settings.identifier);
  misc_.setLinkIndex(settings.miscSupervisorKey);
  processor_.setLinkIndex(settings.processorSupervisorKey);
  spi_.setLinkIndex(settings.spiSupervisorKey);
  for (iLinker* linker : std::initializer_list<iLinker*>{&misc_, &processor_, &spi_})
    linkers_.addLinker(linker, status);
  if (tSaldorDMM* dmm = reserver_.getPrimitive()) dmm->setFunction(settings.functionCode, status);
}

void tDMMSupervisor::setTargets(tSaldorDMM* dmm) {
  misc_.setTarget(dmm);
  processor_.setTarget(dmm);
  spi_.setTarget(dmm);
}

void tDMMSupervisor::prepareReserved(tStatus2& status) {
  tSaldorDMM* dmm = reserver_.getPrimitive();
  setTargets(dmm);
  if (dmm != nullptr) dmm->setFunction(getSettings().functionCode, status);
}

void tDMMSupervisor::releaseResource(tStatus2& status) {
  if (status.isFatal()) return;
  tStatus2 guarded;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventReleaseResource, guarded);
  setTargets(nullptr);
  tStatus2 scratch;
  reserver_.release(scratch);
  status.merge(scratch);
}

void tDMMSupervisor::control(u32 code, nRSLAY100::iControlParameterBlock* /*inBlock*/,
                             nRSLAY100::iControlParameterBlock* /*outBlock*/, tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), controlEventOf(code), status);
  tAutoController<tSaldorDMM> apply(code, reserver_.getPrimitive(), &getTracker(), status);
}

void tDMMSupervisor::requestCancel(tStatus2& status) {
  if (status.isFatal()) return;
  if (tSaldorDMM* dmm = reserver_.getPrimitive()) dmm->abort(status);
}

}  // namespace nACQRT100
