#pragma once
// A cartridge's data memory, read and written in u32 words at a word address.
#include "source/firmware/firmwareNames.h"
#include "source/firmware/tRemoteObject.h"

namespace nCRTFW {

using namespace nACQRT100::nFirmwareNames;

struct tCartridgeDataMemory : nACQRT100::tRemoteObject<tCartridgeDataMemory> {
  static constexpr u8 kApiId = 8;
  static constexpr u8 kClassId = 101;
  static constexpr const char* kSourceFile = "tCartridgeDataMemory";
  using tRemoteObject::tRemoteObject;

  void callMethod10(const u16& address, const u16& count, nKOSVA::tVector<u32>& words, tStatus2& status) {
    call<10>(status, in(address, count), out(words));
  }
  void callMethod11(const u16& address, const u16& count, const nKOSVA::tVector<u32>& words,
                    tStatus2& status) {
    call<11>(status, in(address, count, words));
  }
};

}  // namespace nCRTFW
