/*
 * Streams and copies a vector of object pointers that it does not own. It also supplies the
 * single-object read that the hash map shares. A null element is written and counted but skipped
 * on reading, so a vector can come back shorter.
 */
#include "source/general/tCloneableExternalizableVector.h"

#include <new>

namespace nGENPX4ACQRT100 {

using nERTRC100::kStatusAllocationFailed;
using nERTRC100::kStatusWrongClass;
using nERTRC100::mergeCode;

iCloneableExternalizable* readContainedObject(iObjectReader& reader, i32& status, bool& present) {
  tObject* object = reader.readObject(status);
  // Set before the cast, so that callers can tell a null object, which they skip, from one of the
  // wrong class, which also comes back as null.
  present = object != nullptr;
  if (object == nullptr) return nullptr;
  auto* element = nOBMOD100::cast<iCloneableExternalizable>(object);
  if (element == nullptr) {
    nOBMOD100::deleteObject(object);
    mergeCode(status, kStatusWrongClass);
  }
  return element;
}

void tCloneableExternalizableVector::writeExternal(iObjectWriter& writer, i32& status) const {
  writer.writeU32(static_cast<u32>(size()), status);
  for (const iCloneableExternalizable* element : *this) {
    if (nERTRC100::isFatal(status)) return;
    writer.writeObject(element, status);
  }
}

void tCloneableExternalizableVector::readExternal(iObjectReader& reader, i32& status) {
  if (nERTRC100::isFatal(status)) return;
  const std::size_t held = size();
  const u32 count = reader.readU32(status);
  for (u32 i = 0; i < count && !nERTRC100::isFatal(status); ++i) {
    bool present = false;
    iCloneableExternalizable* element = readContainedObject(reader, status, present);
    if (present && !pushBack(element) && element != nullptr) nOBMOD100::deleteObject(element);
  }
  if (allocationFailed()) mergeCode(status, kStatusAllocationFailed);
  if (!nERTRC100::isFatal(status)) return;
  // Nobody could take the elements of a failed read: the stream's reader drops the vector that holds
  // them without its elements.
  for (std::size_t i = size(); i-- > held;) {
    // Runs from the end down to the old size: with 2 elements held and 3 read, indices 4, 3 and 2
    // go. A null left by an object of the wrong class is only popped.
    if ((*this)[i] != nullptr) nOBMOD100::deleteObject((*this)[i]);
    popBack();
  }
}

tObject* tCloneableExternalizableVector::clone(i32&) const {
  auto* copy = new (std::nothrow) tCloneableExternalizableVector(*this);
  return copy == nullptr ? nullptr : copy->getTObject();
}

}  // namespace nGENPX4ACQRT100
