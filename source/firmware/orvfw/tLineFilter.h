#pragma once
// The filters of the PFI and trigger-bus lines.
#include "source/firmware/firmwareNames.h"

namespace nORVFW {

using namespace nACQRT100::nFirmwareNames;

struct tLineFilter : nACQRT100::tRemoteObject<tLineFilter> {
  static constexpr u8 kApiId = 3;
  static constexpr u8 kClassId = 43;
  static constexpr const char* kSourceFile = "tLineFilter";
  using tRemoteObject::tRemoteObject;

  void callMethod08(std::span<const u16> pfi, std::span<const u16> lintra, tStatus2& status) {
    call<8>(status, in(pfi, lintra));
  }
  void callMethod09(const u32& pfi, const u32& lintra, tStatus2& status) { call<9>(status, in(pfi, lintra)); }
};

}  // namespace nORVFW
