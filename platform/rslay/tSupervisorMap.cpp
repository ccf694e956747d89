/*
 * Finds supervisors by index and offered objects by class, each with a linear walk over borrowed
 * pointers that must outlive their use here.
 */
#include "platform/rslay/tSupervisorMap.h"

namespace nRSLAY100 {

void tSupervisorMap::add(u32 index, iPrimitiveSupervisor* supervisor, tStatus2& status) {
  if (status.isFatal()) return;
  // find answers the first entry with an index, so a second one under the same index could never
  // be reached.
  if (find(index) != nullptr) {
    status.raise(nERTRC100::kStatusInvalidRequest);
    return;
  }
  if (!entries_.pushBack({index, supervisor})) status.raise(nERTRC100::kStatusAllocationFailed);
}

iPrimitiveSupervisor* tSupervisorMap::find(u32 index) {
  for (const tEntry& entry : entries_) {
    if (entry.index == index) return entry.supervisor;
  }
  return nullptr;
}

void tRuntimeFacade::add(nOBMOD100::tObject* object, tStatus2& status) {
  if (status.isFatal()) return;
  // Duplicates are accepted; when several objects fit a class, the order of adding decides which
  // one getObject answers.
  if (!objects_.pushBack(object)) status.raise(nERTRC100::kStatusAllocationFailed);
}

nOBMOD100::tObject* tRuntimeFacade::getObject(const nOBMOD100::tClass& type) {
  if (!type.isValid()) return nullptr;
  for (nOBMOD100::tObject* object : objects_) {
    if (object->dynamicCast(type.getClassId()) != nullptr) return object;
  }
  return nullptr;
}

}  // namespace nRSLAY100
