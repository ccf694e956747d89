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

}  // namespace nACQRT100
