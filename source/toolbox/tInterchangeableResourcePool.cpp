/*
 * Grants members in two steps: reserve only answers whether a request can be met and marks
 * nothing, while reserveResource sets the in-use marks once the base class has granted it. The
 * identifier's current index ties a reservation to its release, since it tells release which
 * member to free. A device identifier skips the index and works on all the marks at once.
 */
#include "source/toolbox/tInterchangeableResourcePool.h"

#include <limits>

#include "platform/rslay/tGeneralIdentifier.h"

namespace nACQRT100 {

using nERTRC100::kStatusAlreadyReserved;
using nERTRC100::kStatusCountTooLarge;
using nERTRC100::kStatusOutOfRange;

const tMutableNumberIdentifier* tInterchangeableResourcePool::memberIdentifier(
    const iResourceIdentifier* identifier, tStatus2& status) {
  const auto* member = nOBMOD100::cast<tMutableNumberIdentifier>(identifier);
  if (member == nullptr) status.raise(nERTRC100::kStatusWrongClass);
  return member;
}

namespace {
// A reservation of the whole device names no member: it holds them all.
bool namesTheDevice(const iResourceIdentifier* identifier) {
  return nOBMOD100::cast<nRSLAY100::tGUIDIdentifier>(identifier) != nullptr;
}
}  // namespace

void tInterchangeableResourcePool::markAll(u32 inUse) {
  for (tMember& each : members_) each.inUse = inUse;
}

u32 tInterchangeableResourcePool::reserve(const iResourceIdentifier* identifier, tStatus2& status) {
  if (status.isFatal()) return 0;
  if (namesTheDevice(identifier)) {
    // One taken member is enough to refuse the whole device; a pool without members has none taken
    // and grants it.
    if (isReserved(status) == 0) return 1;
    status.raise(kStatusAlreadyReserved);
    return 0;
  }
  const tMutableNumberIdentifier* member = memberIdentifier(identifier, status);
  if (member == nullptr) return 0;
  const i32 index = member->getCurrent();
  if (index >= 0 && members_.size() > std::numeric_limits<u32>::max()) {
    status.raise(kStatusCountTooLarge);
    return 0;
  }
  // With four members, -1 to 3 pass while -2 and 4 are refused, so the subscript below gets a
  // valid index.
  if (isOutOfRange(index)) {
    status.raise(kStatusOutOfRange);
    return 0;
  }
  // Stays false when any member is asked of an empty pool, which is then refused as already
  // reserved.
  bool free = false;
  if (index == tMutableNumberIdentifier::kAnyMember) {
    for (const tMember& each : members_) free = free || each.inUse == 0;
  } else {
    free = members_[static_cast<std::size_t>(index)].inUse == 0;
  }
  if (!free) status.raise(kStatusAlreadyReserved);
  return free ? 1 : 0;
}

iResourcePool* tInterchangeableResourcePool::reserveResource(const iResourceIdentifier* identifier,
                                                             nRSLAY100::iRuntimeFacade* facade,
                                                             tStatus2& status) {
  iResourcePool* granted = tLeafResourcePool::reserveResource(identifier, facade, status);
  if (granted == nullptr) return nullptr;
  if (namesTheDevice(identifier)) {
    markAll(1);
    return granted;
  }
  const tMutableNumberIdentifier* member = memberIdentifier(identifier, status);
  if (member == nullptr) return nullptr;
  const i32 index = member->getCurrent();
  if (isOutOfRange(index)) {
    status.raise(kStatusOutOfRange);
    return nullptr;
  }
  if (index == tMutableNumberIdentifier::kAnyMember) {
    // The lowest free member wins: with marks 1, 0, 0 the search stops at 1, marks that member and
    // stores 1 as the current index for release to read.
    std::size_t first = 0;
    while (first < members_.size() && members_[first].inUse != 0) ++first;
    if (first < members_.size()) members_[first].inUse = 1;
    if (status.isNotFatal()) member->setCurrent(static_cast<i32>(first));
    return first < members_.size() ? members_[first].resource : granted;
  }
  tMember& asked = members_[static_cast<std::size_t>(index)];
  if (asked.inUse != 0) return granted;
  asked.inUse = 1;
  return asked.resource;
}

void tInterchangeableResourcePool::release(const iResourceIdentifier* identifier, tStatus2& status) {
  if (namesTheDevice(identifier)) return markAll(0);
  tStatus2 scratch;
  const tMutableNumberIdentifier* member = memberIdentifier(identifier, scratch);
  if (member != nullptr) {
    const i32 index = member->getCurrent();
    // An index still at -1 names no member, and the check then leaves the marks alone.
    if (index >= 0 && static_cast<u64>(index) < members_.size())
      members_[static_cast<std::size_t>(index)].inUse = 0;
    // Without this, a request for any member that got member 1 would ask for member 1 next time
    // instead of searching again.
    if (scratch.isNotFatal()) member->setCurrent(member->getRequested());
  }
  status.merge(scratch);
}

u32 tInterchangeableResourcePool::isReserved(tStatus2& /*status*/) const {
  for (const tMember& each : members_) {
    if (each.inUse != 0) return 1;
  }
  return 0;
}

}  // namespace nACQRT100
