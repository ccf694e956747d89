#include "source/general/tCloneableExternalizableVector.h"

#include <new>

namespace nGENPX4ACQRT100 {
namespace {

using nERTRC100::kStatusAllocationFailed;
using nERTRC100::kStatusWrongClass;
using nERTRC100::mergeCode;

// Reads one object and casts it: the element, or null with -89000 and the object deleted when it is
// of the wrong class. `present` tells whether the stream held an object at all.
iCloneableExternalizable* readElement(iObjectReader& reader, i32& status, bool& present) {
  tObject* object = reader.readObject(status);
  present = object != nullptr;
  if (object == nullptr) return nullptr;
  auto* element = nOBMOD100::cast<iCloneableExternalizable>(object);
  if (element == nullptr) {
    nOBMOD100::deleteObject(object);
    mergeCode(status, kStatusWrongClass);
  }
  return element;
}

template <class Container>
tObject* shallowCopy(const Container& container) {
  Container* copy = new (std::nothrow) Container(container);
  return copy == nullptr ? nullptr : copy->getTObject();
}

}  // namespace

void tCloneableExternalizableVector::writeExternal(iObjectWriter& writer, i32& status) const {
  writer.writeU32(static_cast<u32>(size()), status);
  for (const iCloneableExternalizable* element : *this) {
    if (nERTRC100::isFatal(status)) return;
    writer.writeObject(element, status);
  }
}

void tCloneableExternalizableVector::readExternal(iObjectReader& reader, i32& status) {
  if (nERTRC100::isFatal(status)) return;
  const u32 count = reader.readU32(status);
  for (u32 i = 0; i < count && !nERTRC100::isFatal(status); ++i) {
    bool present = false;
    iCloneableExternalizable* element = readElement(reader, status, present);
    if (present) pushBack(element);
  }
  if (allocationFailed()) mergeCode(status, kStatusAllocationFailed);
}

tObject* tCloneableExternalizableVector::clone(i32&) const { return shallowCopy(*this); }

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
  for (u32 i = 0; i < count && !nERTRC100::isFatal(status); ++i) {
    const u32 key = reader.readU32(status);
    bool present = false;
    iCloneableExternalizable* value = readElement(reader, status, present);
    if (!present) continue;
    if (!insert(key, value) && value != nullptr) nOBMOD100::deleteObject(value);
  }
  if (allocationFailed()) mergeCode(status, kStatusAllocationFailed);
}

tObject* tCloneableExternalizableHashMap::clone(i32&) const { return shallowCopy(*this); }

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
      i32 cloneStatus = status;
      tObject* object = value->clone(cloneStatus);
      cloned = nOBMOD100::cast<iCloneableExternalizable>(object);
      if (cloned == nullptr && object != nullptr) nOBMOD100::deleteObject(object);
    }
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
