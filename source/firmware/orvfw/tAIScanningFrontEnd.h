#pragma once
// The analog-input channel list and the front end's switches.
#include "source/firmware/firmwareNames.h"

namespace nORVFW {

using namespace nACQRT100::nFirmwareNames;

struct tAIScanningFrontEnd : nACQRT100::tRemoteObject<tAIScanningFrontEnd> {
  static constexpr u8 kApiId = 3;
  static constexpr u8 kClassId = 18;
  static constexpr const char* kSourceFile = "tAIScanningFrontEnd";
  using tRemoteObject::tRemoteObject;

  void callMethod08(const u8& setting, tStatus2& status) { call<8>(status, in(setting)); }
  void callMethod09(const u8& v1, const u8& v2, const u8& v3, const u8& v4, const u8& v5, const u8& v6,
                    const u8& v7, const u8& v8, tStatus2& status) {
    call<9>(status, in(v1, v2, v3, v4, v5, v6, v7, v8));
  }
  void callMethod10(std::span<const u16> words, tStatus2& status) { call<10>(status, in(words)); }
  void callMethod11(tStatus2& status) { call<11>(status); }
  void callMethod12(tStatus2& status) { call<12>(status); }
  void callMethod13(const u8& channel, const u8& on, tStatus2& status) { call<13>(status, in(channel, on)); }
};

}  // namespace nORVFW
