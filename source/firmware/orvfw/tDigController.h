#pragma once
// A group of static digital lines.
#include "source/firmware/firmwareNames.h"

namespace nORVFW {

using namespace nACQRT100::nFirmwareNames;

struct tDigController : nACQRT100::tRemoteObject<tDigController> {
  static constexpr u8 kApiId = 3;
  static constexpr u8 kClassId = 40;
  static constexpr const char* kSourceFile = "tDigController";
  using tRemoteObject::tRemoteObject;

  void callMethod08(u32* lineStates, tStatus2& status) {
    u32 ignored = 0;
    call<8>(status, in(), out(lineStates != nullptr ? *lineStates : ignored));
  }
  void callMethod09(const u32& mask, const u32& values, tStatus2& status) {
    call<9>(status, in(mask, values));
  }
  void callMethod10(const u32& mask, const u8& mode, tStatus2& status) { call<10>(status, in(mask, mode)); }
};

}  // namespace nORVFW
