#include "platform/rslay/tControlParameterBlock.h"

namespace nRSLAY100 {

using nERTRC100::kStatusBlockTooShort;

namespace {

// The bytes after they took their contents; the reader reads them where they then lie.
std::span<const u8> filled(nKOSVA::tVector<u8>& bytes, std::size_t size) {
  bytes.resize(size);
  return bytes.span();
}

std::span<const u8> filled(nKOSVA::tVector<u8>& bytes, std::span<const u8> contents) {
  bytes.assign(contents);
  return bytes.span();
}

}  // namespace

tControlParameterBlock::tControlParameterBlock(std::size_t size)
    : reader_(filled(bytes_, size), kStatusBlockTooShort) {}

tControlParameterBlock::tControlParameterBlock(std::span<const u8> bytes)
    : reader_(filled(bytes_, bytes), kStatusBlockTooShort) {}

bool tControlParameterBlock::fits(u64 size, i32& status) {
  if (status < 0) return false;
  if (size > bytes_.size() - written_) {
    nERTRC100::mergeCode(status, kStatusBlockTooShort);
    return false;
  }
  return true;
}

void tControlParameterBlock::put(u64 value, u32 width) {
  for (u32 i = 0; i < width; ++i) bytes_[written_++] = static_cast<u8>(value >> (8 * i));
}

void tControlParameterBlock::writeByteVector(std::span<const u8> bytes, i32& status) {
  if (!fits(4 + u64{bytes.size()}, status)) return;
  put(bytes.size(), 4);
  for (u8 byte : bytes) put(byte, 1);
}

void tControlParameterBlock::writeU16Vector(std::span<const u16> values, i32& status) {
  if (!fits(4 + 2 * u64{values.size()}, status)) return;
  put(values.size(), 4);
  for (u16 value : values) put(value, 2);
}

}  // namespace nRSLAY100
