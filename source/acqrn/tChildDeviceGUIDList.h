#pragma once
// The GUIDs of the started child devices of one device node, kept from the device tree's start and
// stop events. A caller takes a snapshot and reads its count and its GUIDs from that same snapshot,
// so events between the two do not change what it sees.
#include <array>

#include "platform/busdv/tDeviceTree.h"
#include "platform/kosva/tSync.h"
#include "platform/kosva/tVector.h"
#include "platform/obmod/tGUID.h"

namespace nACQRT100 {

using nERTRC100::tStatus2;

class tChildDeviceGUIDList final : public nBUSDV100::iObserverDeviceStarted,
                                   public nBUSDV100::iObserverDeviceStopped,
                                   public nKOSVA::tAllocated {
 public:
  // The device-class tags of the two kinds of child device.
  static constexpr u32 kFirstChildClass = 0x20616371;
  static constexpr u32 kSecondChildClass = 0x61637178;

  // Subscribes to the start and stop events of both child classes. No device tree: -50150; a query
  // or the subscriptions that cannot be stored: -50352.
  tChildDeviceGUIDList(nBUSDV100::tDeviceTreeNode* parent, tStatus2& status);
  // Ends the subscriptions first, so that no handler runs afterwards.
  ~tChildDeviceGUIDList() override;
  tChildDeviceGUIDList(const tChildDeviceGUIDList&) = delete;
  tChildDeviceGUIDList& operator=(const tChildDeviceGUIDList&) = delete;

  // Adds the GUID of a started child of the parent. A missing device: -50004; no GUID property: -50104.
  u32 deviceStarted(nBUSDV100::tDevice* device, tStatus2& status) override;
  // Removes the first equal GUID; one not in the list is no error.
  void deviceStopped(nBUSDV100::tDevice* device, tStatus2& status) override;

  // Copies the children into the snapshot and answers its size (0 and -50352 when the copy fails).
  i32 takeSnapshot(tStatus2& status);
  // Writes each GUID of the snapshot in its external form, stopping at the first error.
  void writeSnapshot(nOBMOD100::iObjectWriter& writer, tStatus2& status);

 private:
  static bool readGUID(nBUSDV100::tDevice* device, nOBMOD100::tGUID& guid, tStatus2& status);
  // The four subscriptions, in the order they are registered.
  std::array<nBUSDV100::tDeviceEventSubscription, 4> subscriptions();

  nKOSVA::tVector<nOBMOD100::tGUID> children_;  // guarded by lock_
  nKOSVA::tVector<nOBMOD100::tGUID> snapshot_;  // guarded by lock_
  nBUSDV100::tDeviceQuery* firstQuery_ = nullptr;
  nBUSDV100::tDeviceQuery* secondQuery_ = nullptr;
  nBUSDV100::tDeviceTreeNode* parent_;
  nBUSDV100::iDeviceTree* tree_ = nullptr;
  nKOSVA::tSync* lock_ = nullptr;
  bool subscribed_ = false;
};

}  // namespace nACQRT100
