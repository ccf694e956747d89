#pragma once
// A fixed run of bytes that a settings class carries as one item: its values lie little-endian at
// fixed offsets. In the external form it is its length as a u32 and then each byte as an 8-bit value;
// a reader refuses a length other than the block's own with -50150 and reads nothing into it.
#include <array>
#include <cstring>

#include "platform/ertrc/statusCodes.h"
#include "platform/obmod/iExternalizable.h"

namespace nACQRT100 {

template <u32 N>
struct tByteBlock {
  static constexpr u32 kSize = N;
  std::array<u8, N> bytes{};

  bool operator==(const tByteBlock&) const = default;

  template <class T>
  T at(u32 offset) const {
    static_assert(std::is_unsigned_v<T>);
    T value = 0;
    for (u32 i = 0; i < sizeof(T); ++i) value |= static_cast<T>(T{bytes[offset + i]} << (8 * i));
    return value;
  }
  u32 u32At(u32 offset) const { return at<u32>(offset); }
  template <class T>
  void put(u32 offset, T value) {
    for (u32 i = 0; i < sizeof(T); ++i) bytes[offset + i] = static_cast<u8>(value >> (8 * i));
  }
  void putU32(u32 offset, u32 value) { put<u32>(offset, value); }
  // u32 `value` at each of the offsets.
  void fill(std::initializer_list<u32> offsets, u32 value) {
    for (u32 offset : offsets) putU32(offset, value);
  }

  void write(nOBMOD100::iObjectWriter& writer, i32& status) const {
    writer.writeU32(N, status);
    for (u8 value : bytes) writer.writeU8(value, status);
  }
  void read(nOBMOD100::iObjectReader& reader, i32& status) {
    const u32 length = reader.readU32(status);
    if (nERTRC100::isFatal(status)) return;
    if (length != N) return nERTRC100::mergeCode(status, nERTRC100::kStatusInvalidRequest);
    std::array<u8, N> read{};
    for (u8& value : read) value = reader.readU8(status);
    if (!nERTRC100::isFatal(status)) bytes = read;
  }
  // The bytes a block takes in a stream.
  static constexpr u32 kStreamSize = 4 + N;
};

}  // namespace nACQRT100
