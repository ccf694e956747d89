#pragma once
// The checks of control's parameter operations: that a block was passed, and what a typed read or
// write of the block reported.
#include "platform/rslay/iPrimitiveSupervisor.h"

namespace nACQRT100 {

using nERTRC100::tStatus2;

class tParameterBlockValidateHelper {
 public:
  // -50004 when the block is null; nothing with an error status.
  static void validate(const nRSLAY100::iControlParameterBlock* block, tStatus2& status);
  // With a good status: an error of the block becomes the status, and its 88800 (a read or write
  // past the block's end) becomes -50150; every other code is dropped.
  static void mergeBlockStatus(const tStatus2& blockStatus, tStatus2& status);
};

// The typed items of one block, read or written in order, with the block's own code kept for
// mergeBlockStatus.
class tBlockItems {
 public:
  explicit tBlockItems(nRSLAY100::iControlParameterBlock& block) : block_(block) {}

  u8 readU8() { return block_.readU8(code_); }
  u16 readU16() { return block_.readU16(code_); }
  u32 readU32() { return block_.readU32(code_); }
  i32 readI32() { return block_.readI32(code_); }
  i16 readI16() { return block_.readI16(code_); }
  void writeU8(u8 value) { block_.writeU8(value, code_); }
  void writeU16(u16 value) { block_.writeU16(value, code_); }
  void writeU32(u32 value) { block_.writeU32(value, code_); }
  void writeI32(i32 value) { block_.writeI32(value, code_); }
  // Hands the block's code to `status` by the rule of mergeBlockStatus.
  void merge(tStatus2& status) const {
    tParameterBlockValidateHelper::mergeBlockStatus(tStatus2(code_), status);
  }

 private:
  nRSLAY100::iControlParameterBlock& block_;
  i32 code_ = 0;
};

}  // namespace nACQRT100
