#pragma once
// What the firmware-version check of a board works on: the board's message dispatcher and the firmware
// version the driver requires, 0 for no check.
#include "platform/vntlb/iMessageDispatcher.h"

namespace nACQRT100 {

struct tFirmwareVersionCheck {
  nVNTLB100::iMessageDispatcher* dispatcher = nullptr;
  u32 requiredVersion = 0;
};

}  // namespace nACQRT100
