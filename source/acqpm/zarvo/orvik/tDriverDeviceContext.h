#pragma once
// What the driver object hands the per-device object and the board's primitives about its device. The
// driver owns it and keeps it alive as long as the device is attached.
#include "platform/busdv/tDeviceTree.h"
#include "platform/obmod/tGUID.h"
#include "source/records/tOrvikBoardDescription.h"

namespace nACQRT100 {

struct tDriverDeviceContext {
  const nOBMOD100::tGUID* deviceGUID = nullptr;
  u32 deviceNumber = 0xFFFFFFFF;
  nBUSDV100::tDevice* device = nullptr;
  u32 simulated = 0;  // 1 when the device carries the " sim" tag
  const tOrvikBoardDescription* board = nullptr;
  u32 reserved = 0;
};

}  // namespace nACQRT100
