#pragma once
// The identity of a board's firmware framework: its versions and a description.
#include "source/firmware/firmwareNames.h"
#include "source/firmware/tFirmwareVersionCheck.h"

namespace Kerrin {

using namespace nACQRT100::nFirmwareNames;

struct Global_Class : nACQRT100::tRemoteObject<Global_Class> {
  static constexpr u8 kApiId = 0;
  static constexpr u8 kClassId = 0;
  static constexpr const char* kSourceFile = "Global_Class";
  using tRemoteObject::tRemoteObject;

  // 1 when the board's firmware must give way to the required version: it differs, and it is older or
  // no longer compatible with it. Sends nothing, and answers 0, when no version is required; a failed
  // identity query answers 0 with its error.
  static u32 isFirmwareUpdateNeeded(const nACQRT100::tFirmwareVersionCheck& record, tStatus2& status);
  void callMethod00(u16& first, u16& second, u32& firmwareVersion, u32& oldestCompatibleVersion,
                    nKOSVA::tVector<u8>& description, tStatus2& status) {
    call<0>(status, in(), out(first, second, firmwareVersion, oldestCompatibleVersion, description));
  }
  static void readMethod00Reply(const tRequestContext& context, u16& first, u16& second, u32& firmwareVersion,
                                u32& oldestCompatibleVersion, nKOSVA::tVector<u8>& description,
                                tStatus2& status) {
    readReply(context, status, first, second, firmwareVersion, oldestCompatibleVersion, description);
  }
};

}  // namespace Kerrin
