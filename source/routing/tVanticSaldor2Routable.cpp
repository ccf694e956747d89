/*
 * Remembers the last value of each watched selector and counts the changes, so that a commit
 * sleeps only after a trigger line got a new value. addRoute compares and counts under the lock,
 * then appends the route's code and value to the caller's batch. commitRoutes reads the count,
 * sleeps with the lock free and takes off what it read; it sends nothing itself.
 */
#include "source/routing/tVanticSaldor2Routable.h"

#include <algorithm>

#include "source/acqrl/routeMaps.h"
#include "source/toolbox/tDeadlineTimer.h"

namespace nACQRT100 {

namespace {
// Raises what a platform call reported into its code.
void raiseCode(i32 code, tStatus2& status) {
  if (code < 0 && status.isNotFatal()) status.raise(code);
}
}  // namespace

tVanticSaldor2Routable::tVanticSaldor2Routable(nVNTLB100::iMessageDispatcher* dispatcher,
                                               nVNTLB100::iVTIDPool* pool, tStatus2& status)
    : tBatchingRoutable(dispatcher, pool, kInstance, status) {
  // Under an error lock_ stays null, which addRoute reports as a missing object and which
  // commitRoutes and hasChanged take as nothing to do.
  if (status.isFatal()) return;
  i32 code = 0;
  lock_ = nKOSVA::syncOpen({1, nKOSVA::kSyncKindLock, 0}, &code);
  raiseCode(code, status);
}

tVanticSaldor2Routable::~tVanticSaldor2Routable() {
  i32 code = 0;
  nKOSVA::syncClose(lock_, &code);
}

// A selector's first value counts as new, whatever it is: the values 5, 5, 6, 5 make three
// changes.
bool tVanticSaldor2Routable::remember(u32 selector, u32 value) {
  for (tLastValue& each : lastValues_) {
    if (each.selector != selector) continue;
    const bool changed = each.value != value;
    each.value = value;
    return changed;
  }
  if (!lastValues_.pushBack({selector, value})) {
    allocationFailed_ = 1;
    return false;
  }
  return true;
}

void tVanticSaldor2Routable::addRoute(u32 selector, u32 value, u8 /*vtid*/, tRouteBatch& batch,
                                      tStatus2& status) {
  if (status.isFatal()) return;
  if (std::find(std::begin(kWatchedSelectors), std::end(kWatchedSelectors), selector) !=
      std::end(kWatchedSelectors)) {
    i32 code = 0;
    if (lock_ == nullptr || lock_->acquire(nKOSVA::kSyncForever, &code) == 0) {
      raiseCode(code < 0 ? code : nERTRC100::kStatusMissingObject, status);
      return;
    }
    if (remember(selector, value)) ++changes_;
    // Nothing clears the flag, so one failed store makes every later watched route end in an
    // error.
    if (allocationFailed_ != 0) status.raise(nERTRC100::kStatusAllocationFailed);
    lock_->release(&code);
    if (status.isFatal()) return;
  }
  const u32 code = tSaldor2_RoutingMap::getRouteCode(selector, status);
  if (status.isNotFatal()) batch.append(code, value, status);
}

bool tVanticSaldor2Routable::hasChanged() {
  i32 code = 0;
  if (lock_ == nullptr || lock_->acquire(nKOSVA::kSyncForever, &code) == 0) return false;
  const bool changed = changes_ != 0;
  lock_->release(&code);
  return changed;
}

void tVanticSaldor2Routable::commitRoutes(tStatus2& status) {
  if (status.isFatal() || lock_ == nullptr) return;
  i32 code = 0;
  if (lock_->acquire(nKOSVA::kSyncForever, &code) == 0) return raiseCode(code, status);
  const u32 seen = changes_;
  lock_->release(&code);
  if (seen == 0) return;
  code = status.getCode();
  tDeadlineTimer timer;
  timer.setTimeout(kSettlingMs, nKOSVA::kTimeUnitMilliseconds, &code);
  timer.start(&code);
  timer.sleepUntilExpired(&code);
  raiseCode(code, status);
  i32 unlocking = 0;
  if (lock_->acquire(nKOSVA::kSyncForever, &unlocking) == 0) return raiseCode(unlocking, status);
  // Subtracting instead of clearing keeps late changes: with 2 seen and 1 more during the sleep, 3
  // - 2 leaves 1.
  changes_ -= seen;
  lock_->release(&unlocking);
}

}  // namespace nACQRT100
