#pragma once
// The lab station's supply check (fault flags of "+5V", "-15V" and "+15V") and its hardware
// verification, which answers one word.
#include "source/firmware/firmwareNames.h"

namespace nSALFW {

using namespace nACQRT100::nFirmwareNames;

struct tHardwareVerification : nACQRT100::tRemoteObject<tHardwareVerification> {
  static constexpr u8 kApiId = 11;
  static constexpr u8 kClassId = 0;
  static constexpr const char* kSourceFile = "tHardwareVerification";
  using tRemoteObject::tRemoteObject;

  void callMethod08(u8& plus5V, u8& minus15V, u8& plus15V, u8& unused, tStatus2& status) {
    call<8>(status, in(), out(plus5V, minus15V, plus15V, unused));
  }
  static void readMethod08Reply(const tRequestContext& context, u8& plus5V, u8& minus15V, u8& plus15V,
                                u8& unused, tStatus2& status) {
    readReply(context, status, plus5V, minus15V, plus15V, unused);
  }
  void callMethod09(u32& result, tStatus2& status) { call<9>(status, in(), out(result)); }
};

}  // namespace nSALFW
