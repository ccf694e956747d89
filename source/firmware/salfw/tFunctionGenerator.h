#pragma once
// The lab station's function generator: its start-up, mode, read-back, configuration, run and flag
// requests. Instance 0 is the one generator of a device.
#include "source/firmware/firmwareNames.h"

namespace nSALFW {

using namespace nACQRT100::nFirmwareNames;

struct tFunctionGenerator : nACQRT100::tRemoteObject<tFunctionGenerator> {
  static constexpr u8 kApiId = 11;
  static constexpr u8 kClassId = 2;
  static constexpr const char* kSourceFile = "tFunctionGenerator";
  using tRemoteObject::tRemoteObject;

  void callMethod08(tStatus2& status) { call<8>(status); }
  void callMethod09(u16 first, u16 second, u8 mode, tStatus2& status) {
    call<9>(status, in(first, second, mode));
  }
  void callMethod10(u32& first, u16& second, tStatus2& status) { call<10>(status, in(), out(first, second)); }
  void callMethod11(u32 argument1, u32 argument2, u16 argument3, u16 argument4, u16 argument5, u8 argument6,
                    u8 argument7, tStatus2& status) {
    call<11>(status, in(argument1, argument2, argument3, argument4, argument5, argument6, argument7));
  }
  void callMethod12(tStatus2& status) { call<12>(status); }
  void callMethod13(tStatus2& status) { call<13>(status); }
  void callMethod14(u8& first, u8& second, tStatus2& status) { call<14>(status, in(), out(first, second)); }
};

}  // namespace nSALFW
