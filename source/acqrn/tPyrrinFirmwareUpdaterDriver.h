#pragma once
// The driver object of a USB board whose controller is to receive its program. It answers four
// requests: the device node's property 2, two forms of loading the controller program, and the
// version of the program that runs. Any other request is unsupported.
#include <memory>

#include "platform/rslay/iDriver.h"
#include "source/firmware/tPyrrinFirmwareUpdaterPrimitive.h"

namespace nACQRT100 {

class tPyrrinFirmwareUpdaterDriver
    : public nOBMOD100::tClassHead<tPyrrinFirmwareUpdaterDriver, "nACQRT100::tPyrrinFirmwareUpdaterDriver",
                                   nRSLAY100::iDriver> {
 public:
  static constexpr u32 kReadDeviceProperty = 11;
  static constexpr u32 kLoadFirmwareSections = 23;
  static constexpr u32 kLoadFirmware = 24;
  static constexpr u32 kReadFirmwareVersion = 27;
  static constexpr u32 kDeviceProperty = 2;

  // The identifier is not used. -50352 without a device tree, -50300 without a node for the id.
  void attach(const nOBMOD100::tGUID& device, u32 deviceNumber, tStatus2& status) override;
  // -50004 for a missing block or primitive, -50150 for a block too short, -50256 for another code.
  void control(u32 code, nRSLAY100::iControlParameterBlock* in, nRSLAY100::iControlParameterBlock* out,
               tStatus2& status) override;

 private:
  // Reads a u16 section length and loads the section when the block still holds it; -50150 when it
  // does not. `left` is what the block holds past its fixed fields.
  void loadNext(nRSLAY100::iControlParameterBlock& in, u32& left, u8 request, u16 address, bool holdReset,
                tStatus2& status);

  std::unique_ptr<tPyrrinFirmwareUpdaterPrimitive> primitive_;
  u32 deviceProperty_ = 0;
};

}  // namespace nACQRT100
