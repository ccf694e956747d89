#pragma once
// Writers and readers of the packet format: big-endian scalars and arrays whose length field counts
// itself. Both are plain cursors over a buffer they do not own, made on the stack for one message.
#include <span>

#include "platform/kosva/tVector.h"
#include "platform/vntlb/tRequestTransfer.h"

namespace nVNTLB100 {

// Bytes 0 to 7 of every request: transport bytes, flag, method, API id, class id, instance id.
inline constexpr u32 kRequestHeaderSize = 8;

// The encodings of the arguments, shared by the size computation and the writer.
namespace nEncoding {
inline constexpr u32 kArrayLengthLimit = 0xFFFF;
inline constexpr u32 size(u8) { return 1; }
inline constexpr u32 size(u16) { return 2; }
inline constexpr u32 size(u32) { return 4; }
inline u32 size(std::span<const u8> bytes) { return 2 + static_cast<u32>(bytes.size()); }
inline u32 size(std::span<const u16> values) { return 2 + 2 * static_cast<u32>(values.size()); }
inline u32 size(std::span<const u32> values) { return 4 + 4 * static_cast<u32>(values.size()); }
// Whether the array's length field can say how long it is.
inline constexpr bool fitsLength(u8) { return true; }
inline constexpr bool fitsLength(u16) { return true; }
inline constexpr bool fitsLength(u32) { return true; }
inline bool fitsLength(std::span<const u8> bytes) { return bytes.size() + 2 <= kArrayLengthLimit; }
inline bool fitsLength(std::span<const u16> values) { return 2 * values.size() + 2 <= kArrayLengthLimit; }
inline bool fitsLength(std::span<const u32> values) { return 4 * values.size() + 2 <= kArrayLengthLimit; }
}  // namespace nEncoding

// Every write does nothing when the status is an error. A field that does not fit before the end
// raises -228700 and writes nothing, an array too long for its length field raises -50175, and a write
// into a closed message raises -50150: in each case the request must not go out.
class tVanticDataWriter {
 public:
  tVanticDataWriter(u8* cursor, u8* end) : cursor_(cursor), end_(end) {}
  // Over a message from byte `offset`; each write tells the message how far it has written.
  tVanticDataWriter(tRequestMessage& message, u32 offset)
      : cursor_(message.begin() + offset), end_(message.end()), message_(&message) {}

  void writeU8(u8 value, tStatus2& status);
  void writeU16(u16 value, tStatus2& status);
  void writeU32(u32 value, tStatus2& status);
  void writeU16Array(std::span<const u16> values, tStatus2& status);
  // The length field holds 2 + 4n in its low 16 bits: it counts two bytes of itself and the elements.
  void writeU32Array(std::span<const u32> values, tStatus2& status);
  void writeByteArray(std::span<const u8> bytes, tStatus2& status);

  u8* cursor() const { return cursor_; }

 private:
  // Room for `size` bytes, or null after raising the failure.
  u8* take(u32 size, tStatus2& status);
  bool lengthFits(bool fits, tStatus2& status);

  u8* cursor_;
  u8* end_;
  tRequestMessage* message_ = nullptr;
};

// A read whose field is not there answers all ones, leaves the cursor and raises -228700. Nothing is
// read, and all ones answered, when the status is an error at entry.
class tVanticDataReader {
 public:
  static constexpr u32 kReplyHeaderSize = 6;

  tVanticDataReader(const u8* cursor, const u8* end) : cursor_(cursor), end_(end) {}
  // Over a reply payload, after its header.
  explicit tVanticDataReader(std::span<const u8> payload);

  // The reply's status record: a u16 length that counts itself and, when it is above 2, the i32 code.
  // Reading goes on after the record's length, so a longer record's extra bytes are skipped. A record
  // shorter than 2, of 3 to 5 bytes, or running past the payload is malformed: -228700.
  tStatus2 readStatus();
  // A reader over the context's current reply, after its status record, which is merged into
  // `status`; -50352 (from tRequestContext) without a reply object, and then an empty payload.
  static tVanticDataReader afterStatus(const tRequestContext& context, tStatus2& status);
  // Complete readers of a reply: the status record, merged, then the values when it is not an error.
  static void readReplyU8Pair(const tRequestContext& context, u8& first, u8& second, tStatus2& status);
  static u16 readReplyU16(const tRequestContext& context, tStatus2& status);
  u8 readU8(tStatus2& status);
  u16 readU16(tStatus2& status);
  u32 readU32(tStatus2& status);
  // Replaces the vector's contents with the array; a short array leaves the vector and the cursor just
  // after the length field, -50352 when the vector cannot grow.
  void readByteArray(nKOSVA::tVector<u8>& bytes, tStatus2& status);
  // A 4-byte length L, then (L - 2) / 4 values, after emptying the vector.
  void readU32Array(nKOSVA::tVector<u32>& values, tStatus2& status);

  const u8* cursor() const { return cursor_; }
  u32 remaining() const { return static_cast<u32>(end_ - cursor_); }

 private:
  const u8* take(u32 size, tStatus2& status);

  const u8* cursor_;
  const u8* end_;
};

}  // namespace nVNTLB100
