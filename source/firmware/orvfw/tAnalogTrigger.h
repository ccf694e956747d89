#pragma once
// The analog trigger: program, reset and arm.
#include "source/firmware/firmwareNames.h"

namespace nORVFW {

using namespace nACQRT100::nFirmwareNames;

struct tAnalogTrigger : nACQRT100::tRemoteObject<tAnalogTrigger> {
  static constexpr u8 kApiId = 3;
  static constexpr u8 kClassId = 3;
  static constexpr const char* kSourceFile = "tAnalogTrigger";
  using tRemoteObject::tRemoteObject;

  void callMethod08(const u32& deviceValue, const u16& word2, const u16& word3, const u8& code0,
                    const u8& code1, tStatus2& status) {
    call<8>(status, in(deviceValue, word2, word3, code0, code1));
  }
  void callMethod09(tStatus2& status) { call<9>(status); }
  void callMethod10(const u8& armOption, tStatus2& status) { call<10>(status, in(armOption)); }
};

}  // namespace nORVFW
