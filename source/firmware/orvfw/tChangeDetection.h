#pragma once
// The change detection of a USB board: the edge words, and the run that reports each change as an
// event (1) with the line states and an overrun byte, or a failure as event 2.
#include "source/firmware/firmwareNames.h"

namespace nORVFW {

using namespace nACQRT100::nFirmwareNames;

struct tChangeDetection : nACQRT100::tRemoteObject<tChangeDetection> {
  static constexpr u8 kApiId = 3;
  static constexpr u8 kClassId = 44;
  static constexpr const char* kSourceFile = "tChangeDetection";
  using tRemoteObject::tRemoteObject;

  void callMethod08(const u32& mask, const u32& value, tStatus2& status) { call<8>(status, in(mask, value)); }
  void callMethod09(const u32& mask, const u32& value, tStatus2& status) { call<9>(status, in(mask, value)); }
  void callMethod10(const u32& limitHigh, const u32& limitLow, const u8& finite, tStatus2& status) {
    call<10>(status, in(limitHigh, limitLow, finite));
  }
  void callMethod11(tStatus2& status) { call<11>(status); }
};

}  // namespace nORVFW
