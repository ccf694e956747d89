#pragma once
// The analog-input subsystem as a whole.
#include "source/firmware/firmwareNames.h"

namespace nORVFW {

using namespace nACQRT100::nFirmwareNames;

struct tAISubsystem : nACQRT100::tRemoteObject<tAISubsystem> {
  static constexpr u8 kApiId = 3;
  static constexpr u8 kClassId = 22;
  static constexpr const char* kSourceFile = "tAISubsystem";
  using tRemoteObject::tRemoteObject;

  void callMethod08(const u8& converterMode, const u8& converterOption, const u8& timingA, const u8& timingB,
                    tStatus2& status) {
    call<8>(status, in(converterMode, converterOption, timingA, timingB));
  }
};

}  // namespace nORVFW
