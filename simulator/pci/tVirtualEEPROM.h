#pragma once
// The serial EEPROM of the virtual PCI board: 1024 bytes in the EEPROM space at 1024 to 2047. It is
// visible there only while the configuration space's register 48 holds 15 and the bus-interface
// chip's register 196 has the window bits 0x8A set (a read shows 0xFF otherwise), takes a byte only while
// the write enable (0x0006 at 130 of the EEPROM space) is set, and is busy after each byte it takes
// for a settable number of polls of the controller's EEPROM status (bit 0 of 0x84). A stuck part
// takes nothing and stays busy. The contents outlive every device that opens the board, as a part's
// do across a restart.
#include <array>
#include <mutex>
#include <string_view>

#include "simulator/pci/tVirtualPciBoard.h"

namespace nACQSIM {

using tEEPROMBytes = std::array<u8, 1024>;

// A valid image: the header words at 2 to 31 (most significant byte first), the calibration section at
// 32 and the factory section right after it, each of scalars (16 bytes), analog-input records (124
// bytes each) and analog-output records (49 bytes each), three text fields after the sections, and the
// power-up area from 896 with its four fixed bytes. Byte k of a section holds (k + 0x40 * s) & 0xFF,
// s being 0 for the calibration section and 1 for the factory section.
class tEEPROMImageBuilder {
 public:
  static constexpr u32 kSectionsStart = 32;
  static constexpr u32 kPowerupArea = 896;
  static constexpr u32 kTextSize = 10;
  // Byte k of the calibration section is k, byte k of the factory section k + this, so that a read
  // of either section tells which one it read.
  static constexpr u32 kFactoryBytesAbove = 0x40;

  tEEPROMImageBuilder(u32 analogInputRecords, u32 analogOutputRecords);

  u32 sectionSize() const { return sectionSize_; }
  u32 calibrationBase() const { return kSectionsStart; }
  u32 factoryBase() const { return kSectionsStart + sectionSize_; }
  u32 textBase() const { return factoryBase() + sectionSize_; }
  // The third text field, after the two of textBase().
  u32 thirdTextAddress() const { return textBase() + 2 * kTextSize; }

  // The first, second and third text fields: up to five characters each, stored as 16-bit units.
  tEEPROMImageBuilder& texts(std::string_view first, std::string_view second, std::string_view third);
  tEEPROMImageBuilder& formatByte(u8 value);
  tEEPROMImageBuilder& byteAt(u32 address, u8 value);
  tEEPROMImageBuilder& wordAt(u32 address, u32 value);  // 32 bits, most significant byte first
  const tEEPROMBytes& bytes() const { return bytes_; }

  // A part that was never written.
  static tEEPROMBytes erased();

 private:
  void header16(u32 address, u32 value);
  void text(u32 address, std::string_view characters);

  u32 sectionSize_;
  tEEPROMBytes bytes_{};
};

class tVirtualEEPROM final : public iRegisterModel {
 public:
  static constexpr u32 kSize = 1024;
  static constexpr u32 kWindow = 1024;
  static constexpr u32 kWriteEnableOffset = 130;
  static constexpr u32 kWriteEnable = 0x0006;
  static constexpr u32 kStatusOffset = 0x84;
  static constexpr u32 kVisibilityOffset = 48;
  static constexpr u32 kVisible = 15;
  static constexpr u32 kWindowOffset = 196;  // of the chip space
  static constexpr u32 kWindowBits = 0x8A;

  // Joins the board as a register model; starts erased.
  explicit tVirtualEEPROM(tVirtualPciBoard& board);

  void load(const tEEPROMBytes& bytes);
  tEEPROMBytes contents();
  u8 byte(u32 address);
  // Polls of the status that answer busy after each byte taken; 0: never busy.
  void setBusyPolls(u32 polls);
  void setStuck(bool stuck);
  // Bytes taken since construction, and bytes offered while not writable, not visible or stuck.
  u32 takenCount();
  u32 refusedCount();

  bool readRegister(tSpaceId space, u32 offset, u32 width, u32& value) override;
  void writeRegister(tSpaceId space, u32 offset, u32 width, u32 value) override;
  bool isRaised() override { return false; }

 private:
  std::mutex lock_;  // guards everything below; the board calls with its own lock held
  tEEPROMBytes bytes_;
  bool configured_ = false;     // the configuration space's register 48 holds 15
  bool windowEnabled_ = false;  // the chip's window bits are set
  bool visible() const { return configured_ && windowEnabled_; }
  bool writeEnabled_ = false;
  bool stuck_ = false;
  u32 busyPolls_ = 1;
  u32 busyLeft_ = 0;
  u32 taken_ = 0;
  u32 refused_ = 0;
  tBoardMembership membership_;
};

}  // namespace nACQSIM
