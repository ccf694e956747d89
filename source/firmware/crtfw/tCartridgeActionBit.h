#pragma once
// A cartridge's action bits: an instrument on the cartridge firmware sets, waits for and resets them
// around each exchange with its data memory.
#include "source/firmware/firmwareNames.h"
#include "source/firmware/tRemoteObject.h"

namespace nCRTFW {

using namespace nACQRT100::nFirmwareNames;

struct tCartridgeActionBit : nACQRT100::tRemoteObject<tCartridgeActionBit> {
  static constexpr u8 kApiId = 8;
  static constexpr u8 kClassId = 102;
  static constexpr const char* kSourceFile = "tCartridgeActionBit";
  using tRemoteObject::tRemoteObject;

  void callMethod09(const u32& bits, tStatus2& status) { call<9>(status, in(bits)); }
  void callMethod10(const u32& bits, tStatus2& status) { call<10>(status, in(bits)); }
  void callMethod12(const u32& bits, tStatus2& status) { call<12>(status, in(bits)); }
  void callMethod13(const u32& bits, const u32& time, tStatus2& status) { call<13>(status, in(bits, time)); }
};

}  // namespace nCRTFW
