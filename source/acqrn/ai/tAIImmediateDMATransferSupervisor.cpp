/*
 * Holds a primitive through its own reserver and copies the settings into its fields, while the
 * base class runs the life cycle. The scheduler linker follows the primitive: it is given the
 * pointer on reserve and null on release. Reads move no samples here, and a cancel acts on the
 * primitive directly.
 */
#include "source/acqrn/ai/tAIImmediateDMATransferSupervisor.h"

namespace nACQRT100 {

namespace {
constexpr u32 kKindNeither = 1, kKindEvent = 2, kKindOther = 3;
}  // namespace

void tAIImmediateDMATransferSupervisor::prepare(tStatus2& status) {
  tBaseAIImmediateTransferSupervisor::prepare(status);
  if (status.isFatal()) return;
  linkers_.checkAllocation(status);
  // This list replaces the base's single linker, so the registrar has to be added again here.
  // Clearing first keeps a repeated prepare from adding either linker twice.
  linkers_.clearLinkers(status);
  linkers_.addLinker(&registrar_, status);
  linkers_.addLinker(&schedulerLinker_, status);
}

void tAIImmediateDMATransferSupervisor::deploy(const nRSLAY100::tPrimitiveSettings* settings,
                                               tStatus2& status) {
  tBaseAIImmediateTransferSupervisor::deploy(settings, status);
  // The key comes from the copy of the settings that the base deploy has just made.
  if (status.isNotFatal()) schedulerLinker_.setKey(getSettings().schedulerActionSupervisorKey);
}

void tAIImmediateDMATransferSupervisor::reservePrimitive(tStatus2& status) {
  if (status.isFatal()) return;
  reserveWith(reserver_, status);
  // After a refusal primitive_ is null, so the linker gets null too.
  schedulerLinker_.setPrimitive(primitive_);
}

void tAIImmediateDMATransferSupervisor::releasePrimitive(tStatus2& status) {
  if (status.isFatal()) return;
  // Both pointers are dropped before the reserver lets the primitive go, so neither outlives it.
  primitive_ = nullptr;
  schedulerLinker_.setPrimitive(nullptr);
  reserver_.release(status);
}

void tAIImmediateDMATransferSupervisor::applySettings(tStatus2& status) {
  if (status.isFatal()) return;
  const tAIImmediateTransferSettings& settings = getSettings();
  const u32 kind = settings.readBufferKind;
  if (kind != kKindNeither && kind != kKindEvent && kind != kKindOther) {
    return status.raise(nERTRC100::kStatusInvalidRequest);
  }
  nACQPM::tBaseAIImmediateDMATransferPrimitive* primitive = primitive_;
  if (primitive == nullptr) return;
  primitive->configuration = settings.primitiveConfig;
  primitive->readParameterA = settings.readParameterA;
  primitive->readParameterB = settings.readParameterB;
  primitive->drain = settings.readOption3 != 0 ? 1 : 0;
  primitive->lateCheck = settings.readOption2 != 0 ? 1 : 0;
  // Kind 2 gives 1 and 0, kind 3 gives 0 and 1, and kind 1 leaves both at 0.
  primitive->bufferModeEvent = kind == kKindEvent ? 1 : 0;
  primitive->bufferModeOther = kind == kKindOther ? 1 : 0;
}

u32 tAIImmediateDMATransferSupervisor::read(u32 /*count*/, u32 /*timeout*/, void* /*destination*/,
                                            void* /*options*/, nSTRMA100::iTimeRecord* timeRecord,
                                            tStatus2& /*status*/) {
  // The record only decides whether the time is taken; nothing is written to it.
  if (timeRecord == nullptr || getSettings().readOption1 == 0) return 0;
  stamp_ = now();
  increment_ = {};
  return 0;
}

void tAIImmediateDMATransferSupervisor::requestCancel(tStatus2& status) {
  if (status.isFatal() || getState() < 40 || primitive_ == nullptr || !primitive_->hasHeader()) return;
  tStatus2 scratch;
  primitive_->waitForData(status, scratch);
}

}  // namespace nACQRT100
