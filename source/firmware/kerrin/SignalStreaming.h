#pragma once
// A data stream of the device, selected by the instance id; its requests carry the caller's flag byte.
#include "source/firmware/firmwareNames.h"

namespace Kerrin {

using namespace nACQRT100::nFirmwareNames;

struct SignalStreaming : nACQRT100::tRemoteObject<SignalStreaming> {
  static constexpr u8 kApiId = 0;
  static constexpr u8 kClassId = 2;
  static constexpr const char* kSourceFile = "SignalStreaming";
  using tRemoteObject::tRemoteObject;

  static void writeMethod08(u16 instance, tRequestTransfer& transfer, const u32& count, u8 flag,
                            tStatus2& status) {
    writeRequest<8>(instance, transfer, status, count, tHeaderFlag{flag});
  }
  void callMethod08(const u32& count, u8 flag, tStatus2& status) {
    call<8>(status, in(count, tHeaderFlag{flag}));
  }
  // Only ever sent as a request written beforehand, and always with the flag byte 0.
  static void writeMethod09(u16 instance, tRequestTransfer& transfer, const u32& count, tStatus2& status) {
    writeRequest<9>(instance, transfer, status, count, tHeaderFlag{0});
  }
};

}  // namespace Kerrin
