#pragma once
// One channel of the lab station's variable power supply; the channel is the instance id. Level
// requests are answered at once; the channel raises its events 3 and 4 when a level has settled.
#include "source/firmware/firmwareNames.h"

namespace nSALFW {

using namespace nACQRT100::nFirmwareNames;

struct tVariablePowerSupply : nACQRT100::tRemoteObject<tVariablePowerSupply> {
  static constexpr u8 kApiId = 11;
  static constexpr u8 kClassId = 1;
  static constexpr const char* kSourceFile = "tVariablePowerSupply";
  using tRemoteObject::tRemoteObject;

  void callMethod08(tStatus2& status) { call<8>(status); }
  void callMethod09(u16 first, u16 second, u16 third, tStatus2& status) {
    call<9>(status, in(first, second, third));
  }
  void callMethod10(u16& value, tStatus2& status) { call<10>(status, in(), out(value)); }
  void callMethod11(u8 setup, u8 enable, u8 deferred, tStatus2& status) {
    call<11>(status, in(setup, enable, deferred));
  }
  void callMethod12(tStatus2& status) { call<12>(status); }
  void callMethod13(u16 level, u16 argument2, u32 waitA, u32 waitB, u16 argument5, u8 argument6,
                    tStatus2& status) {
    call<13>(status, in(level, argument2, waitA, waitB, argument5, argument6));
  }
  void callMethod14(tStatus2& status) { call<14>(status); }
};

}  // namespace nSALFW
