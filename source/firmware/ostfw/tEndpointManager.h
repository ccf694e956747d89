#pragma once
// The USB controller's manager of one endpoint, the instance id being the endpoint number.
#include "source/firmware/firmwareNames.h"

namespace nOSTFW {

using namespace nACQRT100::nFirmwareNames;

struct tEndpointManager : nACQRT100::tRemoteObject<tEndpointManager> {
  static constexpr u8 kApiId = 2;
  static constexpr u8 kClassId = 252;
  static constexpr const char* kSourceFile = "tEndpointManager";
  using tRemoteObject::tRemoteObject;

  void callMethod08(const u8& firstSetting, const u8& secondSetting, tStatus2& status) {
    call<8>(status, in(firstSetting, secondSetting));
  }
  void callMethod09(tStatus2& status) { call<9>(status); }
  void callMethod10(tStatus2& status) { call<10>(status); }
};

}  // namespace nOSTFW
