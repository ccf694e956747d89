/*
 * Turns a list of line filters into one request per board, has it reserved and hands the filters
 * to the primitive at commit. requested_ follows the latest deploy, while admitted_ is a copy
 * taken at reservation that later deploys do not alter. Of the control codes only commit calls
 * into the hardware primitive; start, stop and uncommit just move the state.
 */
#include "source/acqrn/zarvo/tZarvoLineFilterSupervisor.h"

#include "platform/ertrc/statusCodes.h"
#include "platform/rslay/supervisorCodes.h"

namespace nACQRT100 {

using nERTRC100::kStatusAllocationFailed;
using nERTRC100::kStatusInvalidRequest;
using nERTRC100::kStatusMissingObject;
using nERTRC100::kStatusUnsupported;
using nERTRC100::kStatusValueOutOfRange;

void tZarvoLineFilterSupervisor::assign(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) {
  const tZarvoLineFilterSettings* typed = typedSettings(settings, status);
  if (typed == nullptr) return;
  if (typed != &settings_) settings_ = *typed;
  // A list copy that ran out of memory is recorded in the settings, so it has to be turned into a
  // status here.
  if (settings_.allocationFailed()) status.raise(kStatusAllocationFailed);
}

void tZarvoLineFilterSupervisor::initialize(const nRSLAY100::tPrimitiveSettings* settings,
                                            nRSLAY100::iRuntimeFacade* runtimeFacade, tStatus2& status) {
  if (status.isFatal()) return;
  if (state_ != kCreated) return status.raise(kStatusInvalidRequest);
  prepare(runtimeFacade);
  // Only stores the settings; line numbers are checked in deploy.
  assign(settings, status);
  moveIfGood(kInitialized, status);
}

void tZarvoLineFilterSupervisor::deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) {
  if (status.isFatal()) return;
  assign(settings, status);
  if (status.isFatal()) return;
  identifier_ = settings_.identifier;
  // Lines named by an earlier list but not by this one go back to unset.
  requested_.clearFilters();
  for (const tLineFilterEntry& entry : settings_.filterEntries) {
    if (entry.kind == kFilteredLinePFI) {
      // PFI lines run from 0 to 15 and Lintra lines from 0 to 7; the check keeps the index inside
      // the array.
      if (entry.line >= kPFIFilterLines) return status.raise(kStatusValueOutOfRange);
      // Two entries for PFI 3 with filters 1 and then 2 leave 2.
      requested_.pfiFilters[entry.line] = entry.filter;
    } else if (entry.kind == kFilteredLineLintra) {
      if (entry.line >= kLintraFilterLines) return status.raise(kStatusValueOutOfRange);
      requested_.lintraFilters[entry.line] = entry.filter;
    }
  }
  requested_.guid = identifier_.getGUID();
}

void tZarvoLineFilterSupervisor::prepareReserved(tStatus2& status) {
  if (status.isFatal()) return;
  admitted_ = requested_;
  identifier_.setNextIdentifier(&admitted_);
  nACQPM::tLineFilterPrimitive* primitive = getPrimitive();
  for (u32 line = 0; line < kPFIFilterLines; ++line) {
    // Unset lines are skipped so that the primitive keeps the filters other tasks chose; commit
    // passes on the whole array, not just this task's lines.
    if (admitted_.pfiFilters[line] != kFilterUnset) primitive->pfiFilters[line] = admitted_.pfiFilters[line];
  }
  for (u32 line = 0; line < kLintraFilterLines; ++line) {
    if (admitted_.lintraFilters[line] != kFilterUnset)
      primitive->lintraFilters[line] = admitted_.lintraFilters[line];
  }
}

void tZarvoLineFilterSupervisor::releaseResource(tStatus2& status) {
  // A fresh status lets the release run even when the caller's status is already fatal.
  tStatus2 scratch;
  reserver_.release(scratch);
  status.merge(scratch);
  // Done after the release, so admitted_ stays chained until then; the next reservation starts
  // from the latest request.
  identifier_.setNextIdentifier(&requested_);
  state_ = kLinked;
}

void tZarvoLineFilterSupervisor::control(u32 code, nRSLAY100::iControlParameterBlock*,
                                         nRSLAY100::iControlParameterBlock*, tStatus2& status) {
  if (status.isFatal()) return;
  nACQPM::tLineFilterPrimitive* primitive = getPrimitive();
  if (primitive == nullptr) return status.raise(kStatusMissingObject);
  switch (code) {
    case nRSLAY100::kCommit: {
      const tLineFilterDescription* lines = primitive->getDescription();
      // Without a description both counts are 0, so commit is told of no lines.
      const u32 pfiLines = lines != nullptr ? lines->pfiLines : 0;
      const u32 lintraLines = lines != nullptr ? lines->lintraLines : 0;
      primitive->commit(primitive->pfiFilters.data(), pfiLines, primitive->lintraFilters.data(), lintraLines,
                        status);
      moveIfGood(kCommitted, status);
      break;
    }
    case nRSLAY100::kStart:
      state_ = kRunning;
      break;
    case nRSLAY100::kStop:
      state_ = kCommitted;
      break;
    case nRSLAY100::kUncommit:
      // The primitive is not called, so its stored filters stay as they are.
      state_ = kResourcesLinked;
      break;
    default:
      status.raise(kStatusUnsupported);
      break;
  }
}

void tZarvoLineFilterSupervisor::commitCancel(tStatus2& status) { stopAndUncommit(status); }

}  // namespace nACQRT100
