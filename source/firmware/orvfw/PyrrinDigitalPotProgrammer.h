#pragma once
// Programs the board's digital potentiometers.
#include "source/firmware/firmwareNames.h"

namespace nORVFW {

using namespace nACQRT100::nFirmwareNames;

struct PyrrinDigitalPotProgrammer : nACQRT100::tRemoteObject<PyrrinDigitalPotProgrammer> {
  static constexpr u8 kApiId = 4;
  static constexpr u8 kClassId = 0;
  static constexpr const char* kSourceFile = "PyrrinDigitalPotProgrammer";
  using tRemoteObject::tRemoteObject;

  void callMethod09(tStatus2& status) { call<9>(status); }
};

}  // namespace nORVFW
