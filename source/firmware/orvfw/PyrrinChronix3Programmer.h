#pragma once
// Loads the timing chip's image: start and end.
#include "source/firmware/firmwareNames.h"

namespace nORVFW {

using namespace nACQRT100::nFirmwareNames;

struct PyrrinChronix3Programmer : nACQRT100::tRemoteObject<PyrrinChronix3Programmer> {
  static constexpr u8 kApiId = 3;
  static constexpr u8 kClassId = 255;
  static constexpr const char* kSourceFile = "PyrrinChronix3Programmer";
  using tRemoteObject::tRemoteObject;

  void callMethod08(u8& skip, tStatus2& status) { call<8>(status, in(), out(skip)); }
  void callMethod09(tStatus2& status) { call<9>(status); }
};

}  // namespace nORVFW
