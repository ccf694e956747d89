/*
 * Keeps leaf pools under cloned identifiers and turns one request into grants from several of
 * them. Reserving lists the matching entries first, then asks each distinct strategy once and
 * rolls back at the first refusal. Releasing walks the entries again with the same matching and
 * skipping rules, so it reaches the same pools as long as the entries have not changed in between.
 * The lock is recursive and held across the calls into leaf pools, which may therefore call back
 * in on the same thread.
 */
#include "platform/rslay/tResourcePool.h"

#include <new>

#include "platform/rslay/tLeafResourcePool.h"

namespace nRSLAY100 {

using nERTRC100::kStatusAllocationFailed;
using nERTRC100::kStatusInvalidRequest;
using nERTRC100::kStatusMissingObject;

namespace {

// Both sides are asked because equalTo need not be symmetric: a broad identifier may equal a
// narrow one that does not equal it back.
bool matches(const iResourceIdentifier& request, const iResourceIdentifier& registered) {
  return request.equalTo(&registered) != 0 || registered.equalTo(&request) != 0;
}

// Null for a pool that is not a tLeafResourcePool; sharesAnEarlierMatch then treats it as sharing
// with nobody.
iReservationStrategy* strategyOf(iLeafResourcePool* pool) {
  tLeafResourcePool* leaf = nOBMOD100::cast<tLeafResourcePool>(pool);
  return leaf != nullptr ? &leaf->getStrategy() : nullptr;
}

}  // namespace

tResourcePool* tResourcePool::instance(tStatus2& status) {
  // Lives as long as the process: leaf pools of devices may outlast any module that added them.
  alignas(tResourcePool) static std::byte storage[sizeof(tResourcePool)];
  // Placement new into static storage means no destructor runs at exit, and the local static
  // constructs the pool once even when several threads make the first call.
  static tResourcePool* const pool = new (storage) tResourcePool();
  return status.isFatal() ? nullptr : pool;
}

const iResourceIdentifier* tResourcePool::handedIdentifier(const iResourceIdentifier* identifier) {
  const iResourceIdentifier* next = identifier->getNextIdentifier();
  return next != nullptr ? next : identifier;
}

bool tResourcePool::findMatches(const iResourceIdentifier* identifier, nKOSVA::tVector<std::size_t>& found,
                                tStatus2& status) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (matches(*identifier, *entries_[i].identifier) && !found.pushBack(i)) {
      status.raise(kStatusAllocationFailed);
      return false;
    }
  }
  return true;
}

void tResourcePool::addResource(const iResourceIdentifier* identifier, iLeafResourcePool* pool,
                                tStatus2& status) {
  if (status.isFatal()) return;
  if (identifier == nullptr || pool == nullptr) {
    status.raise(kStatusMissingObject);
    return;
  }
  std::scoped_lock guard(lock_);
  for (const tEntry& entry : entries_) {
    // Equality must hold both ways here, which is stricter than matches(), so a broad identifier
    // and a narrow one that it covers can be registered side by side.
    if (entry.identifier->equalTo(identifier) != 0 && identifier->equalTo(entry.identifier) != 0) {
      status.raise(kStatusInvalidRequest);
      return;
    }
  }
  i32 code = 0;
  auto* copy = nOBMOD100::cast<iResourceIdentifier>(identifier->clone(code));
  if (copy == nullptr) {
    status.raise(code < 0 ? code : kStatusAllocationFailed);
    return;
  }
  if (!entries_.pushBack({copy, pool})) {
    nOBMOD100::deleteObject(copy);
    status.raise(kStatusAllocationFailed);
    return;
  }
  pool->addResource(copy, this, status);
  // The entry was listed before the pool was told, so a refusal has to take it out again; popBack
  // relies on it still being the last one.
  if (status.isFatal()) {
    entries_.popBack();
    nOBMOD100::deleteObject(copy);
  }
}

