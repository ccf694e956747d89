#pragma once
// The register-access object of a USB register bus. It holds the caller's transaction-id reserver and
// takes an id for each call, so a bus holds none between register accesses. Addresses and values
// travel least significant byte first inside byte arrays.
#include "source/firmware/firmwareNames.h"

namespace kbusb {

using namespace nACQRT100::nFirmwareNames;

struct tUSBRegAccess : nACQRT100::tReservingRemoteObject<tUSBRegAccess> {
  static constexpr u8 kApiId = 10;
  static constexpr u8 kClassId = 0;
  static constexpr const char* kSourceFile = "tUSBRegAccess";
  using tReservingRemoteObject::tReservingRemoteObject;

  void callMethod00(std::span<const u8> address, nKOSVA::tVector<u8>& value, tStatus2& status) {
    call<0>(status, in(address), out(value));
  }
  void callMethod01(std::span<const u8> records, tStatus2& status) { call<1>(status, in(records)); }
};

}  // namespace kbusb
