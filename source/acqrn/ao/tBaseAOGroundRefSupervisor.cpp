/*
 * Reserves a ground-reference primitive and turns control codes into engage, disengage and query
 * calls on it. initialize stores the facade and the identifier that reserveResource needs, so it
 * has to come first. The groundRefIgnored setting lets engage and disengage succeed without
 * touching the primitive.
 */
#include "source/acqrn/ao/tBaseAOGroundRefSupervisor.h"

namespace nACQRT100 {

using namespace nERTRC100;

tBaseAOGroundRefSupervisor::~tBaseAOGroundRefSupervisor() { reservation_.giveBack(); }

void tBaseAOGroundRefSupervisor::initialize(const nRSLAY100::tPrimitiveSettings* settings,
                                            nRSLAY100::iRuntimeFacade* runtimeFacade, tStatus2& status) {
  if (status.isFatal()) return;
  runtimeFacade_ = runtimeFacade;
  if (nAOSupervisor::copySettings(settings, settings_, status) == nullptr) return;
  identifier_ = settings_.identifier;
  state_.store(kAOInitialized);
}

void tBaseAOGroundRefSupervisor::deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) {
  // Replaces the settings but leaves identifier_ as initialize set it, so a later reservation
  // still uses the earlier identifier.
  nAOSupervisor::copySettings(settings, settings_, status);
}

void tBaseAOGroundRefSupervisor::reserveResource(tStatus2& status) {
  if (status.isFatal()) return;
  reservation_.reserve(&identifier_, runtimeFacade_, status);
  if (reservation_.isGranted() && status.isNotFatal()) state_.store(kAOReserved);
}

void tBaseAOGroundRefSupervisor::releaseResource(tStatus2& status) {
  if (status.isFatal()) return;
  reservation_.release(status);
  state_.store(kAOLinked);
}

void tBaseAOGroundRefSupervisor::control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
                                         nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) {
  if (status.isFatal()) return;
  nACQPM::tBaseAOGroundRefPrimitive* ground = reservation_.get();
  const bool ignored = settings_.groundRefIgnored != 0;
  switch (code) {
    case nRSLAY100::kCommit:
      // Commit and uncommit come before the check for a primitive, so they work without a grant.
      state_.store(kAOCommitted);
      return;
    case nRSLAY100::kUncommit:
      state_.store(kAOResourcesLinked);
      return;
    case kEngage:
    case kDisengage:
      if (ignored) return;
      if (ground == nullptr) return status.raise(kStatusMissingObject);
      if (code == kEngage) {
        ground->engage(status, inBlock, outBlock);
      } else {
        ground->disengage(status, inBlock, outBlock);
      }
      return;
    case kQuery:
      tParameterBlockValidateHelper::validate(outBlock, status);
      if (status.isFatal()) return;
      // Unlike engage and disengage, an ignored query does not pass silently: it writes 0 and then
      // raises kStatusUnsupported, unless the write has already failed.
      if (ignored) {
        nAOSupervisor::writeU32(outBlock, 0, status);
        if (status.isNotFatal()) status.raise(kStatusUnsupported);
        return;
      }
      if (ground == nullptr) return status.raise(kStatusMissingObject);
      nAOSupervisor::writeU32(outBlock, ground->isEngaged(), status);
      return;
    default:
      status.raise(kStatusUnsupported);
  }
}

}  // namespace nACQRT100
