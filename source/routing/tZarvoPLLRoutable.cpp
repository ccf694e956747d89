/*
 * Keeps the latest value of each selector until a commit hands the pending ones to the primitive;
 * a second route before the commit replaces the first.
 */
#include "source/routing/tZarvoPLLRoutable.h"

namespace nACQRT100 {

void tZarvoPLLRoutable::route(u32 selector, u32 value, tStatus2& /*status*/) {
  if (selector >= std::size(values_)) return;
  values_[selector] = {value, 1};
}

void tZarvoPLLRoutable::commitRoutes(tStatus2& status) {
  if (status.isFatal()) return;
  if (values_[kDividerA].pending != 0) {
    pll_->setFieldA(values_[kDividerA].value);
    values_[kDividerA].pending = 0;
  }
  if (values_[kDividerB].pending != 0) {
    pll_->setFieldB(values_[kDividerB].value);
    values_[kDividerB].pending = 0;
  }
  // With only the dividers pending, the commit sets their fields and ends without `apply`.
  if (values_[kReference].pending != 0) {
    pll_->setReferenceSelector(values_[kReference].value);
    values_[kReference].pending = 0;
    pll_->apply(status);
  }
}

}  // namespace nACQRT100
