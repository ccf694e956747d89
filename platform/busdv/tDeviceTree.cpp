#include "platform/busdv/tDeviceTree.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace nBUSDV100 {

using nERTRC100::tStatus2;

namespace {
std::atomic<iDeviceTree*> installed{nullptr};
}

u32 tDevice::query(u32 item, tStatus2& status) const {
  if (status.isFatal()) return 0;
  if (item == kQueryDeviceNumber) return number_;
  status.raise(nERTRC100::kStatusUnsupported);
  return 0;
}

tBus* tDevice::getBus(tStatus2& status) {
  if (status.isFatal() || bus_ == nullptr) return nullptr;
  std::lock_guard guard(lock_);
  ++lent_;
  return bus_;
}

void tDevice::releaseBus(tBus*& bus, u32) {
  if (bus == nullptr) return;
  std::lock_guard guard(lock_);
  if (bus == bus_ && lent_ > 0) --lent_;
  bus = nullptr;
}

u32 tDevice::busesLent() {
  std::lock_guard guard(lock_);
  return lent_;
}

void tDevice::setProperty(u16 code, std::span<const u8> bytes) {
  std::lock_guard guard(lock_);
  properties_[code].assign(bytes.begin(), bytes.end());
}

bool tDevice::getProperty(u16 code, std::span<u8> bytes) {
  std::lock_guard guard(lock_);
  const auto found = properties_.find(code);
  if (found == properties_.end() || found->second.size() != bytes.size()) return false;
  std::copy(found->second.begin(), found->second.end(), bytes.begin());
  return true;
}

iDeviceTree* iDeviceTree::getDeviceTree() { return installed.load(); }

iDeviceTree::iDeviceTree() = default;
iDeviceTree::~iDeviceTree() = default;

std::unique_lock<std::mutex> iDeviceTree::holdForChange() {
  std::unique_lock hold(visitorsLock_);
  for (const tDeviceTreeVisitorRecord* each : visitors_) each->visitor->visit();
  return hold;
}

