#pragma once
// The USB controller's own control object: firmware update, endpoint sizes and USB set-up.
#include "source/firmware/firmwareNames.h"
#include "source/firmware/tFirmwareVersionCheck.h"

namespace nOSTFW {

using namespace nACQRT100::nFirmwareNames;

struct tControl : nACQRT100::tRemoteObject<tControl> {
  static constexpr u8 kApiId = 2;
  static constexpr u8 kClassId = 254;
  static constexpr const char* kSourceFile = "tControl";
  using tRemoteObject::tRemoteObject;

  // Method 9 over the record's dispatcher, with transaction id 0 and instance 0.
  static void callMethod09ForDevice(const nACQRT100::tFirmwareVersionCheck& record, tStatus2& status) {
    tControl control(0, 0, record.dispatcher, status);
    if (status.isNotFatal()) control.callMethod09(status);
  }
  void callMethod09(tStatus2& status) { call<9>(status); }
  void callMethod12(tStatus2& status) { call<12>(status); }
  void callMethod13(const u8& endpoint, u16& size, u8& unused, tStatus2& status) {
    call<13>(status, in(endpoint), out(size, unused));
  }
  void callMethod15(tStatus2& status) { call<15>(status); }
};

}  // namespace nOSTFW
