#pragma once
// Loads the FPGA image: readiness and completion polls.
#include "source/firmware/firmwareNames.h"

namespace nORVFW {

using namespace nACQRT100::nFirmwareNames;

struct PyrrinBriscoProgrammer : nACQRT100::tRemoteObject<PyrrinBriscoProgrammer> {
  static constexpr u8 kApiId = 3;
  static constexpr u8 kClassId = 254;
  static constexpr const char* kSourceFile = "PyrrinBriscoProgrammer";
  using tRemoteObject::tRemoteObject;

  void callMethod08(u8& readiness, tStatus2& status) { call<8>(status, in(), out(readiness)); }
  // The completion poll. A reply status of 255 says the configuration is complete, and such a reply
  // need not carry the byte; any other reply without it is malformed.
  static constexpr i32 kConfigurationComplete = 255;
  void callMethod09(u8& done, tStatus2& status);
};

}  // namespace nORVFW
