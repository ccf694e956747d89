#pragma once
// The EEPROM of a PCI or PXI board of the second family: 1024 bytes behind the bus-interface chip,
// visible in the EEPROM space at 1024 to 2047 while the chip is set up for it. Each byte written to
// the part is followed by a poll of the controller's EEPROM status register until the part has
// taken it. Construction reads the whole part into the image and leaves the device closed.
#include "platform/busdv/tBus.h"
#include "source/acqpm/eeprom/tBaseZarvoEEPROM.h"
#include "source/acqrl/tZarvo.h"

namespace nACQPM {

class tZarvoEEPROM final : public tBaseZarvoEEPROM {
 public:
  static constexpr u32 kSize = 1024;
  static constexpr u32 kWindowBase = 1024;
  // The bus-interface chip's write enable of the part, at kWriteEnableOffset of the EEPROM space.
  static constexpr u32 kWriteEnableOffset = 130;
  static constexpr u16 kWriteEnable = 0x0006;
  // Waits of one millisecond the part is given to take a byte, after the first busy reading.
  static constexpr u32 kMaximumWaits = 50;

  // Maps the chip and EEPROM spaces of `bus`, reads the part (a simulated one reads as zeros) and
  // closes. `map` is used only for the EEPROM status register.
  tZarvoEEPROM(nACQRT100::tZarvo* map, nBUSDV100::tBus* bus, u32 simulated, tStatus2& status);
  // Gives the spaces back; does not close the device.
  ~tZarvoEEPROM() override;
  tZarvoEEPROM(const tZarvoEEPROM&) = delete;
  tZarvoEEPROM& operator=(const tZarvoEEPROM&) = delete;

  void readDevice(u32 address, u32 count, u8* destination, tStatus2& status, u32 byteOrder) override;
  // Writes only the bytes that differ from the image or are pending; stops at the first failure.
  void writeDevice(u32 address, u32 count, const u8* source, tStatus2& status, u32 byteOrder) override;
  void discardPending(tStatus2& status) override;
  void commitPending(tStatus2& status) override;
  void openForRead(tStatus2& status) override;
  // From open for reading it enables writes and sets the chip up again, keeping the register values
  // the first set-up saved, so that close restores the chip as it was before any opening.
  void openForWrite(tStatus2& status) override;
  void close(tStatus2& status) override;

 private:
  static constexpr u32 kChipRegister192 = 192;
  static constexpr u32 kChipRegister196 = 196;
  static constexpr u32 kChipRegister244 = 244;
  static constexpr u32 kChipRegister788 = 788;
  static constexpr u32 kChipWindowEnable = 138;
  static constexpr u32 kConfigurationOffset = 48;
  static constexpr u32 kConfigurationOpen = 15;

  // `save` keeps the chip's registers for the restore; a set-up over a set-up chip must not.
  void chipSetUp(bool save, tStatus2& status);
  void chipRestore(tStatus2& status);
  void writeConfiguration(u32 value, tStatus2& status);
  // Restores the chip, polls the part until it has taken the byte (a simulated part is not polled),
  // and sets the chip up again.
  void waitForWriteCompletion(tStatus2& status);
  void writeByte(u32 address, u8 value, tStatus2& status);
  u8 readByte(u32 address, tStatus2& status);
  u8 readPart(u32 address) {
    return bus_->read8(eepromSpace_, kWindowBase + address, nBUSDV100::kAccessRead);
  }

  nACQRT100::tZarvo* map_;
  nBUSDV100::tBus* bus_;
  u32 chipSpace_ = 0;
  u32 eepromSpace_ = 0;
  u32 saved192_ = 0;
  u32 saved196_ = 0;
  u32 saved244_ = 0;
  u32 last788_ = 0;
};

}  // namespace nACQPM
