/*
 * Keeps a list of child GUIDs in step with device events and hands out copies of it. The
 * constructor gets the tree, the two queries and the lock before it subscribes, because the
 * handlers use them as soon as events arrive. The handlers edit children_ under lock_;
 * takeSnapshot copies that list and writeSnapshot writes the copy, both under the same lock. The
 * destructor unsubscribes before it gives up the queries and the lock.
 */
#include "source/acqrn/tChildDeviceGUIDList.h"

#include <algorithm>

#include "platform/ertrc/statusCodes.h"

namespace nACQRT100 {

using nERTRC100::kStatusAllocationFailed;
using nERTRC100::kStatusInvalidRequest;
using nERTRC100::kStatusMissingObject;
using nERTRC100::kStatusPropertyMissing;

using nBUSDV100::iDeviceTree;
using nBUSDV100::tDeviceEventSubscription;
using nOBMOD100::tGUID;

namespace {
constexpr u32 kChildListLockKind = 1;

// The property holds the GUID as the platform stores one: three little-endian words, then 8 bytes.
tGUID guidFromBytes(const std::array<u8, 16>& bytes) {
  // Walks from the highest byte down, so the first byte ends up lowest: 78 56 34 12 becomes
  // 0x12345678.
  const auto word = [&](std::size_t at, std::size_t width) {
    u32 value = 0;
    for (std::size_t index = width; index-- > 0;) value = (value << 8) | bytes[at + index];
    return value;
  };
  std::array<u8, 8> tail{};
  std::copy(bytes.begin() + 8, bytes.end(), tail.begin());
  return {word(0, 4), static_cast<u16>(word(4, 2)), static_cast<u16>(word(6, 2)), tail};
}
}  // namespace

// Each failed step returns with subscribed_ still false, so the object can be destroyed after any
// of them; callers learn of the failure only through status.
tChildDeviceGUIDList::tChildDeviceGUIDList(nBUSDV100::tDeviceTreeNode* parent, tStatus2& status)
    : parent_(parent) {
  if (status.isFatal()) return;
  tree_ = iDeviceTree::getDeviceTree();
  if (tree_ == nullptr) {
    status.raise(kStatusInvalidRequest);
    return;
  }
  firstQuery_ = tree_->createQuery();
  secondQuery_ = tree_->createQuery();
  if (firstQuery_ == nullptr || secondQuery_ == nullptr) {
    status.raise(kStatusAllocationFailed);
    return;
  }
  i32 code = 0;
  lock_ = nKOSVA::syncOpen({.version = 1, .kind = kChildListLockKind, .attribute = 0}, &code);
  if (lock_ == nullptr) {
    // A negative code from syncOpen is reported as it is; otherwise the null lock counts as a
    // failed allocation.
    status.raise(code < 0 ? code : kStatusAllocationFailed);
    return;
  }
  firstQuery_->setProperty(nBUSDV100::tDeviceQuery::kPropertyDeviceClass, kFirstChildClass);
  secondQuery_->setProperty(nBUSDV100::tDeviceQuery::kPropertyDeviceClass, kSecondChildClass);

  nKOSVA::tVector<tDeviceEventSubscription> records;
  const auto all = subscriptions();
  if (!records.reserve(all.size()) || !records.assign(all)) {
    status.raise(kStatusAllocationFailed);
    return;
  }
  tree_->subscribe(records.span(), status);
  subscribed_ = status.isNotFatal();
}

tChildDeviceGUIDList::~tChildDeviceGUIDList() {
  if (tree_ == nullptr) return;
  if (subscribed_) {
    // subscriptions() builds the records afresh from the query ids, so both queries must still
    // exist here for the records to match those registered.
    for (const auto& each : subscriptions()) tree_->unsubscribe(each);
  }
  tree_->destroyQuery(firstQuery_);
  tree_->destroyQuery(secondQuery_);
  i32 code = 0;
  nKOSVA::syncClose(lock_, &code);
}

// Pairs each event kind with each query, and points every record at the observer base that handles
// its event. A query that is null contributes kNoDeviceQuery.
std::array<tDeviceEventSubscription, 4> tChildDeviceGUIDList::subscriptions() {
  const u32 first = firstQuery_ != nullptr ? firstQuery_->id() : nBUSDV100::kNoDeviceQuery;
  const u32 second = secondQuery_ != nullptr ? secondQuery_->id() : nBUSDV100::kNoDeviceQuery;
  nBUSDV100::iDeviceObserver* started = static_cast<nBUSDV100::iObserverDeviceStarted*>(this);
  nBUSDV100::iDeviceObserver* stopped = static_cast<nBUSDV100::iObserverDeviceStopped*>(this);
  return {{{nBUSDV100::kDeviceEventStarted, 1, 0, first, started},
           {nBUSDV100::kDeviceEventStarted, 1, 0, second, started},
           {nBUSDV100::kDeviceEventStopped, 1, 0, first, stopped},
           {nBUSDV100::kDeviceEventStopped, 1, 0, second, stopped}}};
}

bool tChildDeviceGUIDList::readGUID(nBUSDV100::tDevice* device, tGUID& guid, tStatus2& status) {
  if (device == nullptr) {
    status.raise(kStatusMissingObject);
    return false;
  }
  std::array<u8, 16> bytes{};
  if (!device->getProperty(nBUSDV100::kDevicePropertyGUID, bytes)) {
    status.raise(kStatusPropertyMissing);
    return false;
  }
  guid = guidFromBytes(bytes);
  return true;
}

// Answers 1 while status is not fatal, also for a device that is skipped, and 0 otherwise.
u32 tChildDeviceGUIDList::deviceStarted(nBUSDV100::tDevice* device, tStatus2& status) {
  if (device != nullptr && tree_ != nullptr && parent_ != nullptr) {
    // A match under either query is enough. Without a parent the test is skipped and each started
    // device is listed; a null device also skips it and is then refused by readGUID.
    const bool child = tree_->isRelated(*parent_, nBUSDV100::kRelationChildren, firstQuery_, *device) ||
                       tree_->isRelated(*parent_, nBUSDV100::kRelationChildren, secondQuery_, *device);
    if (!child) return status.isNotFatal() ? 1 : 0;
  }
  tGUID guid;
  if (readGUID(device, guid, status)) {
    i32 code = 0;
    // The GUID is read before the lock is taken, so the lock covers only the change to the list.
    nKOSVA::tSyncLockGuard guard(*lock_, &code);
    if (!children_.pushBack(guid)) status.raise(kStatusAllocationFailed);
  }
  return status.isNotFatal() ? 1 : 0;
}

// Makes no parent test, unlike deviceStarted: the GUID of a device that was skipped at its start
// is simply not found.
void tChildDeviceGUIDList::deviceStopped(nBUSDV100::tDevice* device, tStatus2& status) {
  tGUID guid;
  if (!readGUID(device, guid, status)) return;
  i32 code = 0;
  nKOSVA::tSyncLockGuard guard(*lock_, &code);
  for (std::size_t index = 0; index < children_.size(); ++index) {
    if (children_[index] == guid) {
      // Only one entry goes per stop event, so a GUID added twice and stopped once stays in the
      // list once.
      children_.erase(index);
      break;
    }
  }
  if (children_.allocationFailed()) status.raise(kStatusAllocationFailed);
}

i32 tChildDeviceGUIDList::takeSnapshot(tStatus2& status) {
  if (status.isFatal() || lock_ == nullptr) return 0;
  i32 code = 0;
  nKOSVA::tSyncLockGuard guard(*lock_, &code);
  if (!snapshot_.assign(children_)) {
    status.raise(kStatusAllocationFailed);
    return 0;
  }
  return static_cast<i32>(snapshot_.size());
}

// The lock is held for the whole output, so takeSnapshot cannot replace the list halfway through;
// the event handlers also wait until the writer is done.
void tChildDeviceGUIDList::writeSnapshot(nOBMOD100::iObjectWriter& writer, tStatus2& status) {
  if (status.isFatal() || lock_ == nullptr) return;
  i32 code = 0;
  nKOSVA::tSyncLockGuard guard(*lock_, &code);
  for (const tGUID& each : snapshot_) {
    i32 written = 0;
    each.writeExternal(writer, written);
    // writeExternal reports through this value, and a negative one is passed on as the error code.
    if (written < 0) {
      status.raise(written);
      return;
    }
  }
}

}  // namespace nACQRT100
