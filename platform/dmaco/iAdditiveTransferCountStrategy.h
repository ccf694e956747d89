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
  // Raises the error with which the device refused a transfer count that went out, once the answer to
  // the last one has come; nothing when the device took every count or does not say. A refused count is
  // never answered with a transfer, so an end that drains the granted transfers asks first.
  virtual void takeRefusal(nERTRC100::tStatus2& status) { (void)status; }
};

}  // namespace nDMACO100
