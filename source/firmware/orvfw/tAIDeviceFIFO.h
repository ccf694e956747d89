#pragma once
// The analog-input device FIFO that collects the converted samples.
#include "source/firmware/firmwareNames.h"

namespace nORVFW {

using namespace nACQRT100::nFirmwareNames;

struct tAIDeviceFIFO : nACQRT100::tRemoteObject<tAIDeviceFIFO> {
  static constexpr u8 kApiId = 3;
  static constexpr u8 kClassId = 17;
  static constexpr const char* kSourceFile = "tAIDeviceFIFO";
  using tRemoteObject::tRemoteObject;

  void callMethod08(tStatus2& status) { call<8>(status); }
  void callMethod09(const u32& sampleWidth, tStatus2& status) { call<9>(status, in(sampleWidth)); }
  void callMethod10(tStatus2& status) { call<10>(status); }
  void callMethod11(tStatus2& status) { call<11>(status); }
  void callMethod12(tStatus2& status) { call<12>(status); }
  void callMethod13(tStatus2& status) { call<13>(status); }
};

}  // namespace nORVFW
