/*
 * Builds EEPROM images and plays the register side of the device that holds them. The model starts
 * erased until load replaces its contents. A byte write is taken only when the window is visible,
 * the write-enable word is in place and the previous write's busy time has been polled away;
 * config, chip and EEPROM space each hold part of that state, and lock_ guards it all.
 */
#include "simulator/pci/tVirtualEEPROM.h"

namespace nACQSIM {

namespace {
// The fixed bytes of the power-up area.
constexpr std::pair<u32, u8> kFixedPowerupBytes[] = {{915, 0x28}, {957, 0x72}, {907, 0x24}, {929, 0xDE}};
}  // namespace

// With 2 input records and 1 output record a section is 16 + 248 + 49 = 313 bytes.
tEEPROMImageBuilder::tEEPROMImageBuilder(u32 analogInputRecords, u32 analogOutputRecords)
    : sectionSize_(16 + 124 * analogInputRecords + 49 * analogOutputRecords) {
  for (u32 k = 0; k < sectionSize_; ++k) {
    // The pattern wraps at a byte, so byte 256 is 0 again; the factory area carries the same
    // pattern moved by kFactoryBytesAbove.
    bytes_[calibrationBase() + k] = static_cast<u8>(k);
    bytes_[factoryBase() + k] = static_cast<u8>(k + kFactoryBytesAbove);
  }
  header16(16, textBase());
  header16(18, 0);
  // From here on the header holds pairs, an area's base followed by its size.
  header16(20, factoryBase());
  header16(22, sectionSize_);
  header16(24, calibrationBase());
  header16(26, sectionSize_);
  header16(28, thirdTextAddress());
  header16(30, kTextSize);
  // Written last, so these bytes stand over whatever the steps above put at the same addresses.
  for (const auto& [address, value] : kFixedPowerupBytes) bytes_[address] = value;
}

void tEEPROMImageBuilder::header16(u32 address, u32 value) {
  // High byte first: 0x1234 is stored as 0x12, 0x34, and bits above 16 are dropped.
  bytes_[address] = static_cast<u8>(value >> 8);
  bytes_[address + 1] = static_cast<u8>(value);
}

void tEEPROMImageBuilder::text(u32 address, std::string_view characters) {
  // Each character takes two bytes, high byte 0, so "AB" becomes 00 41 00 42. Longer text is cut
  // at kTextSize / 2 characters and shorter text is padded with zeros, which also wipes an earlier
  // text.
  for (u32 i = 0; i < kTextSize / 2; ++i) {
    bytes_[address + 2 * i] = 0;
    bytes_[address + 2 * i + 1] = i < characters.size() ? static_cast<u8>(characters[i]) : 0;
  }
}

tEEPROMImageBuilder& tEEPROMImageBuilder::texts(std::string_view first, std::string_view second,
                                                std::string_view third) {
  text(textBase(), first);
  text(textBase() + kTextSize, second);
  text(thirdTextAddress(), third);
  return *this;
}

tEEPROMImageBuilder& tEEPROMImageBuilder::formatByte(u8 value) { return byteAt(2, value); }

tEEPROMImageBuilder& tEEPROMImageBuilder::byteAt(u32 address, u8 value) {
  bytes_[address] = value;
  return *this;
}

tEEPROMImageBuilder& tEEPROMImageBuilder::wordAt(u32 address, u32 value) {
  for (u32 i = 0; i < 4; ++i) bytes_[address + i] = static_cast<u8>(value >> (24 - 8 * i));
  return *this;
}

tEEPROMBytes tEEPROMImageBuilder::erased() {
  tEEPROMBytes bytes;
  bytes.fill(0xFF);
  return bytes;
}

// Joins with no function on the board's clock: busy time is counted in status reads, not ticks.
tVirtualEEPROM::tVirtualEEPROM(tVirtualPciBoard& board)
    : bytes_(tEEPROMImageBuilder::erased()), membership_(board, this, nullptr) {}

void tVirtualEEPROM::load(const tEEPROMBytes& bytes) {
  std::lock_guard guard(lock_);
  bytes_ = bytes;
}

tEEPROMBytes tVirtualEEPROM::contents() {
  std::lock_guard guard(lock_);
  return bytes_;
}

u8 tVirtualEEPROM::byte(u32 address) {
  std::lock_guard guard(lock_);
  return bytes_.at(address);
}

void tVirtualEEPROM::setBusyPolls(u32 polls) {
  std::lock_guard guard(lock_);
  // Applies from the next write taken; a busy time already running keeps its length.
  busyPolls_ = polls;
}

void tVirtualEEPROM::setStuck(bool stuck) {
  std::lock_guard guard(lock_);
  stuck_ = stuck;
}

u32 tVirtualEEPROM::takenCount() {
  std::lock_guard guard(lock_);
  return taken_;
}

u32 tVirtualEEPROM::refusedCount() {
  std::lock_guard guard(lock_);
  return refused_;
}

bool tVirtualEEPROM::readRegister(tSpaceId space, u32 offset, u32 width, u32& value) {
  std::lock_guard guard(lock_);
  if (space == tSpaceId::controller && offset == kStatusOffset && width == 16) {
    // Evaluated before the decrement, so a count of 2 reads busy twice and idle on the third poll.
    const bool busy = stuck_ || busyLeft_ > 0;
    if (busyLeft_ > 0) --busyLeft_;
    value = busy ? 1 : 0;
    return true;
  }
  if (space != tSpaceId::eeprom || width != 8 || offset < kWindow || offset >= kWindow + kSize) return false;
  // A hidden window still answers, with the value of an erased byte, so a reader cannot tell the
  // two apart.
  value = visible() ? bytes_[offset - kWindow] : 0xFF;
  return true;
}

void tVirtualEEPROM::writeRegister(tSpaceId space, u32 offset, u32 width, u32 value) {
  std::lock_guard guard(lock_);
  if (space == tSpaceId::config && offset == kVisibilityOffset && width == 32) {
    configured_ = value == kVisible;
    return;
  }
  if (space == tSpaceId::chip && offset == kWindowOffset && width == 32) {
    // All bits of kWindowBits must be set; other bits of the word are ignored.
    windowEnabled_ = (value & kWindowBits) == kWindowBits;
    return;
  }
  if (space != tSpaceId::eeprom) return;
  if (offset == kWriteEnableOffset && width == 16) {
    // Any other word at this offset turns writing off again.
    writeEnabled_ = value == kWriteEnable;
    return;
  }
  if (width != 8 || offset < kWindow || offset >= kWindow + kSize) return;
  // A refused write leaves the byte unchanged and shows only in refusedCount.
  if (!visible() || !writeEnabled_ || stuck_ || busyLeft_ > 0) {
    ++refused_;
    return;
  }
  bytes_[offset - kWindow] = static_cast<u8>(value);
  ++taken_;
  // With busyPolls_ at 0 the next write can follow at once.
  busyLeft_ = busyPolls_;
}

}  // namespace nACQSIM
