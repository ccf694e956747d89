#pragma once
// The board's self-check; the reply's status is the verdict.
#include "source/firmware/firmwareNames.h"

namespace nORVFW {

using namespace nACQRT100::nFirmwareNames;

struct tHardwareVerification : nACQRT100::tRemoteObject<tHardwareVerification> {
  static constexpr u8 kApiId = 3;
  static constexpr u8 kClassId = 0;
  static constexpr const char* kSourceFile = "tHardwareVerification";
  using tRemoteObject::tRemoteObject;

  void callMethod08(tStatus2& status) { call<8>(status); }
};

}  // namespace nORVFW
