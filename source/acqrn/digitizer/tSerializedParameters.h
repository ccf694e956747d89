#pragma once
// The fixed parts of a control code's parameter blocks: both blocks must hold at least their record,
// and the views point into the blocks' own bytes, so what lies behind a record is the code's variable
// part. An empty record counts one byte.
#include <span>

#include "platform/rslay/iPrimitiveSupervisor.h"

namespace nDGZRT4ACQRT100 {

using nERTRC100::tStatus2;

class tSerializedParameters {
 public:
  // No blocks: the view of a code that takes none.
  tSerializedParameters() = default;
  // -50004 for a missing block; `tooSmall` for a block smaller than its record. No view is made then.
  tSerializedParameters(nRSLAY100::iControlParameterBlock* in, nRSLAY100::iControlParameterBlock* out,
                        u32 inRecord, u32 outRecord, i32 tooSmall, tStatus2& status);

  bool valid() const { return valid_; }
  // The whole blocks: the record and the variable part behind it.
  std::span<const u8> in() const { return in_; }
  std::span<u8> out() const { return out_; }
  // The little-endian u32 at byte `offset` of the in block.
  u32 inU32(u32 offset) const;
  void putOut(u32 offset, u64 value, u32 width) const;

 private:
  bool valid_ = false;
  std::span<const u8> in_;
  std::span<u8> out_;
};

}  // namespace nDGZRT4ACQRT100
