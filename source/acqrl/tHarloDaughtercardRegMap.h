#pragma once
// The register map of the digitizer's daughter card: four 32-bit registers at 0x104 to 0x10C of the
// digitizer's register window, behind the same USB bus and by the same rules as the digitizer's map.
// Registers 2 and 3 are the read and the write side of 0x10C. Field 2 of each register is its one
// field; field 1 (the low bits below it) has no accessor.
#include "source/acqrl/tTovanDigitizerRegisterMap.h"

namespace nACQRT100 {

enum tHarloDaughtercardRegister : u32 {
  kChannel0Value,
  kChannel1Value,
  kTemperatureRead,   // Read10C
  kTemperatureWrite,  // Write10C
  kDaughtercardRegisterCount
};

namespace nDaughtercardFields {
inline constexpr auto kValue = fieldTable<3>(0xFFFFFFFF, {{2, bits(31, 16)}});
inline constexpr auto kReading = fieldTable<3>(0xFFFFFFFF, {{2, bits(30, 21)}});
inline constexpr auto kSensorEnable = fieldTable<3>(0xFFFFFFFF, {{2, bit(29)}});
}  // namespace nDaughtercardFields

struct tHarloDaughtercardLayout {
  static constexpr u32 kGroupCount = 0;
  static constexpr const char* kComponent = nERTRC100::kComponentModule;
  static constexpr bool kStrobeFlushDoesNothing = false;
  static constexpr i32 kUnsupportedStatus = nERTRC100::kStatusInvalidRequest;
  static constexpr std::array<tRegisterRow, kDaughtercardRegisterCount> kRegisters{{
      writeRegister(0x104, 32).zeroedOnReset().withFields(nDaughtercardFields::kValue),
      writeRegister(0x108, 32).zeroedOnReset().withFields(nDaughtercardFields::kValue),
      readRegister(0x10C, 32).withFields(nDaughtercardFields::kReading),
      writeRegister(0x10C, 32).zeroedOnReset().withFields(nDaughtercardFields::kSensorEnable),
  }};
};

class tHarloDaughtercardRegMap final : public nKOSVA::tAllocated,
                                       public tRegisterMap<tHarloDaughtercardLayout> {
 public:
  static constexpr tField kSensorEnable = field(reg(kTemperatureWrite), bit(29));
  static constexpr tField kReading = field(reg(kTemperatureRead), bits(30, 21));
  // The 16-bit value of a channel, in bits 16-31 of its register.
  static constexpr tField channelValue(u32 channel) { return {kChannel0Value + channel, 0xFFFF0000, 16}; }

  // Every softcopy 0 and registers 0, 1 and 3 dirty; nothing is written; nothing under an error.
  tHarloDaughtercardRegMap(iDigitizerBus& bus, tStatus2& status);

  iFieldRegister* getRegister(u32 index) const { return fieldRegister(index); }
  iDigitizerBus& bus() const { return *bus_; }

 private:
  iDigitizerBus* bus_;
};

}  // namespace nACQRT100
