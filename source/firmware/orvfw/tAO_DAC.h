#pragma once
// One analog-output channel, the instance id being the channel.
#include "source/firmware/firmwareNames.h"

namespace nORVFW {

using namespace nACQRT100::nFirmwareNames;

struct tAO_DAC : nACQRT100::tRemoteObject<tAO_DAC> {
  static constexpr u8 kApiId = 3;
  static constexpr u8 kClassId = 32;
  static constexpr const char* kSourceFile = "tAO_DAC";
  using tRemoteObject::tRemoteObject;

  void callMethod08(const u8& v1, const u8& v2, const u8& v3, const u8& v4, const u8& v5, const u8& v6,
                    tStatus2& status) {
    call<8>(status, in(v1, v2, v3, v4, v5, v6));
  }
  void callMethod09(tStatus2& status) { call<9>(status); }
  void callMethod10(std::span<const u8> code, tStatus2& status) { call<10>(status, in(code)); }
  void callMethod11(const u8& setting, tStatus2& status) { call<11>(status, in(setting)); }
};

}  // namespace nORVFW
