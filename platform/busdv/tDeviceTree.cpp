#include "platform/busdv/tDeviceTree.h"

#include <atomic>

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

iDeviceTree* iDeviceTree::getDeviceTree() { return installed.load(); }

iDeviceTree::iDeviceTree() = default;
iDeviceTree::~iDeviceTree() = default;

tDeviceTreeNode& iDeviceTree::addNode(tDeviceTreeNode* parent) {
  std::lock_guard guard(walk_);
  const u32 number = static_cast<u32>(nodes_.size()) + 1;
  nodes_.push_back(std::make_unique<tDeviceTreeNode>(number, parent));
  return *nodes_.back();
}

tDevice& iDeviceTree::addDevice(tDeviceTreeNode& node, u32 number, tBus* bus) {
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

tDeviceTreeInstall::tDeviceTreeInstall(iDeviceTree* tree) : previous_(installed.exchange(tree)) {}
tDeviceTreeInstall::~tDeviceTreeInstall() { installed.store(previous_); }

}  // namespace nBUSDV100