bool iDeviceTree::registerVisitor(const tDeviceTreeVisitorRecord& record) {
  if (record.version != 1 || record.kind != 1 || record.visitor == nullptr) return false;
  std::lock_guard guard(visitorsLock_);
  try {
    visitors_.push_back(&record);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void iDeviceTree::unregisterVisitor(const tDeviceTreeVisitorRecord& record) {
  std::lock_guard guard(visitorsLock_);
  std::erase(visitors_, &record);
}

tDeviceTreeNode& iDeviceTree::addNode(tDeviceTreeNode* parent) {
  const auto hold = holdForChange();
  std::lock_guard guard(walk_);
  const u32 number = static_cast<u32>(nodes_.size()) + 1;
  nodes_.push_back(std::make_unique<tDeviceTreeNode>(number, parent));
  return *nodes_.back();
}

tDevice& iDeviceTree::addDevice(tDeviceTreeNode& node, u32 number, tBus* bus) {
  const auto hold = holdForChange();
  std::lock_guard guard(walk_);
  devices_.push_back(std::make_unique<tDevice>(number, node, bus));
  node.device_ = devices_.back().get();
  return *devices_.back();
}

tDeviceTreeNode* iDeviceTree::getNode(u32 number) {
  std::lock_guard guard(walk_);
  return number == 0 || number > nodes_.size() ? nullptr : nodes_[number - 1].get();
}

tDevice* iDeviceTree::findDevice(u32 number, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  std::lock_guard guard(walk_);
  for (const auto& device : devices_) {
    if (device->number() == number) return device.get();
  }
  status.raise(nERTRC100::kStatusInvalidRequest);
  return nullptr;
}

void iDeviceTree::queryNodes(const tDevice& device, tDeviceNodeList& list, tStatus2& status) {
  list = {};
  if (status.isFatal()) return;
  std::lock_guard guard(walk_);
  u32 count = 0;
  for (const tDeviceTreeNode* node = &device.node(); node != nullptr; node = node->parent()) ++count;
  i32 code = 0;
  constexpr std::size_t kEntrySize = sizeof(void*);  // one node pointer
  void* block = nKOSVA::memNewUsingCRT(count * kEntrySize, 0, &code);
  if (block == nullptr) {
    list.error = code;
    status.raise(code);
    return;
  }
  list.nodes = static_cast<tDeviceTreeNode**>(block);
  for (tDeviceTreeNode* node = &device.node(); node != nullptr; node = node->parent())
    list.nodes[list.count++] = node;
}

void iDeviceTree::freeNodeList(tDeviceNodeList& list) {
  nKOSVA::memDelete(list.nodes);
  list.nodes = nullptr;
  list.count = 0;
}

tDeviceQuery* iDeviceTree::createQuery() {
  std::lock_guard guard(events_);
  auto* query = new (std::nothrow) tDeviceQuery(nextQuery_);
  if (query == nullptr) return nullptr;
  try {
    queries_.emplace_back(query);
  } catch (const std::bad_alloc&) {
    delete query;
    return nullptr;
  }
  ++nextQuery_;
  return query;
}

void iDeviceTree::destroyQuery(tDeviceQuery* query) {
  std::lock_guard guard(events_);
  std::erase_if(queries_, [query](const auto& each) { return each.get() == query; });
}

bool iDeviceTree::isRelated(const tDeviceTreeNode& node, u32 relation, const tDeviceQuery* query,
                            const tDevice& device) {
  if (relation != kRelationChildren || query == nullptr) return false;
  u32 wanted = 0;
  if (!query->getProperty(tDeviceQuery::kPropertyDeviceClass, wanted)) return false;
  return device.node().parent() == &node && device.classTag() == wanted;
}

void iDeviceTree::subscribe(std::span<const tDeviceEventSubscription> subscriptions, tStatus2& status) {
  if (status.isFatal()) return;
  std::lock_guard guard(events_);
  try {
    subscriptions_.insert(subscriptions_.end(), subscriptions.begin(), subscriptions.end());
  } catch (const std::bad_alloc&) {
    status.raise(nERTRC100::kStatusAllocationFailed);
  }
}

void iDeviceTree::unsubscribe(const tDeviceEventSubscription& subscription) {
  std::lock_guard guard(events_);
  const auto found = std::find(subscriptions_.begin(), subscriptions_.end(), subscription);
  if (found != subscriptions_.end()) subscriptions_.erase(found);
}

template <class F>
void iDeviceTree::notify(u32 event, const tDevice& device, F&& call) {
  std::lock_guard guard(events_);
  // An observer may subscribe or unsubscribe from its call, so the list is walked by a copy.
  const std::vector<tDeviceEventSubscription> current = subscriptions_;
  for (const auto& each : current) {
    if (each.event != event) continue;
    const bool selected = std::any_of(queries_.begin(), queries_.end(), [&](const auto& query) {
      u32 wanted = 0;
      return query->id() == each.target && query->getProperty(tDeviceQuery::kPropertyDeviceClass, wanted) &&
             wanted == device.classTag();
    });
    if (selected) call(*each.observer);
  }
}

void iDeviceTree::startDevice(tDevice& device, tStatus2& status) {
  notify(kDeviceEventStarted, device, [&](iDeviceObserver& observer) {
    static_cast<iObserverDeviceStarted&>(observer).deviceStarted(&device, status);
  });
}

void iDeviceTree::stopDevice(tDevice& device, tStatus2& status) {
  notify(kDeviceEventStopped, device, [&](iDeviceObserver& observer) {
    static_cast<iObserverDeviceStopped&>(observer).deviceStopped(&device, status);
  });
}

u32 iDeviceTree::confirmPowerSuspend(tDevice& device) {
  std::lock_guard guard(events_);
  const std::vector<tDeviceEventSubscription> current = subscriptions_;
  for (const auto& each : current) {
    if (each.event != kDeviceEventConfirmPowerSuspend || each.target != device.node().number()) continue;
    i32 code = 0;
    if (static_cast<iObserverConfirmPowerSuspend&>(*each.observer)
            .confirmPowerSuspend(nullptr, nullptr, &code) == 0)
      return 0;
  }
  return 1;
}

tDeviceTreeInstall::tDeviceTreeInstall(iDeviceTree* tree) : previous_(installed.exchange(tree)) {}
tDeviceTreeInstall::~tDeviceTreeInstall() { installed.store(previous_); }

}  // namespace nBUSDV100
