/*
 * Gives the analog-output supervisors their event registration and their typed access to parameter
 * blocks. A supervisor finds the event stream with findSoftwareActions, switches both events with
 * setEvents, and uses withdrawEvents on its error paths. The block functions share one pattern:
 * validate, access, then merge the plain i32 code the block reports into the caller's status.
 */
#include "source/acqrn/ao/tAOSupervisor.h"

#include <utility>

namespace nACQRT100::nAOSupervisor {

nRSLAY110::iSoftwareActionStreamWritable* findSoftwareActions(nRSLAY100::iRuntimeFacade* facade,
                                                              tStatus2& status) {
  if (status.isFatal()) return nullptr;
  i32 code = 0;
  nOBMOD100::tObject* object =
      facade != nullptr ? facade->getObject(nRSLAY110::iSoftwareActionStreamWritable::staticGetClass(code))
                        : nullptr;
  auto* writable = nOBMOD100::cast<nRSLAY110::iSoftwareActionStreamWritable>(object);
  if (writable == nullptr) status.raise(nERTRC100::kStatusWrongClass);
  return writable;
}

void setEvents(nRSLAY110::iSoftwareActionStreamWritable* writable, bool on, tStatus2& status) {
  if (status.isFatal()) return;
  if (writable == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  for (const u32 kind : {nRSLAY110::kEventKindDone, nRSLAY110::kEventKindError}) {
    if (on) {
      writable->registerEvent(kind, status);
    } else {
      // Each event is unregistered with a status of its own, so a failure on the done event does
      // not keep the error event registered.
      tStatus2 scratch;
      writable->unregisterEvent(kind, scratch);
      status.merge(scratch);
    }
  }
}

void withdrawEvents(nRSLAY110::iSoftwareActionStreamWritable* writable, bool& enabled) {
  // The flag is cleared before the work, so a second call finds false and returns without
  // unregistering again.
  if (!std::exchange(enabled, false)) return;
  // setEvents does nothing on a fatal status, so it gets a fresh one and works even when the
  // caller has already failed.
  tStatus2 scratch;
  setEvents(writable, false, scratch);
}

bool writeU32(nRSLAY100::iControlParameterBlock* block, u32 value, tStatus2& status) {
  tParameterBlockValidateHelper::validate(block, status);
  if (status.isFatal()) return false;
  i32 code = 0;
  block->writeU32(value, code);
  tParameterBlockValidateHelper::mergeBlockStatus(tStatus2(code), status);
  return status.isNotFatal();
}

bool writeU64(nRSLAY100::iControlParameterBlock* block, u64 value, tStatus2& status) {
  tParameterBlockValidateHelper::validate(block, status);
  if (status.isFatal()) return false;
  i32 code = 0;
  block->writeU64(value, code);
  tParameterBlockValidateHelper::mergeBlockStatus(tStatus2(code), status);
  return status.isNotFatal();
}

bool readU32(nRSLAY100::iControlParameterBlock* block, u32& value, tStatus2& status) {
  tParameterBlockValidateHelper::validate(block, status);
  if (status.isFatal()) return false;
  i32 code = 0;
  // value is overwritten before the block's code is judged, so use it only when the answer is
  // true. If validation fails, it keeps its old content.
  value = block->readU32(code);
  tParameterBlockValidateHelper::mergeBlockStatus(tStatus2(code), status);
  return status.isNotFatal();
}

}  // namespace nACQRT100::nAOSupervisor
