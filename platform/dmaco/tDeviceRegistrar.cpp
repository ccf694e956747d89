/*
 * Keeps one process-wide, fixed-size table that pairs device GUIDs with provider pointers, built
 * on first use and shared under its own lock. A null provider marks a free slot, so registering
 * takes the first such slot and unregistering merely empties it. A lookup drops the lock before
 * the caller uses the pointer, so the provider must outlive that use.
 */
#include "platform/dmaco/tDeviceRegistrar.h"

namespace nDMACO100 {
namespace {

struct tEntry {
  nOBMOD100::tGUID device;
  iDMAChannelProvider* provider = nullptr;
};

struct tTable {
  std::mutex lock;  // guards entries
  tEntry entries[tDeviceRegistrar::kMaxDevices];
};

tTable& table() {
  static tTable devices;
  return devices;
}

}  // namespace

void tDeviceRegistrar::registerDevice(const nOBMOD100::tGUID& device, iDMAChannelProvider* provider,
                                      tStatus2& status) {
  if (status.isFatal()) return;
  if (provider == nullptr || findProvider(device) != nullptr) {
    status.raise(nERTRC100::kStatusInvalidRequest);
    return;
  }
  tTable& devices = table();
  std::lock_guard guard(devices.lock);
  for (tEntry& entry : devices.entries) {
    if (entry.provider != nullptr) continue;
    entry.device = device;
    entry.provider = provider;
    return;
  }
  status.raise(nERTRC100::kStatusAllocationFailed);
}

void tDeviceRegistrar::unregisterDevice(const nOBMOD100::tGUID& device) {
  tTable& devices = table();
  std::lock_guard guard(devices.lock);
  for (tEntry& entry : devices.entries) {
    // The old GUID stays in the emptied slot, which is why the searches test the provider before
    // they compare GUIDs.
    if (entry.provider != nullptr && entry.device == device) entry.provider = nullptr;
  }
}

iDMAChannelProvider* tDeviceRegistrar::findProvider(const nOBMOD100::tGUID& device) {
  tTable& devices = table();
  std::lock_guard guard(devices.lock);
  for (const tEntry& entry : devices.entries) {
    if (entry.provider != nullptr && entry.device == device) return entry.provider;
  }
  return nullptr;
}

}  // namespace nDMACO100
