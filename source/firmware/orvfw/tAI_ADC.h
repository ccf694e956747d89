#pragma once
// The analog-input converter: initialization, commit, arm, disarm and uncommit.
#include "source/firmware/firmwareNames.h"

namespace nORVFW {

using namespace nACQRT100::nFirmwareNames;

struct tAI_ADC : nACQRT100::tRemoteObject<tAI_ADC> {
  static constexpr u8 kApiId = 3;
  static constexpr u8 kClassId = 16;
  static constexpr const char* kSourceFile = "tAI_ADC";
  using tRemoteObject::tRemoteObject;

  void callMethod08(tStatus2& status) { call<8>(status); }
  void callMethod09(tStatus2& status) { call<9>(status); }
  void callMethod10(tStatus2& status) { call<10>(status); }
  void callMethod11(tStatus2& status) { call<11>(status); }
  void callMethod12(tStatus2& status) { call<12>(status); }
};

}  // namespace nORVFW
