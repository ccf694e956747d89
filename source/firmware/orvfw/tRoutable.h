#pragma once
// Route operations of the board's signal routing: lists of route words and single routes.
#include "source/firmware/firmwareNames.h"

namespace nORVFW {

using namespace nACQRT100::nFirmwareNames;

struct tRoutable : nACQRT100::tRemoteObject<tRoutable> {
  static constexpr u8 kApiId = 3;
  static constexpr u8 kClassId = 2;
  static constexpr const char* kSourceFile = "tRoutable";
  using tRemoteObject::tRemoteObject;

  void callMethod09(std::span<const u32> first, std::span<const u32> second, tStatus2& status) {
    call<9>(status, in(first, second));
  }
  void callMethod10(const u16& route, const u8& setting, tStatus2& status) {
    call<10>(status, in(route, setting));
  }
  void callMethod11(const u32& first, const u32& second, const u32& third, const u8& setting,
                    tStatus2& status) {
    call<11>(status, in(first, second, third, setting));
  }
};

}  // namespace nORVFW
