/*
 * Takes one DAC through reservation, commit, uncommit and release. The grant in reservation_ is
 * what the methods share: those that act on the DAC fetch it from there and handle null as no DAC
 * held. initialize and deploy fill settings_ and identifier_, reserveResource then obtains the DAC
 * and applies the stored configuration, and after that control and write pass their work straight
 * to it.
 */
#include "source/acqrn/ao/tBaseAO_DACSupervisor.h"

namespace nACQRT100 {

using namespace nERTRC100;

tBaseAO_DACSupervisor::~tBaseAO_DACSupervisor() { reservation_.giveBack(); }

void tBaseAO_DACSupervisor::initialize(const nRSLAY100::tPrimitiveSettings* settings,
                                       nRSLAY100::iRuntimeFacade* runtimeFacade, tStatus2& status) {
  if (status.isFatal()) return;
  runtimeFacade_ = runtimeFacade;
  deploy(settings, status);
  state_.store(kAOInitialized);
}

void tBaseAO_DACSupervisor::deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) {
  const tAO_DACSettings* typed = nAOSupervisor::copySettings(settings, settings_, status);
  if (typed == nullptr) return;
  identifier_ = settings_.identifier;
  // Has no effect until a DAC is held; on a held one the new words apply at once. reserveResource
  // configures again, so settings deployed before the reservation still reach the DAC.
  configure(status);
}

void tBaseAO_DACSupervisor::configure(tStatus2& status) {
  nACQPM::tBaseAO_DACPrimitive* dac = reservation_.get();
  if (dac == nullptr || status.isFatal()) return;
  dac->applyConfig(settings_.config);
}

void tBaseAO_DACSupervisor::reserveResource(tStatus2& status) {
  if (status.isFatal()) return;
  // A repeated call under a held grant skips the copy, so reservedAs_ goes on naming the DAC that
  // was granted even if identifier_ has changed since.
  if (!reservation_.isGranted()) {
    reservedAs_ = identifier_;
    if (reservedAs_.allocationFailed()) return status.raise(kStatusAllocationFailed);
  }
  reservation_.reserve(&reservedAs_, runtimeFacade_, status);
  if (!reservation_.isGranted()) return;
  nACQPM::tBaseAO_DACPrimitive* dac = reservation_.get();
  if (dac != nullptr) {
    configure(status);
    dac->reserveHook(status);
  }
  if (status.isFatal()) return reservation_.giveBack();
  state_.store(kAOReserved);
}

void tBaseAO_DACSupervisor::releaseResource(tStatus2& status) {
  if (status.isNotFatal()) {
    // A leaf that held no DAC granted nothing to call, but its grant goes back all the same.
    if (reservation_.get() != nullptr) reservation_.get()->releaseHook(status);
    reservation_.release(status);
  }
  state_.store(kAOLinked);
}

void tBaseAO_DACSupervisor::control(u32 code, nRSLAY100::iControlParameterBlock*,
                                    nRSLAY100::iControlParameterBlock*, tStatus2& status) {
  if (status.isFatal()) return;
  nACQPM::tBaseAO_DACPrimitive* dac = reservation_.get();
  if (dac == nullptr) return status.raise(kStatusMissingObject);
  switch (code) {
    case nRSLAY100::kCommit:
      dac->commit(status);
      if (status.isNotFatal()) state_.store(kAOCommitted);
      return;
    case nRSLAY100::kUncommit:
      dac->uncommit(status);
      // Unlike commit, this moves the state even when the DAC raised an error.
      state_.store(kAOResourcesLinked);
      return;
    default:
      status.raise(kStatusUnsupported);
  }
}

void tBaseAO_DACSupervisor::cancelCommitted(tStatus2& status) {
  if (reservation_.get() != nullptr) reservation_.get()->uncommit(status);
}

nSTRMA100::iOutputStream* tBaseAO_DACSupervisor::getOutputStream(tStatus2& status) {
  return status.isFatal() ? nullptr : this;
}

u32 tBaseAO_DACSupervisor::write(u32 count, u32, const void* data, const u16*, tStatus2& status) {
  if (status.isFatal()) return 0;
  nACQPM::tBaseAO_DACPrimitive* dac = reservation_.get();
  if (dac == nullptr) {
    status.raise(kStatusMissingObject);
    return 0;
  }
  const auto* codes = static_cast<const i16*>(data);
  // One code takes the single-sample call; a count of 3 passes three consecutive codes to
  // writeSamples. The timeout and the enable mask play no part.
  if (count == 1) return dac->writeSample(codes, status);
  return dac->writeSamples(codes, count, status);
}

u32 tBaseAO_DACSupervisor::rejectUnsupported(tStatus2&) { return 0; }

}  // namespace nACQRT100
