/*
 * Brings up the bus side of one board: it takes the bus from the device, maps the controller
 * window and, for boards that have them, the DMA channel windows, then stacks the register map,
 * its helper and the interrupt dispatcher on top. Each step stores its result in a member and
 * reports failure through the status instead of throwing, so a build that stops halfway still
 * leaves an object whose destructor takes down what exists. Teardown runs from the users of a
 * window to the window and then to the bus. The last build step adjusts the bus-interface chip
 * through a temporary mapping of its own.
 */
#include "source/acqrl/tZarvoBusResources.h"

#include <limits>

#include "source/acqrl/tDeviceTreeVisitor.h"

namespace nACQPM {

namespace {

using nERTRC100::kStatusAllocationFailed;
using nERTRC100::kStatusMissingObject;

constexpr u32 kControllerSpaceKind = 0, kControllerSpaceIndex = 0;
constexpr u32 kChipSpaceKind = 1, kChipSpaceIndex = 2;
constexpr u32 kDispatcherConnection = 1;

// The bus-interface chip.
constexpr u32 kChipResourceTag = nBUSDV100::fourCharTag("dcto");
constexpr u32 kChipIdentity = 0x460;
constexpr u32 kIdentityIgnoredBits = 0x000F0000;
constexpr u32 kRevisionMask = 0x0000000F;
constexpr u32 kAdjustment = 0x4F0;
constexpr u32 kAdjustmentBusy = 0xFFFF0000;
constexpr u32 kAdjustmentReads = 11;
constexpr u32 kAdjustmentCleared = 0x1000;
constexpr u32 kAdjustmentSet = 0x2000;
// The bus property asked for before the walk; its answer is not used.
constexpr u32 kBusPropertyBeforeWalk = 14;
// The PCI node of the device: tag attributes 1 and 3, vendor in numeric attribute 1.
constexpr u32 kPciTag = nBUSDV100::fourCharTag(" pci");
constexpr u32 kPciTagAttributeA = 1, kPciTagAttributeB = 3, kVendorAttribute = 1;
constexpr u32 kAdjustedVendor = 0x12D8;

// An array from the platform allocator; an overflowing size (or a negative count) counts as a failed
// allocation.
template <class T, std::size_t kElementSize = sizeof(T)>
T* allocateArray(i32 count, tStatus2& status) {
  // Dividing the limit avoids computing a product that could wrap. With a 32-bit size_t and 4-byte
  // elements the largest count is 0x3FFFFFFF; 0x40000000 would multiply to 0 and is refused here.
  if (count < 0 || static_cast<u64>(count) > std::numeric_limits<std::size_t>::max() / kElementSize) {
    status.raise(kStatusAllocationFailed);
    return nullptr;
  }
  i32 code = 0;
  void* block = nKOSVA::memNewUsingCRT(static_cast<std::size_t>(count) * kElementSize, 0, &code);
  if (block == nullptr) {
    status.raise(kStatusAllocationFailed);
    return nullptr;
  }
  T* items = static_cast<T*>(block);
  // Zeroed entries let the destructor tell slots that were never filled: a zero window is skipped
  // and deleting a null map does nothing.
  for (i32 i = 0; i < count; ++i) items[i] = T{};
  return items;
}

bool isPciNode(const nBUSDV100::tDeviceTreeNode& node) {
  u32 first = 0, second = 0;
  return node.getTagAttribute(kPciTagAttributeA, first) && first == kPciTag &&
         node.getTagAttribute(kPciTagAttributeB, second) && second == kPciTag;
}

// Walks the device's nodes and adjusts the chip when the first PCI node is of the right vendor.
void adjustUnderPciVendor(nBUSDV100::iDeviceTree& tree, nBUSDV100::tBus& bus, nBUSDV100::tDevice* device,
                          u32 chip, tStatus2& status) {
  bus.getProperty(kBusPropertyBeforeWalk, status);
  if (status.isFatal() || device == nullptr) return;
  nBUSDV100::tDeviceNodeList nodes;
  tree.queryNodes(*device, nodes, status);
  if (status.isNotFatal() && nodes.error == 0) {
    for (u32 i = 0; i < nodes.count; ++i) {
      if (!isPciNode(*nodes.nodes[i])) continue;
      u32 vendor = 0;
      // The first PCI node decides alone: a missing or different vendor ends the walk, and later
      // PCI nodes are not looked at.
      if (!nodes.nodes[i]->getNumericAttribute(kVendorAttribute, vendor) || vendor != kAdjustedVendor) break;
      u32 value = 0;
      // Polls until the upper 16 bits read 0, at most 11 times, so the wait is bounded.
      for (u32 read = 0; read < kAdjustmentReads; ++read) {
        value = bus.read32(chip, kAdjustment, nBUSDV100::kAccessRead);
        if ((value & kAdjustmentBusy) == 0) break;
      }
      // Clears bit 12, sets bit 13 and keeps the rest of the last value read: 0x1234 becomes
      // 0x2234.
      bus.write32(chip, kAdjustment, (value & ~kAdjustmentCleared) | kAdjustmentSet, nBUSDV100::kAccessWrite);
      break;
    }
  }
  // Reached after a failed query as well as after a walk, so the list is released on both paths.
  nBUSDV100::iDeviceTree::freeNodeList(nodes);
}

}  // namespace

// The device is not owned, yet the destructor releases the bus through it, so it must outlive this
// object.
tZarvoBusResources::tZarvoBusResources(nBUSDV100::tDevice* device,
                                       const nACQRT100::tOrvikBoardDescription& description,
                                       nOBMOD100::tObject* parent, const nOBMOD100::tGUID& parentGuid,
                                       tStatus2& status)
    : device_(device), parent_(parent), guid_(parentGuid) {
  build(description, status);
}

void tZarvoBusResources::build(const nACQRT100::tOrvikBoardDescription& description, tStatus2& status) {
  if (device_ == nullptr) return status.raise(kStatusMissingObject);
  deviceValue_ = device_->query(nBUSDV100::tDevice::kQueryDeviceNumber, status);
  if (status.isFatal()) return;
  bus_ = device_->getBus(status);
  if (bus_ != nullptr) {
    // No status is passed, so a zero handle is the only sign that the mapping failed.
    controllerWindow_ = bus_->mapAddressSpace(kControllerSpaceKind, kControllerSpaceIndex, 0, nullptr);
    if (controllerWindow_ == 0) device_->releaseBus(bus_, 0);
  }
  if (bus_ == nullptr) return status.raise(kStatusMissingObject);
  if (status.isFatal()) return;

  if (description.bus != nullptr && description.bus->busInterfaceDMA != 0)
    createChannels(description, status);
  if (status.isFatal()) return;

  map_ = new (std::nothrow) nACQRT100::tZarvo(bus_, controllerWindow_, &status);
  if (map_ == nullptr) return status.raise(kStatusAllocationFailed);
  if (status.isFatal()) {
    // The creator must destroy a map whose construction failed. Nulling the pointer keeps the
    // destructor from resetting or deleting it again.
    delete map_;
    map_ = nullptr;
    return;
  }
  helper_ = new (std::nothrow) nACQRT100::tZarvoHelper(map_);
  if (helper_ == nullptr) return status.raise(kStatusAllocationFailed);
  dispatcher_ = new (std::nothrow) tZarvoInterruptDispatcher(map_, kDispatcherConnection, status);
  if (dispatcher_ == nullptr) return status.raise(kStatusAllocationFailed);
  // Needs no check of the dispatcher's status first, because setDuctoNT returns at once on a fatal
  // one.
  setDuctoNT(kAdjustedChip, 1, bus_, device_, status);
}

void tZarvoBusResources::createChannels(const nACQRT100::tOrvikBoardDescription& description,
                                        tStatus2& status) {
  // Stored before either array exists, since the destructor's loops run on it. With a count of 0
  // both arrays stay null.
  channelCount_ = description.bus->dmaChannelCount;
  if (channelCount_ == 0) return;
  channelWindows_ = allocateArray<u32>(channelCount_, status);
  if (channelWindows_ == nullptr) return;
  for (i32 i = 0; i < channelCount_; ++i) {
    const u32 offset = kFirstChannelWindow + kChannelWindowStride * static_cast<u32>(i);
    channelWindows_[i] = bus_->mapAddressSpace(kChipSpaceKind, kChipSpaceIndex, offset, &status);
  }
  channelMaps_ = allocateArray<tZarvoDmaChannelMap*>(channelCount_, status);
  if (channelMaps_ == nullptr) return;
  for (i32 i = 0; i < channelCount_; ++i) {
    channelMaps_[i] = new (std::nothrow) tZarvoDmaChannelMap(bus_, channelWindows_[i], status);
    // Stops at the first failure; the remaining entries are still null from allocateArray.
    if (channelMaps_[i] == nullptr) return status.raise(kStatusAllocationFailed);
  }
}

tZarvoBusResources::~tZarvoBusResources() {
  if (map_ != nullptr) map_->reset(nullptr);
  // The dispatcher and the helper were given the map's pointer, so they go before it.
  delete dispatcher_;
  delete helper_;
  delete map_;
  if (channelMaps_ != nullptr) {
    for (i32 i = channelCount_ - 1; i >= 0; --i) delete channelMaps_[i];
    nKOSVA::memDelete(channelMaps_);
  }
  if (channelWindows_ != nullptr) {
    for (i32 i = channelCount_ - 1; i >= 0; --i) {
      // The channel maps were built on these windows and are already gone. The bus must still be
      // held here, as it does the unmapping.
      if (channelWindows_[i] != 0) bus_->unmapAddressSpace(channelWindows_[i]);
    }
    nKOSVA::memDelete(channelWindows_);
  }
  channelCount_ = 0;
  if (bus_ != nullptr) {
    bus_->unmapAddressSpace(controllerWindow_);
    device_->releaseBus(bus_, 0);
  }
}

// The two unnamed arguments have no effect; the chip and its lowest revision are fixed in the
// body.
void tZarvoBusResources::setDuctoNT(u32, u32, nBUSDV100::tBus* bus, nBUSDV100::tDevice* device,
                                    tStatus2& status) {
  if (status.isFatal() || bus == nullptr) return;
  nBUSDV100::tResourceRecord record;
  u32 size = sizeof record;
  bus->queryResource(kChipResourceTag, size, record, status);
  if (status.isFatal()) return;
  u32 chip = bus->mapResource(nBUSDV100::kResourceMemory, record.length, record.address, status);
  if (status.isFatal()) return;
  // Bits 16-19 are dropped, then the low four bits are split off as the revision. An identity of
  // 0x12345672 becomes 0x12305672, compared as 0x12305670 with revision 2; revision 0 is left
  // unadjusted.
  const u32 identity = bus->read32(chip, kChipIdentity, nBUSDV100::kAccessRead) & ~kIdentityIgnoredBits;
  if ((identity & ~kRevisionMask) == kAdjustedChip && (identity & kRevisionMask) >= 1) {
    nBUSDV100::iDeviceTree* tree = nBUSDV100::iDeviceTree::getDeviceTree();
    if (tree == nullptr) {
      status.raise(kStatusMissingObject);
    } else {
      const tDeviceTreeVisitor walk;
      adjustUnderPciVendor(*tree, *bus, device, chip, status);
    }
  }
  // Every path after a successful mapping ends here, including a missing device tree, so the chip
  // window does not outlast the call.
  bus->unmapAddressSpace(chip);
}

}  // namespace nACQPM
