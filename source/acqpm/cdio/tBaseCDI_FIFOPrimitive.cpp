/*
 * Takes the input FIFO's interrupt sources through attach, enable, disable and detach, touching
 * only lists that have a listener. The state is 1 when idle, 2 when committed and 3 when started,
 * and a failed commit or start falls back to 1 or 2.
 */
#include "source/acqpm/cdio/tBaseCDI_FIFOPrimitive.h"

namespace nACQPM {

namespace {
// The source of each list, by list index.
constexpr u32 kSources[3] = {nCDIOSource::kInputStop, nCDIOSource::kInputError, nCDIOSource::kInputData};
constexpr u32 kAttachOrder[3] = {tFIFOInterruptHub::kListC, tFIFOInterruptHub::kListA,
                                 tFIFOInterruptHub::kListB};
constexpr u32 kDisableOrder[3] = {tFIFOInterruptHub::kListC, tFIFOInterruptHub::kListB,
                                  tFIFOInterruptHub::kListA};
}  // namespace

bool tBaseCDI_FIFOPrimitive::isConsistent() const {
  const u32 state = state_.get();
  if (sources_ == nullptr || state < 1 || state > 3) return false;
  // From commit on, interruptMode must have been given a value other than its initial 0xFFFFFFFF.
  return state < 2 || interruptMode != 0xFFFFFFFF;
}

void tBaseCDI_FIFOPrimitive::commit(tStatus2& status) {
  if (status.isFatal()) return;
  attachListened(kAttachOrder, kSources, status);
  applyInterruptMode(status);
  applySettingA(status);
  state_.set(2);
  // Comes after the state is set to 2, so that the uncommit it runs on an error leaves 1.
  undoOnError(status, [this](tStatus2& scratch) { uncommit(scratch); });
}

void tBaseCDI_FIFOPrimitive::start(tStatus2& status) {
  if (status.isFatal()) return;
  // Started before the sources run, as the output FIFO is.
  state_.set(3);
  enableListened(kAttachOrder, kSources, status);
  if (status.isNotFatal()) return;
  // The disables get a fresh status because the caller's already holds the error. Every listened
  // source is disabled, however far the enabling got.
  tStatus2 scratch;
  for (u32 list : kDisableOrder) {
    if (hasListener(list)) sources_->disable(kSources[list], &scratch);
  }
  state_.set(2);
}

void tBaseCDI_FIFOPrimitive::stop(tStatus2& status) {
  if (status.isFatal()) return;
  for (u32 list : kDisableOrder) {
    if (hasListener(list)) sources_->disable(kSources[list], &status);
  }
  state_.set(2);
}

void tBaseCDI_FIFOPrimitive::uncommit(tStatus2& status) {
  if (status.isNotFatal()) detachListened(kAttachOrder, kSources, status);
  state_.set(1);
}

}  // namespace nACQPM
