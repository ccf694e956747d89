#pragma once
// The board's flash EEPROM, read and written in chunks.
#include "source/firmware/firmwareNames.h"

namespace nORVFW {

using namespace nACQRT100::nFirmwareNames;

struct tFlashEEPROM : nACQRT100::tRemoteObject<tFlashEEPROM> {
  static constexpr u8 kApiId = 3;
  static constexpr u8 kClassId = 5;
  static constexpr const char* kSourceFile = "tFlashEEPROM";
  using tRemoteObject::tRemoteObject;

  void callMethod08(const u32& address, const u32& count, nKOSVA::tVector<u8>& bytes, tStatus2& status) {
    call<8>(status, in(address, count), out(bytes));
  }
  void callMethod09(const u32& address, const u32& count, std::span<const u8> bytes, tStatus2& status) {
    call<9>(status, in(address, count, bytes));
  }
  void callMethod10(tStatus2& status) { call<10>(status); }
  void callMethod11(tStatus2& status) { call<11>(status); }
  void callMethod12(tStatus2& status) { call<12>(status); }
};

}  // namespace nORVFW
