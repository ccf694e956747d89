#include "source/firmware/tVanticDataWriter.h"

namespace nVNTLB100 {

using nERTRC100::kStatusAllocationFailed;
using nERTRC100::kStatusCountTooLarge;
using nERTRC100::kStatusInvalidRequest;
using nERTRC100::kStatusMalformedPacket;

namespace {
void putBigEndian(u8* at, u32 value, u32 width) {
  for (u32 i = 0; i < width; ++i) at[i] = static_cast<u8>(value >> (8 * (width - 1 - i)));
}
u32 getBigEndian(const u8* at, u32 width) {
  u32 value = 0;
  for (u32 i = 0; i < width; ++i) value = (value << 8) | at[i];
  return value;
}
}  // namespace

u8* tVanticDataWriter::take(u32 size, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (message_ != nullptr && message_->isClosed()) {
    status.raise(kStatusInvalidRequest);
    return nullptr;
  }
  if (cursor_ > end_ || size > static_cast<std::size_t>(end_ - cursor_)) {
    status.raise(kStatusMalformedPacket);
    return nullptr;
  }
  u8* at = cursor_;
  cursor_ += size;
  if (message_ != nullptr) message_->noteWritten(cursor_);
  return at;
}

bool tVanticDataWriter::lengthFits(bool fits, tStatus2& status) {
  if (status.isFatal()) return false;
  if (!fits) status.raise(kStatusCountTooLarge);
  return fits;
}

void tVanticDataWriter::writeU8(u8 value, tStatus2& status) {
  if (u8* at = take(1, status)) *at = value;
}

void tVanticDataWriter::writeU16(u16 value, tStatus2& status) {
  if (u8* at = take(2, status)) putBigEndian(at, value, 2);
}

void tVanticDataWriter::writeU32(u32 value, tStatus2& status) {
  if (u8* at = take(4, status)) putBigEndian(at, value, 4);
}

void tVanticDataWriter::writeU16Array(std::span<const u16> values, tStatus2& status) {
  if (!lengthFits(nEncoding::fitsLength(values), status)) return;
  u8* at = take(nEncoding::size(values), status);
  if (at == nullptr) return;
  putBigEndian(at, nEncoding::size(values), 2);
  for (std::size_t i = 0; i < values.size(); ++i) putBigEndian(at + 2 + 2 * i, values[i], 2);
}

void tVanticDataWriter::writeU32Array(std::span<const u32> values, tStatus2& status) {
  if (!lengthFits(nEncoding::fitsLength(values), status)) return;
  u8* at = take(nEncoding::size(values), status);
  if (at == nullptr) return;
  putBigEndian(at, static_cast<u16>(2 + 4 * values.size()), 4);
  for (std::size_t i = 0; i < values.size(); ++i) putBigEndian(at + 4 + 4 * i, values[i], 4);
}

void tVanticDataWriter::writeByteArray(std::span<const u8> bytes, tStatus2& status) {
  if (!lengthFits(nEncoding::fitsLength(bytes), status)) return;
  u8* at = take(nEncoding::size(bytes), status);
  if (at == nullptr) return;
  putBigEndian(at, nEncoding::size(bytes), 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) at[2 + i] = bytes[i];
}

tVanticDataReader::tVanticDataReader(std::span<const u8> payload)
    : cursor_(payload.data() + (payload.size() < kReplyHeaderSize ? payload.size() : kReplyHeaderSize)),
      end_(payload.data() + payload.size()) {}

const u8* tVanticDataReader::take(u32 size, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (size > remaining()) {
    status.raise(kStatusMalformedPacket);
    return nullptr;
  }
  const u8* at = cursor_;
  cursor_ += size;
  return at;
}

tStatus2 tVanticDataReader::readStatus() {
  tStatus2 result;
  const u8* start = cursor_;
  const u16 length = readU16(result);
  if (result.isFatal()) return result;
  if (length < 2 || (length > 2 && length < 6) || length > end_ - start) {
    result.raise(kStatusMalformedPacket);
    return result;
  }
  if (length > 2) {
    const auto code = static_cast<i32>(readU32(result));
    if (code != 0) result.raise(code);
  }
  cursor_ = start + length;
  return result;
}

tVanticDataReader tVanticDataReader::afterStatus(const tRequestContext& context, tStatus2& status) {
  const tReplyObject* reply = context.replyObject();
  if (reply == nullptr && status.isNotFatal()) {
    status.raise(kStatusAllocationFailed, nERTRC100::kComponentModule, "tRequestContext", 0);
  }
  tVanticDataReader reader(reply != nullptr && status.isNotFatal() ? reply->payload()
                                                                   : std::span<const u8>());
  status.merge(reader.readStatus());
  return reader;
}

void tVanticDataReader::readReplyU8Pair(const tRequestContext& context, u8& first, u8& second,
                                        tStatus2& status) {
  tVanticDataReader reader = afterStatus(context, status);
  if (status.isFatal()) return;
  first = reader.readU8(status);
  second = reader.readU8(status);
}

u16 tVanticDataReader::readReplyU16(const tRequestContext& context, tStatus2& status) {
  tVanticDataReader reader = afterStatus(context, status);
  return status.isFatal() ? 0xFFFF : reader.readU16(status);
}

u8 tVanticDataReader::readU8(tStatus2& status) {
  const u8* at = take(1, status);
  return at != nullptr ? *at : 0xFF;
}

u16 tVanticDataReader::readU16(tStatus2& status) {
  const u8* at = take(2, status);
  return at != nullptr ? static_cast<u16>(getBigEndian(at, 2)) : 0xFFFF;
}

u32 tVanticDataReader::readU32(tStatus2& status) {
  const u8* at = take(4, status);
  return at != nullptr ? getBigEndian(at, 4) : 0xFFFFFFFF;
}

void tVanticDataReader::readByteArray(nKOSVA::tVector<u8>& bytes, tStatus2& status) {
  const u16 length = readU16(status);
  if (status.isFatal()) return;
  if (length < 2) {
    status.raise(kStatusMalformedPacket);
    return;
  }
  const u8* at = take(length - 2, status);
  if (at == nullptr) return;
  if (!bytes.assign(std::span<const u8>(at, length - 2))) status.raise(kStatusAllocationFailed);
}

void tVanticDataReader::readU32Array(nKOSVA::tVector<u32>& values, tStatus2& status) {
  const u32 length = readU32(status);
  if (status.isFatal()) return;
  values.clear();
  if (length < 2 || (length - 2) % 4 != 0) {
    status.raise(kStatusMalformedPacket);
    return;
  }
  const u32 count = (length - 2) / 4;
  const u8* at = take(4 * count, status);
  if (at == nullptr) return;
  if (!values.reserve(count)) {
    status.raise(kStatusAllocationFailed);
    return;
  }
  for (std::size_t i = 0; i < count; ++i) values.pushBack(getBigEndian(at + 4 * i, 4));
}

}  // namespace nVNTLB100
