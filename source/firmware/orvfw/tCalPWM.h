#pragma once
// The calibration PWM output.
#include "source/firmware/firmwareNames.h"

namespace nORVFW {

using namespace nACQRT100::nFirmwareNames;

struct tCalPWM : nACQRT100::tRemoteObject<tCalPWM> {
  static constexpr u8 kApiId = 3;
  static constexpr u8 kClassId = 4;
  static constexpr const char* kSourceFile = "tCalPWM";
  using tRemoteObject::tRemoteObject;

  void callMethod08(const u32& value, tStatus2& status) { call<8>(status, in(value)); }
};

}  // namespace nORVFW
