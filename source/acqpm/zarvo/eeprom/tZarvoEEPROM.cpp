/*
 * Keeps a byte image of the EEPROM in step with the part and lets the bytes be reached only
 * through a bus chip that must be set up and later restored. The opening calls save the chip's
 * registers and switch it over, close puts them back, and mode_ records which state holds. Reads
 * are served from the image except for pending bytes, which are fetched again. Each written byte
 * updates the image first and then goes through a restore, poll and set-up cycle; a byte that
 * fails stays pending for commitPending or discardPending.
 */
#include "source/acqpm/zarvo/eeprom/tZarvoEEPROM.h"

#include "platform/ertrc/statusCodes.h"
#include "source/toolbox/tDeadlineTimer.h"

namespace nACQPM {

using nBUSDV100::kAccessRead;
using nBUSDV100::kAccessWrite;
using nERTRC100::kStatusEEPROMReadRange;
using nERTRC100::kStatusEEPROMWriteRange;
using nERTRC100::kStatusNotReadable;
using nERTRC100::kStatusNotWritable;
using nERTRC100::kStatusTimeout;

namespace {
constexpr u32 kChipSpaceKind = 1, kChipSpaceIndex = 2;
constexpr u32 kEEPROMSpaceKind = 1, kEEPROMSpaceIndex = 3;
constexpr u32 kConfigurationSpaceKind = 3, kConfigurationSpaceIndex = 1;
constexpr u32 kBusyBit = 0x1;
constexpr nKOSVA::tTimerTimeUnit kMilliseconds = 3;
}  // namespace

tZarvoEEPROM::tZarvoEEPROM(nACQRT100::tZarvo* map, nBUSDV100::tBus* bus, u32 simulated, tStatus2& status)
    : tBaseZarvoEEPROM(kSize, simulated, status), map_(map), bus_(bus) {
  if (status.isFatal()) return;
  chipSpace_ = bus_->mapAddressSpace(kChipSpaceKind, kChipSpaceIndex, 0, &status);
  eepromSpace_ = bus_->mapAddressSpace(kEEPROMSpaceKind, kEEPROMSpaceIndex, 0, &status);
  openForRead(status);
  if (status.isNotFatal() && !isSimulated()) {
    for (u32 i = 0; i < kSize; ++i) image_[i] = readPart(i);
  }
  // close does nothing on a fatal status, so it gets a fresh one here. That way the chip is
  // restored even when opening or reading has failed, and the outcome is merged afterwards.
  tStatus2 scratch;
  close(scratch);
  status.merge(scratch);
}

tZarvoEEPROM::~tZarvoEEPROM() {
  if (bus_ == nullptr) return;
  bus_->unmapAddressSpace(chipSpace_);
  bus_->unmapAddressSpace(eepromSpace_);
}

// Registers 192, 196 and 244 are each read before they are overwritten, so the locals hold the
// values from before this call. They reach the saved fields only when save is true; saving over a
// set-up chip would make chipRestore write back the window settings.
void tZarvoEEPROM::chipSetUp(bool save, tStatus2& status) {
  const u32 value192 = bus_->read32(chipSpace_, kChipRegister192, kAccessRead);
  bus_->write32(chipSpace_, kChipRegister192, 0, kAccessWrite);
  const u32 value196 = bus_->read32(chipSpace_, kChipRegister196, kAccessRead);
  last788_ = bus_->read32(chipSpace_, kChipRegister788, kAccessRead);
  bus_->write32(chipSpace_, kChipRegister196, last788_ | kChipWindowEnable, kAccessWrite);
  const u32 value244 = bus_->read32(chipSpace_, kChipRegister244, kAccessRead);
  bus_->write32(chipSpace_, kChipRegister244, 0, kAccessWrite);
  bus_->flushWrites(status);
  if (!save) return;
  saved192_ = value192;
  saved196_ = value196;
  saved244_ = value244;
}

void tZarvoEEPROM::chipRestore(tStatus2& status) {
  bus_->write32(chipSpace_, kChipRegister196, saved196_, kAccessWrite);
  bus_->write32(chipSpace_, kChipRegister192, saved192_, kAccessWrite);
  bus_->write32(chipSpace_, kChipRegister244, saved244_, kAccessWrite);
  bus_->flushWrites(status);
}

void tZarvoEEPROM::writeConfiguration(u32 value, tStatus2& status) {
  u32 configuration = bus_->mapAddressSpace(kConfigurationSpaceKind, kConfigurationSpaceIndex, 0, &status);
  bus_->write32(configuration, kConfigurationOffset, value, kAccessWrite);
  bus_->unmapAddressSpace(configuration);
}

// A device already open for writing stays so, since that mode also reads. A second opening must
// not reach chipSetUp(true), which would replace the saved registers.
void tZarvoEEPROM::openForRead(tStatus2& status) {
  if (status.isFatal() || mode_ == kOpenForRead || mode_ == kOpenForWrite) return;
  chipSetUp(true, status);
  writeConfiguration(kConfigurationOpen, status);
  mode_ = kOpenForRead;
}

void tZarvoEEPROM::openForWrite(tStatus2& status) {
  if (status.isFatal() || mode_ == kOpenForWrite) return;
  bus_->write16(eepromSpace_, kWriteEnableOffset, kWriteEnable, kAccessWrite);
  // Only an opening from closed saves the registers. From open for reading, the chip already holds
  // the set-up values and the first saved ones must survive.
  chipSetUp(mode_ == kClosed, status);
  writeConfiguration(kConfigurationOpen, status);
  mode_ = kOpenForWrite;
}

void tZarvoEEPROM::close(tStatus2& status) {
  if (status.isFatal() || mode_ == kClosed) return;
  chipRestore(status);
  // The write enable is cleared only after an opening for writing, the one mode that set it.
  if (mode_ == kOpenForWrite) bus_->write16(eepromSpace_, kWriteEnableOffset, 0, kAccessWrite);
  writeConfiguration(0, status);
  mode_ = kClosed;
}

void tZarvoEEPROM::waitForWriteCompletion(tStatus2& status) {
  // The status register is read through map_, with the chip back in its saved state, so the
  // restore comes before the poll.
  chipRestore(status);
  if (!isSimulated()) {
    u32 value = map_->refresh(nACQRT100::nZarvo::kR82, &status);
    u32 waits = 0;
    // Ends: the count rises with every pass.
    while ((value & kBusyBit) != 0) {
      nACQRT100::tDeadlineTimer::waitFor(1, kMilliseconds);
      if (++waits > kMaximumWaits) {
        status.raise(kStatusTimeout);
        map_->refresh(nACQRT100::nZarvo::kR82, nullptr);
        break;
      }
      value = map_->refresh(nACQRT100::nZarvo::kR82, &status);
    }
  }
  // The chip is set up again even after a timeout, because the device is still open and the next
  // access needs the window. The fresh status keeps the earlier failure out of that step.
  tStatus2 scratch;
  chipSetUp(false, scratch);
  status.merge(scratch);
}

void tZarvoEEPROM::writeByte(u32 address, u8 value, tStatus2& status) {
  if (address >= size_) return status.raise(kStatusEEPROMWriteRange);
  // An equal byte is skipped only if it is not pending: after a failed write the image already
  // holds the new value although the part may not.
  if (image_[address] == value && !isPending(address)) return;
  // The part's bytes start at kWindowBase, so address 5 goes to offset 1029.
  bus_->write8(eepromSpace_, kWindowBase + address, value, kAccessWrite);
  image_[address] = value;
  waitForWriteCompletion(status);
  // A byte the part did not take in time stays pending, so that a retry sends it again.
  if (status.isFatal()) return addPending(address, status);
  removePending(address);
}

u8 tZarvoEEPROM::readByte(u32 address, tStatus2& status) {
  if (address >= size_) {
    status.raise(kStatusEEPROMReadRange);
    return 0;
  }
  if (!isPending(address)) return image_[address];
  image_[address] = readPart(address);
  removePending(address);
  return image_[address];
}

void tZarvoEEPROM::readDevice(u32 address, u32 count, u8* destination, tStatus2& status, u32 byteOrder) {
  if (status.isFatal()) return;
  // A failing address does not end the loop. Reading 8 bytes from address 1020 delivers four
  // bytes, then four zeros with the range error raised.
  for (u32 i = 0; i < count; ++i) destination[i] = isSimulated() ? 0 : readByte(address + i, status);
  applyByteOrder(destination, count, byteOrder);
}

void tZarvoEEPROM::writeDevice(u32 address, u32 count, const u8* source, tStatus2& status, u32 byteOrder) {
  if (status.isFatal() || isSimulated()) return;
  // The byte order decides which source byte goes to each address, so the part is still written in
  // rising addresses. Bytes written before a failure stay written.
  for (u32 i = 0; i < count && status.isNotFatal(); ++i)
    writeByte(address + i, source[sourceIndex(i, count, byteOrder)], status);
}

void tZarvoEEPROM::commitPending(tStatus2& status) {
  if (status.isFatal()) return;
  if (mode_ != kOpenForWrite) return status.raise(kStatusNotWritable);
  // The loop takes the front entry each time and removes it only after the part has taken the
  // byte, so a failure leaves that address and the ones not yet sent pending.
  while (!pending_.empty() && status.isNotFatal()) {
    const u32 address = pending_[0];
    // A simulated part takes no byte, but the chip goes through the restore and set-up of a write.
    if (!isSimulated()) bus_->write8(eepromSpace_, kWindowBase + address, image_[address], kAccessWrite);
    waitForWriteCompletion(status);
    if (status.isFatal()) break;
    removePending(address);
  }
}

void tZarvoEEPROM::discardPending(tStatus2& status) {
  if (status.isFatal()) return;
  if (mode_ != kOpenForRead) return status.raise(kStatusNotReadable);
  // The image holds the values that were meant to be written, so each pending byte is replaced by
  // what the part really contains.
  for (const u32 address : pending_) image_[address] = isSimulated() ? 0 : readPart(address);
  pending_.clear();
}

}  // namespace nACQPM
