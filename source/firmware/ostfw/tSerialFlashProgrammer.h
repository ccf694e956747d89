#pragma once
// Programs the serial flash page by page and answers the flash's CRC-16 at the end.
#include "source/firmware/firmwareNames.h"

namespace nOSTFW {

using namespace nACQRT100::nFirmwareNames;

struct tSerialFlashProgrammer : nACQRT100::tRemoteObject<tSerialFlashProgrammer> {
  static constexpr u8 kApiId = 2;
  static constexpr u8 kClassId = 255;
  static constexpr const char* kSourceFile = "tSerialFlashProgrammer";
  using tRemoteObject::tRemoteObject;

  void callMethod08(tStatus2& status) { call<8>(status); }
  void callMethod09(const u32& imageLength, u16& crc, tStatus2& status) {
    call<9>(status, in(imageLength), out(crc));
  }
  void callMethod16(const u32& offset, std::span<const u8> page, tStatus2& status) {
    call<16>(status, in(offset, page));
  }
};

}  // namespace nOSTFW
