#pragma once
// The external form of objects: a class writes and reads itself through an object writer and reader,
// and can clone itself.
#include <span>

#include "platform/obmod/tObject.h"

namespace nOBMOD100 {

class iExternalizable;

// Typed values go out one after the other; every operation does nothing when `status` is an error.
class iObjectWriter {
 public:
  virtual ~iObjectWriter() = default;
  virtual void writeByteVector(std::span<const u8> bytes, i32& status) = 0;
  virtual void writeU16Vector(std::span<const u16> values, i32& status) = 0;
  virtual void writeU8(u8 value, i32& status) = 0;
  virtual void writeI16(i16 value, i32& status) = 0;
  virtual void writeU16(u16 value, i32& status) = 0;
  virtual void writeI32(i32 value, i32& status) = 0;
  virtual void writeU32(u32 value, i32& status) = 0;
  virtual void writeU64(u64 value, i32& status) = 0;
  // Writes the object's class name and then the object; null writes an empty name.
  virtual void writeObject(const iExternalizable* object, i32& status) = 0;
};

// Reads what a writer wrote, in the same order. Once `status` holds an error every read does
// nothing and answers 0 (or an empty vector, or null).
class iObjectReader {
 public:
  virtual ~iObjectReader() = default;
  virtual nKOSVA::tVector<u8> readByteVector(i32& status) = 0;
  virtual nKOSVA::tVector<u16> readU16Vector(i32& status) = 0;
  virtual u8 readU8(i32& status) = 0;
  virtual i16 readI16(i32& status) = 0;
  virtual u16 readU16(i32& status) = 0;
  virtual i32 readI32(i32& status) = 0;
  virtual u32 readU32(i32& status) = 0;
  virtual u64 readU64(i32& status) = 0;
  // A new object of the class named in the stream, read by itself; null for an empty name. The
  // caller owns it and casts it.
  virtual tObject* readObject(i32& status) = 0;
  // Bytes not yet read, so that a reader can refuse a count the rest of the stream cannot hold.
  virtual u64 getRemaining() const = 0;
};

class iExternalizable : public tClassHead<iExternalizable, "nOBMOD100::iExternalizable"> {
 public:
  virtual void writeExternal(iObjectWriter& writer, i32& status) const = 0;
  virtual void readExternal(iObjectReader& reader, i32& status) = 0;
};

class iCloneable : public tClassHead<iCloneable, "nOBMOD100::iCloneable"> {
 public:
  // A new object of the same class with the same contents, or null.
  virtual tObject* clone(i32& status) const = 0;
};

class iCloneableExternalizable
    : public tClassHead<iCloneableExternalizable, "nOBMOD100::iCloneableExternalizable", iExternalizable,
                        iCloneable> {};

// Creates an object of `T`'s registered class and casts it; on a failed cast -89000 and the object is
// deleted again. The usual first step of clone.
template <class T>
T* newRegisteredInstance(i32& status) {
  tClass type = T::staticGetClass(status);
  tObject* object = type.newInstance(status);
  if (object == nullptr) return nullptr;
  T* typed = cast<T>(object);
  if (typed == nullptr) {
    i32 scratch = 0;
    type.deleteInstance(object, scratch);
    if (status >= 0) status = nERTRC100::kStatusWrongClass;
  }
  return typed;
}

// Deletes an object that was created by name, through its class.
void deleteObject(tObject* object);

}  // namespace nOBMOD100
