#pragma once
// A control parameter block over a fixed run of bytes. Its reader takes values from the start, its
// writer puts values from the start, both in the object stream's form (little-endian, packed). A value
// that does not fit in what is left is neither read nor written and reports 88800.
#include "platform/obmod/tByteStream.h"
#include "platform/rslay/iPrimitiveSupervisor.h"

namespace nRSLAY100 {

class tControlParameterBlock final
    : public nOBMOD100::tBytesWriter<tControlParameterBlock, iControlParameterBlock> {
 public:
  // A block of `size` zero bytes, to be written. allocationFailed() tells when storage was refused.
  explicit tControlParameterBlock(std::size_t size);
  // A block holding a copy of `bytes`, to be read.
  explicit tControlParameterBlock(std::span<const u8> bytes);
  tControlParameterBlock(const tControlParameterBlock&) = delete;
  tControlParameterBlock& operator=(const tControlParameterBlock&) = delete;

  bool allocationFailed() const { return bytes_.allocationFailed(); }
  const u8* getData() const override { return bytes_.data(); }
  u8* getWritableData() override { return bytes_.data(); }
  u32 getSize() const override { return static_cast<u32>(bytes_.size()); }

  nKOSVA::tVector<u8> readByteVector(i32& status) override { return reader_.readByteVector(status); }
  nKOSVA::tVector<u16> readU16Vector(i32& status) override { return reader_.readU16Vector(status); }
  u8 readU8(i32& status) override { return reader_.readU8(status); }
  i16 readI16(i32& status) override { return reader_.readI16(status); }
  u16 readU16(i32& status) override { return reader_.readU16(status); }
  i32 readI32(i32& status) override { return reader_.readI32(status); }
  u32 readU32(i32& status) override { return reader_.readU32(status); }
  u64 readU64(i32& status) override { return reader_.readU64(status); }
  nOBMOD100::tObject* readObject(i32& status) override { return reader_.readObject(status); }
  u64 getRemaining() const override { return reader_.getRemaining(); }

  void writeByteVector(std::span<const u8> bytes, i32& status) override;
  void writeU16Vector(std::span<const u16> values, i32& status) override;

 private:
  // Whether `size` more bytes fit; else 88800. False with an error status too.
  friend class nOBMOD100::tBytesWriter<tControlParameterBlock, iControlParameterBlock>;
  bool fits(u64 size, i32& status);
  void put(u64 value, u32 width);
  void put(u64 value, u32 width, i32& status) {
    if (fits(width, status)) put(value, width);
  }

  nKOSVA::tVector<u8> bytes_;
  nOBMOD100::tByteStreamReader reader_;
  std::size_t written_ = 0;
};

}  // namespace nRSLAY100
