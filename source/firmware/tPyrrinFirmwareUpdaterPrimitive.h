#pragma once
// Loads the USB controller's program: sections written into the controller's memory with vendor
// control requests, each piece read back and compared, the CPU held in reset around the load when
// asked; and reads the version of the program that runs.
#include "platform/rslay/iPrimitiveSupervisor.h"
#include "source/firmware/tUSBStreamHold.h"

namespace nACQRT100 {

class tPyrrinFirmwareUpdaterPrimitive : public nKOSVA::tAllocated {
 public:
  static constexpr u8 kRequestTypeVendorOut = 0x40;
  static constexpr u8 kRequestTypeVendorIn = 0xC0;
  static constexpr u8 kRequestCpuReset = 0xA0;
  static constexpr u16 kCpuResetAddress = 0xE600;
  static constexpr u8 kRequestVersion = 0xB0;
  static constexpr u32 kChunk = 512;

  // -50352 when there is no device tree.
  tPyrrinFirmwareUpdaterPrimitive(u32 deviceId, tStatus2& status);
  explicit tPyrrinFirmwareUpdaterPrimitive(nBUSDV100::tUSBDevice* device) : device_(device) {}

  // Writes `length` bytes of `in`, from its read position, at `address` with vendor request
  // `request`. A byte that reads back differently raises -50150; a block that runs out, -50150. A
  // failed load leaves the CPU held in reset.
  void loadSection(nRSLAY100::iControlParameterBlock& in, u32 length, u8 request, u16 address, bool holdReset,
                   tStatus2& status);
  // 0 under an error.
  u16 readFirmwareVersion(tStatus2& status);

 private:
  nBUSDV100::tUSBDevice* device_ = nullptr;
};

}  // namespace nACQRT100
