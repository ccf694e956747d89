/*
 * Forwards to the wrapped strategy and moves the shared counter by one per successful call,
 * whatever nonzero number was granted.
 */
#include "source/acqrn/zarvo/orvik/tOrvikLeafPools.h"

namespace nACQRT100 {

u32 tCountingStrategy::reserve(const nRSLAY100::iResourceIdentifier* identifier, tStatus2& status) {
  if (status.isFatal()) return 0;
  const u32 granted = inner_ != nullptr ? inner_->reserve(identifier, status) : 1;
  if (granted != 0 && counter_ != nullptr) counter_->increment();
  return granted;
}

void tCountingStrategy::release(const nRSLAY100::iResourceIdentifier* identifier, tStatus2& status) {
  // An error already in `status` must not stop the count from falling.
  tStatus2 scratch;
  if (inner_ != nullptr) inner_->release(identifier, scratch);
  if (scratch.isNotFatal() && counter_ != nullptr) counter_->decrement();
  status.merge(scratch);
}

}  // namespace nACQRT100
