#pragma once
// The analog-output FIFO.
#include "source/firmware/firmwareNames.h"

namespace nORVFW {

using namespace nACQRT100::nFirmwareNames;

struct tAO_FIFO : nACQRT100::tRemoteObject<tAO_FIFO> {
  static constexpr u8 kApiId = 3;
  static constexpr u8 kClassId = 34;
  static constexpr const char* kSourceFile = "tAO_FIFO";
  using tRemoteObject::tRemoteObject;

  void callMethod08(const u8& value, tStatus2& status) { call<8>(status, in(value)); }
  void callMethod09(std::span<const u8> data, tStatus2& status) { call<9>(status, in(data)); }
};

}  // namespace nORVFW
