/*
 * Checks a pair of parameter blocks against their record sizes, then exposes their bytes for
 * little-endian access. The views are set after both checks pass, so a refused pair leaves them
 * empty.
 */
#include "source/acqrn/digitizer/tSerializedParameters.h"

namespace nDGZRT4ACQRT100 {

tSerializedParameters::tSerializedParameters(nRSLAY100::iControlParameterBlock* in,
                                             nRSLAY100::iControlParameterBlock* out, u32 inRecord,
                                             u32 outRecord, i32 tooSmall, tStatus2& status) {
  if (status.isFatal()) return;
  if (in == nullptr || out == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject);
    return;
  }
  if (in->getSize() < inRecord || out->getSize() < outRecord) {
    status.raise(tooSmall);
    return;
  }
  in_ = {in->getData(), in->getSize()};
  out_ = {out->getWritableData(), out->getSize()};
  valid_ = true;
}

// The caller keeps offset + 3 inside the in block; the bytes 34 12 00 00 (hex) read as 0x1234.
u32 tSerializedParameters::inU32(u32 offset) const {
  u32 value = 0;
  for (u32 i = 0; i < 4; ++i) value |= u32{in_[offset + i]} << (8 * i);
  return value;
}

// Lowest byte first: 0x1234 with width 2 stores 34, then 12.
void tSerializedParameters::putOut(u32 offset, u64 value, u32 width) const {
  for (u32 i = 0; i < width; ++i) out_[offset + i] = static_cast<u8>(value >> (8 * i));
}

}  // namespace nDGZRT4ACQRT100
