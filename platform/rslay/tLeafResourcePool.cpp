/*
 * Hands out one leaf pool at a time through its strategy: a nonzero answer from the strategy makes
 * the pool answer itself as the grant. The parent pointer plays no part in that; it only records
 * membership, which isEmpty reads.
 */
#include "platform/rslay/tLeafResourcePool.h"

namespace nRSLAY100 {

u32 tExclusiveReservationStrategy::reserve(const iResourceIdentifier*, tStatus2& status) {
  if (status.isFatal()) return 0;
  if (reserved_ != 0) {
    status.raise(nERTRC100::kStatusAlreadyReserved);
    return 0;
  }
  reserved_ = 1;
  return 1;
}

void tExclusiveReservationStrategy::release(const iResourceIdentifier*, tStatus2&) { reserved_ = 0; }

void tLeafResourcePool::addResource(const iResourceIdentifier*, iResourcePool* parent, tStatus2& status) {
  if (status.isNotFatal()) parent_ = parent;
}

void tLeafResourcePool::removeResource(const iResourceIdentifier*, tStatus2&, u32) { parent_ = nullptr; }

iResourcePool* tLeafResourcePool::reserveResource(const iResourceIdentifier* identifier, iRuntimeFacade*,
                                                  tStatus2& status) {
  if (status.isFatal() || getStrategy().reserve(identifier, status) == 0) return nullptr;
  // A strategy may answer nonzero and still leave an error, so the reservation is handed back
  // before refusing. The scratch status keeps the release apart from the caller's error.
  if (status.isFatal()) {
    tStatus2 scratch;
    getStrategy().release(identifier, scratch);
    return nullptr;
  }
  return this;
}

void tLeafResourcePool::releaseResource(const iResourceIdentifier* identifier, iRuntimeFacade*,
                                        tStatus2& status) {
  getStrategy().release(identifier, status);
}

u32 tLeafResourcePool::isEmpty(tStatus2&) const { return parent_ == nullptr ? 1 : 0; }

}  // namespace nRSLAY100
