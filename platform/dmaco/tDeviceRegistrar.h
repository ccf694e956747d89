#pragma once
// The devices whose DMA channels the library hands out, by device GUID: a device's driver registers
// its channel provider when the device starts and unregisters it before the device stops. The
// registrar does not own the providers. Every operation may be called from any thread.
#include "platform/dmaco/tDMAChannel.h"
#include "platform/obmod/tGUID.h"

namespace nDMACO100 {

class tDeviceRegistrar {
 public:
  static constexpr u32 kMaxDevices = 32;

  // -50150 for a null provider or a GUID that is registered already, -50352 when no room is left.
  static void registerDevice(const nOBMOD100::tGUID& device, iDMAChannelProvider* provider, tStatus2& status);
  // Unknown GUIDs are ignored.
  static void unregisterDevice(const nOBMOD100::tGUID& device);
  // The provider of the device, or null.
  static iDMAChannelProvider* findProvider(const nOBMOD100::tGUID& device);
};

}  // namespace nDMACO100