void tResourcePool::removeResource(const iResourceIdentifier* identifier, tStatus2& status, u32 lockFlag) {
  if (status.isFatal()) return;
  if (identifier == nullptr) {
    status.raise(kStatusMissingObject);
    return;
  }
  std::scoped_lock guard(lock_);
  // Walking backwards keeps the indices still to be visited valid when entry i is erased.
  for (std::size_t i = entries_.size(); i-- > 0;) {
    // A copy, not a reference: the identifier is still needed for deletion after erase has taken
    // the entry out of the vector.
    const tEntry entry = entries_[i];
    if (!matches(*identifier, *entry.identifier)) continue;
    // A fresh status for each pool, so that one pool's failure does not keep the others from being
    // removed.
    tStatus2 scratch;
    entry.pool->removeResource(entry.identifier, scratch, lockFlag);
    status.merge(scratch);
    entries_.erase(i);
    nOBMOD100::deleteObject(entry.identifier);
  }
  // The pool of pools lives as long as the process: once empty it keeps no storage of the devices
  // that were in it.
  if (entries_.empty()) entries_ = {};
}

iResourcePool* tResourcePool::reserveResource(const iResourceIdentifier* identifier, iRuntimeFacade* facade,
                                              tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (identifier == nullptr) {
    status.raise(kStatusMissingObject);
    return nullptr;
  }
  std::scoped_lock guard(lock_);
  nKOSVA::tVector<std::size_t> found;
  if (!findMatches(identifier, found, status)) return nullptr;
  if (found.empty()) {
    status.raise(kStatusMissingObject);
    return nullptr;
  }
  const iResourceIdentifier* handed = handedIdentifier(identifier);
  iResourcePool* first = nullptr;
  for (std::size_t granted = 0; granted < found.size(); ++granted) {
    // If entries 0, 2 and 5 match and 0 and 5 share a strategy, 0 and 2 are asked and 5 is
    // skipped. Asking 5 as well would make an exclusive strategy refuse the request because of its
    // own earlier reservation.
    if (sharesAnEarlierMatch(*identifier, found[granted])) continue;
    iResourcePool* grant = entries_[found[granted]].pool->reserveResource(handed, facade, status);
    // A strategy can refuse without an error, so the null grant is checked besides the status. A
    // grant that came with a fatal status is given back too: at granted = 2 the rollback then
    // starts at index 2, after a null grant at index 1.
    if (grant == nullptr || status.isFatal()) {
      // All or none: give back what this request was granted so far.
      for (std::size_t i = grant != nullptr ? granted + 1 : granted; i-- > 0;) {
        if (sharesAnEarlierMatch(*identifier, found[i])) continue;
        tStatus2 scratch;
        entries_[found[i]].pool->releaseResource(handed, facade, scratch);
      }
      return nullptr;
    }
    if (first == nullptr) first = grant;
  }
  return first;
}

void tResourcePool::releaseResource(const iResourceIdentifier* identifier, iRuntimeFacade* facade,
                                    tStatus2& status) {
  if (status.isFatal()) return;
  if (identifier == nullptr) {
    status.raise(kStatusMissingObject);
    return;
  }
  // A release allocates nothing, so that a task can always give back what it holds.
  std::scoped_lock guard(lock_);
  const iResourceIdentifier* handed = handedIdentifier(identifier);
  bool found = false;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const tEntry& entry = entries_[i];
    if (!matches(*identifier, *entry.identifier)) continue;
    found = true;
    if (sharesAnEarlierMatch(*identifier, i)) continue;
    // The scratch status lets the remaining pools be released even after one of them fails.
    tStatus2 scratch;
    entry.pool->releaseResource(handed, facade, scratch);
    status.merge(scratch);
  }
  if (!found) status.raise(kStatusMissingObject);
}

bool tResourcePool::sharesAnEarlierMatch(const iResourceIdentifier& request, std::size_t at) const {
  iReservationStrategy* strategy = strategyOf(entries_[at].pool);
  if (strategy == nullptr) return false;
  // Strategies are compared by address. The first match with a given strategy finds no earlier one
  // and so acts for all later entries that share it.
  for (std::size_t earlier = 0; earlier < at; ++earlier)
    if (matches(request, *entries_[earlier].identifier) && strategyOf(entries_[earlier].pool) == strategy)
      return true;
  return false;
}

std::size_t tResourcePool::getEntryCount() {
  std::scoped_lock guard(lock_);
  return entries_.size();
}

const iResourceIdentifier* tResourcePool::getEntryIdentifier(std::size_t index) {
  std::scoped_lock guard(lock_);
  // The pointer leads to the pool's own copy, which removeResource deletes, so it is valid only
  // while the entry stays registered.
  return index < entries_.size() ? entries_[index].identifier : nullptr;
}

}  // namespace nRSLAY100
