#pragma once
// Resets the board; the reset request carries the caller's flag byte.
#include "source/firmware/firmwareNames.h"

namespace nORVFW {

using namespace nACQRT100::nFirmwareNames;

struct PyrrinSoftReset : nACQRT100::tRemoteObject<PyrrinSoftReset> {
  static constexpr u8 kApiId = 4;
  static constexpr u8 kClassId = 1;
  static constexpr const char* kSourceFile = "PyrrinSoftReset";
  using tRemoteObject::tRemoteObject;

  void callMethod09(u8 flag, tStatus2& status) { call<9>(status, in(tHeaderFlag{flag})); }
  void callMethod10(tStatus2& status) { call<10>(status); }
};

}  // namespace nORVFW
