#pragma once
// Moves the analog-input FIFO's samples to a bulk endpoint.
#include "source/firmware/firmwareNames.h"

namespace nORVFW {

using namespace nACQRT100::nFirmwareNames;

struct tAI_DMATap : nACQRT100::tRemoteObject<tAI_DMATap> {
  static constexpr u8 kApiId = 3;
  static constexpr u8 kClassId = 21;
  static constexpr const char* kSourceFile = "tAI_DMATap";
  using tRemoteObject::tRemoteObject;

  void callMethod08(const u32& value, const u8& endpoint, tStatus2& status) {
    call<8>(status, in(value, endpoint));
  }
  void callMethod09(tStatus2& status) { call<9>(status); }
  void callMethod12(tStatus2& status) { call<12>(status); }
  void callMethod13(tStatus2& status) { call<13>(status); }
};

}  // namespace nORVFW
