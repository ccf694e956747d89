/*
 * Streams, copies and destroys a map from u32 keys to object pointers that it does not own.
 * writeExternal and readExternal share one form, a count followed by pairs of key and object, and
 * a failed read undoes the pairs it entered. A deep copy takes two steps: deepClone replaces the
 * values by their clones and reports no error, so an owner then asks isCompleteCopy whether the
 * result can be used.
 */
#include "source/general/tCloneableExternalizableHashMap.h"

#include <new>

namespace nGENPX4ACQRT100 {

using nERTRC100::kStatusAllocationFailed;
using nERTRC100::mergeCode;

void tCloneableExternalizableHashMap::writeExternal(iObjectWriter& writer, i32& status) const {
  writer.writeU32(static_cast<u32>(size()), status);
  for (const auto& [key, value] : *this) {
    if (nERTRC100::isFatal(status)) return;
    writer.writeU32(key, status);
    writer.writeObject(value, status);
  }
}

void tCloneableExternalizableHashMap::readExternal(iObjectReader& reader, i32& status) {
  if (nERTRC100::isFatal(status)) return;
  const u32 count = reader.readU32(status);
  // Keys added by this call, so that a failure undoes these alone. With key 5 held, and 5 and 7
  // read before an error, the new object for 5 is deleted at once, 7 is taken out at the end and
  // the held 5 stays.
  nKOSVA::tVector<u32> entered;
  for (u32 i = 0; i < count && !nERTRC100::isFatal(status); ++i) {
    const u32 key = reader.readU32(status);
    bool present = false;
    iCloneableExternalizable* value = readContainedObject(reader, status, present);
    if (!present) continue;
    if (insert(key, value) && entered.pushBack(key)) continue;
    // A repeated key, or an entry that could not be noted for a failure's undoing.
    if (entered.allocationFailed()) {
      // The pair did go in, so its key leaves the map before the value is deleted below; otherwise
      // a dangling pointer would stay behind.
      erase(key);
      mergeCode(status, kStatusAllocationFailed);
    }
    if (value != nullptr) nOBMOD100::deleteObject(value);
  }
  if (allocationFailed()) mergeCode(status, kStatusAllocationFailed);
  if (!nERTRC100::isFatal(status)) return;
  // Nobody could take the values of a failed read: the stream's reader drops the map that holds them
  // without its values.
  for (const u32 key : entered) {
    if (iCloneableExternalizable* const* value = find(key); value != nullptr && *value != nullptr)
      nOBMOD100::deleteObject(*value);
    erase(key);
  }
}

tObject* tCloneableExternalizableHashMap::clone(i32&) const {
  auto* copy = new (std::nothrow) tCloneableExternalizableHashMap(*this);
  return copy == nullptr ? nullptr : copy->getTObject();
}

void tCloneableExternalizableHashMap::clearAndDestroy(i32 status) {
  if (nERTRC100::isFatal(status)) return;
  for (auto& entry : *this) {
    if (entry.second != nullptr) nOBMOD100::deleteObject(entry.second);
  }
  clear();
  if (allocationFailed()) mergeCode(status, kStatusAllocationFailed);
}

tCloneableExternalizableHashMap* tCloneableExternalizableHashMap::deepClone(i32 status) const {
  if (nERTRC100::isFatal(status)) return nullptr;
  auto* copy = new (std::nothrow) tCloneableExternalizableHashMap();
  if (copy == nullptr) return nullptr;
  for (const auto& [key, value] : *this) {
    iCloneableExternalizable* cloned = nullptr;
    if (value != nullptr) {
      // Each value clones on its own copy of the status, so one failure leaves a null and does not
      // stop the others.
      i32 cloneStatus = status;
      tObject* object = value->clone(cloneStatus);
      // A clone that reports an error is incomplete (a map whose copy ran out of memory), so it
      // counts as failed.
      cloned = nERTRC100::isFatal(cloneStatus) ? nullptr : nOBMOD100::cast<iCloneableExternalizable>(object);
      if (cloned == nullptr && object != nullptr) nOBMOD100::deleteObject(object);
    }
    // A pair that finds no room loses its clone here, and isCompleteCopy notices the failure.
    if (!copy->insert(key, cloned) && cloned != nullptr) nOBMOD100::deleteObject(cloned);
  }
  return copy;
}

bool tCloneableExternalizableHashMap::isCompleteCopy(const tCloneableExternalizableHashMap* copy) const {
  if (copy == nullptr || copy->allocationFailed() || copy->size() != size()) return false;
  for (const auto& [key, value] : *this) {
    iCloneableExternalizable* const* cloned = copy->find(key);
    if (value != nullptr && (cloned == nullptr || *cloned == nullptr)) return false;
  }
  return true;
}

}  // namespace nGENPX4ACQRT100
