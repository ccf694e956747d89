#pragma once
// The EEPROM-access object of the USB digitizer: two regions, each read and written by 16-bit address
// and count; the bytes travel as byte arrays.
#include "source/firmware/firmwareNames.h"

namespace kbusb {

using namespace nACQRT100::nFirmwareNames;

struct tUSBEEAccess : nACQRT100::tReservingRemoteObject<tUSBEEAccess> {
  static constexpr u8 kApiId = 10;
  static constexpr u8 kClassId = 16;
  static constexpr const char* kSourceFile = "tUSBEEAccess";
  using tReservingRemoteObject::tReservingRemoteObject;

  // The second region.
  void callMethod00(u16 address, u16 count, nKOSVA::tVector<u8>& bytes, tStatus2& status) {
    call<0>(status, in(address, count), out(bytes));
  }
  void callMethod01(u16 address, std::span<const u8> bytes, tStatus2& status) {
    call<1>(status, in(address, bytes));
  }
  // The first region.
  void callMethod02(u16 address, u16 count, nKOSVA::tVector<u8>& bytes, tStatus2& status) {
    call<2>(status, in(address, count), out(bytes));
  }
  void callMethod03(u16 address, std::span<const u8> bytes, tStatus2& status) {
    call<3>(status, in(address, bytes));
  }
};

}  // namespace kbusb
