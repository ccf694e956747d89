#pragma once
// The USB digitizer's firmware object: its acquisition state.
#include "source/firmware/firmwareNames.h"

namespace nDGZNC100 {

using namespace nACQRT100::nFirmwareNames;

struct tHarloDigitizer : nACQRT100::tReservingRemoteObject<tHarloDigitizer> {
  static constexpr u8 kApiId = 6;
  static constexpr u8 kClassId = 0;
  static constexpr const char* kSourceFile = "tHarloDigitizer";
  using tReservingRemoteObject::tReservingRemoteObject;

  // busy: an acquisition is under way; error: the digitizer has failed; the third value is not read.
  void callMethod15(u8& busy, u8& error, u32& state, tStatus2& status) {
    call<15>(status, in(), out(busy, error, state));
  }
};

}  // namespace nDGZNC100
