#pragma once
// How a transfer reports the counts it adds to a device's stream, without waiting: each operation
// answers 1 when the count went out and 0 when it was dropped or failed.
#include "platform/ertrc/tStatus2.h"

namespace nDMACO100 {

class iAdditiveTransferCountStrategy {
 public:
  virtual ~iAdditiveTransferCountStrategy() = default;
  virtual u32 addTransferCount(u32 count, nERTRC100::tStatus2& status) = 0;
  virtual u32 addReleaseCount(u32 count, nERTRC100::tStatus2& status) = 0;
};

}  // namespace nDMACO100
