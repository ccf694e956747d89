#include "source/acqrl/tCtrPair.h"

#include "platform/busdv/tDeviceTree.h"

namespace nCTRCP100 {

namespace {
// The counter chip's window lies in the board's first address space.
constexpr u32 kWindowSpaceKind = 0;
constexpr u32 kWindowSpaceIndex = 0;
}  // namespace

tCtrPair::tCtrPair(u32 deviceId, u32 windowOffset, tStatus2* status) {
  openLocks(status);
  if (nACQRT100::holdsError(status)) return;
  mapWindow(deviceId, windowOffset, status);
  // Without a window the registers stay unlinked, even when no status was given to report why.
  if (windowBase_ != nullptr) initialize(status);
}

void tCtrPair::mapWindow(u32 deviceId, u32 windowOffset, tStatus2* status) {
  tStatus2 scratch;
  tStatus2& platform = status != nullptr ? *status : scratch;
  nBUSDV100::iDeviceTree* tree = nBUSDV100::iDeviceTree::getDeviceTree();
  if (tree != nullptr) device_ = tree->findDevice(deviceId, platform);
  if (device_ == nullptr) return raise(nERTRC100::kStatusMissingObject, status);
  bus_ = device_->getBus(platform);
  if (bus_ == nullptr) return raise(nERTRC100::kStatusResourceMissing, status);
  windowPresent_ = true;
  // The map reports its own failure code, whatever the bus would say.
  tStatus2 mapping;
  mapping_ = bus_->mapAddressSpace(kWindowSpaceKind, kWindowSpaceIndex, windowOffset, &mapping);
  if (mapping_ != 0) {
    windowBase_ =
        bus_->queryAddressSpace(nBUSDV100::kQueryMapping, nBUSDV100::kMappingBase, mapping_, mapping);
  }
  if (windowBase_ == nullptr) raise(nERTRC100::kStatusAllocationFailed, status);
}

tCtrPair::~tCtrPair() {
  if (!windowPresent_) return;
  if (mapping_ != 0) bus_->unmapAddressSpace(mapping_);
  windowBase_ = nullptr;
  device_->releaseBus(bus_, 0);
}

void tCtrPair::initialize(tStatus2* status) {
  if (nACQRT100::holdsError(status)) return;
  initializeRecords(windowBase_);
  reset(status);
}

}  // namespace nCTRCP100
