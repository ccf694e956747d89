#pragma once
// The device-interconnect manager: the one record of which devices mean to use which of the 256
// lines of each chassis interconnect. A device declares an intent for a line set and gets a handle
// back; it removes the intent by that handle. A line is driven by one endpoint: a writer of another
// endpoint is refused while a writer holds it, and listeners share it with anyone. Calls come from
// any thread.
#include <string_view>

#include "platform/icnmg/tIntent.h"
#include "platform/icnmg/tInterconnectBusEndpoint.h"

namespace nICNMG_1_4 {

using tLineSet = u32[8];  // line n is bit n % 32 of word n / 32

class iDeviceInterconnectManager {
 public:
  // The manager; null with an error code when it is not available.
  static iDeviceInterconnectManager* getInstance(i32& code);

  virtual ~iDeviceInterconnectManager() = default;

  // Nothing for the handle 0, which names no intent; -54011 for a handle the manager does not hold.
  virtual void removeIntent(const u64* handle, i32& code) = 0;
  // The handle of a new intent of `endpoint` for `lines` of the chassis named `chassis`, or 0: -54001
  // without a chassis name, an endpoint with a device GUID, an intent or a line; -54010 when a
  // writer of another endpoint drives one of the lines and this intent writes too; -50352 when it
  // cannot be recorded or the endpoint's copy is no endpoint. A copy of the endpoint is kept, and of
  // the intent whether it writes.
  virtual u64 createIntent(std::string_view chassis, const nICNMG100::iInterconnectBusEndpoint* endpoint,
                           const nICNMG100::iIntent* intent, i32& code, const tLineSet& lines) = 0;
  // The number of intents held on `line` of `chassis`.
  virtual u32 countIntents(std::string_view chassis, u32 line) = 0;

 protected:
  iDeviceInterconnectManager() = default;
};

}  // namespace nICNMG_1_4
