/*
 * Builds the packet batch from the settings and turns two control codes into its begin and end.
 * Initializing is the same step as deploying, so either one replaces the batch, and control needs
 * one of them to have succeeded.
 */
#include "source/acqrn/tVanticBatchSupervisor.h"

namespace nACQRT100 {

void tVanticBatchSupervisor::initialize(const nRSLAY100::tPrimitiveSettings* settings,
                                        nRSLAY100::iRuntimeFacade* /*runtimeFacade*/, tStatus2& status) {
  deploy(settings, status);
}

void tVanticBatchSupervisor::deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) {
  if (status.isFatal()) return;
  const auto* typed = nOBMOD100::cast<tVanticBatchSettings>(settings);
  if (typed == nullptr) return status.raise(nERTRC100::kStatusWrongClass);
  // Dropped first, so old and new never exist together and a failed allocation leaves no batch.
  // Settings of a wrong class return earlier and keep the old one.
  batch_.reset();
  batch_.reset(new (std::nothrow) nVNTLB100::tAutoDeletingVanticBatch(status, typed->batchParameter));
  if (batch_ == nullptr) status.raise(nERTRC100::kStatusAllocationFailed);
}

void tVanticBatchSupervisor::control(u32 code, nRSLAY100::iControlParameterBlock* /*inBlock*/,
                                     nRSLAY100::iControlParameterBlock* /*outBlock*/, tStatus2& status) {
  if (status.isFatal()) return;
  if (batch_ == nullptr) return status.raise(nERTRC100::kStatusInvalidRequest);
  if (code == kBatchControlBegin) batch_->begin(status);
  if (code == kBatchControlEnd) batch_->end(status);
}

}  // namespace nACQRT100
