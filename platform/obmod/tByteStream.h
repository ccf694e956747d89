#pragma once
// The object writer and reader over bytes. Values are little-endian, untagged and packed; a vector is
// its u32 count and its elements; an object is its class name (a byte vector) and its body, an empty
// name standing for null.
#include "platform/obmod/iExternalizable.h"

namespace nOBMOD100 {

// Writes an object as its class name (a byte vector) and its body, or null as an empty name, through
// any writer.
void writeNamedObject(iObjectWriter& writer, const iExternalizable* object, i32& status);

// The typed writes of a writer over bytes: each value goes out as its low `width` bytes, least
// significant first, through Derived's `put(value, width, status)`. Base is the writer interface, or
// an interface derived from it.
template <class Derived, class Base = iObjectWriter>
class tBytesWriter : public Base {
 public:
  void writeU8(u8 value, i32& status) override { self().put(value, 1, status); }
  void writeI16(i16 value, i32& status) override { self().put(static_cast<u16>(value), 2, status); }
  void writeU16(u16 value, i32& status) override { self().put(value, 2, status); }
  void writeI32(i32 value, i32& status) override { self().put(static_cast<u32>(value), 4, status); }
  void writeU32(u32 value, i32& status) override { self().put(value, 4, status); }
  void writeU64(u64 value, i32& status) override { self().put(value, 8, status); }
  void writeObject(const iExternalizable* object, i32& status) override {
    writeNamedObject(*this, object, status);
  }

 private:
  Derived& self() { return static_cast<Derived&>(*this); }
};

class tByteStreamWriter final : public tBytesWriter<tByteStreamWriter> {
 public:
  void writeByteVector(std::span<const u8> bytes, i32& status) override;
  void writeU16Vector(std::span<const u16> values, i32& status) override;

  std::span<const u8> getBytes() const { return bytes_.span(); }

 private:
  friend class tBytesWriter<tByteStreamWriter>;
  // Appends the low `width` bytes of `value`; -50352 when storage is refused.
  void put(u64 value, u32 width, i32& status);
  void putCount(std::size_t count, i32& status);

  nKOSVA::tVector<u8> bytes_;
};

class tByteStreamReader final : public iObjectReader {
 public:
  // Objects nest at most this deep; a deeper stream is refused with -50150.
  static constexpr u32 kMaxDepth = 32;

  // Reading past the end reports `pastEndCode`: -50150 for a stream; a parameter block passes its own.
  explicit tByteStreamReader(std::span<const u8> bytes, i32 pastEndCode = nERTRC100::kStatusInvalidRequest)
      : bytes_(bytes), pastEndCode_(pastEndCode) {}

  nKOSVA::tVector<u8> readByteVector(i32& status) override;
  nKOSVA::tVector<u16> readU16Vector(i32& status) override;
  u8 readU8(i32& status) override { return static_cast<u8>(take(1, status)); }
  i16 readI16(i32& status) override { return static_cast<i16>(take(2, status)); }
  u16 readU16(i32& status) override { return static_cast<u16>(take(2, status)); }
  i32 readI32(i32& status) override { return static_cast<i32>(take(4, status)); }
  u32 readU32(i32& status) override { return static_cast<u32>(take(4, status)); }
  u64 readU64(i32& status) override { return take(8, status); }
  tObject* readObject(i32& status) override;
  u64 getRemaining() const override { return bytes_.size() - position_; }

 private:
  // The next `width` bytes as a little-endian number; the past-end code and 0 past the end.
  u64 take(u32 width, i32& status);
  // A count whose elements of `width` bytes the rest of the stream can hold; else the past-end code and 0.
  u32 takeCount(u32 width, i32& status);

  std::span<const u8> bytes_;
  i32 pastEndCode_;
  std::size_t position_ = 0;
  u32 depth_ = 0;
};

}  // namespace nOBMOD100
