#pragma once
// The frequency output.
#include "source/firmware/firmwareNames.h"

namespace nORVFW {

using namespace nACQRT100::nFirmwareNames;

struct tFreqOut : nACQRT100::tRemoteObject<tFreqOut> {
  static constexpr u8 kApiId = 3;
  static constexpr u8 kClassId = 45;
  static constexpr const char* kSourceFile = "tFreqOut";
  using tRemoteObject::tRemoteObject;

  // The timebase travels as a flag: 1 for any selection but 0, never the selection itself.
  void callMethod08(const u16& divisor, const u32& timebaseSelection, tStatus2& status) {
    const u8 timebase = timebaseSelection != 0 ? 1 : 0;
    call<8>(status, in(divisor, timebase));
  }
  void callMethod09(tStatus2& status) { call<9>(status); }
  void callMethod10(tStatus2& status) { call<10>(status); }
  void callMethod11(tStatus2& status) { call<11>(status); }
};

}  // namespace nORVFW
