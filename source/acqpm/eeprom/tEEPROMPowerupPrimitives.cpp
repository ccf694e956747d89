#include "source/acqpm/eeprom/tEEPROMPowerupPrimitives.h"

#include <cstring>

#include "platform/ertrc/statusCodes.h"

namespace nACQPM {

namespace {

// Content-map kinds of the power-up entries.
constexpr u32 kPortMask = 0;
constexpr u32 kPackedMask = 1;
constexpr u32 kValue = 2;
constexpr u32 kFixedA = 3;
constexpr u32 kFixedB = 4;

struct tFixedByte {
  u32 kind;
  u32 index;
  u8 value;
};
// In the order they are written.
constexpr tFixedByte kFixedBytes[] = {
    {kFixedA, 0, 0x28}, {kFixedB, 0, 0x24}, {kFixedA, 1, 0x72}, {kFixedB, 1, 0xDE}};

u32 lowBits(u32 count) { return count >= 32 ? 0xFFFFFFFF : (1u << count) - 1; }

void writeWord(tEEPROM& facade, u32 kind, u32 index, u32 value, tStatus2& status) {
  u8 bytes[4];
  std::memcpy(bytes, &value, 4);
  facade.writeBoardEntryCached(kind, index, bytes, 4, status);
}

u32 readWord(tEEPROM& facade, u32 kind, u32 index, tStatus2& status) {
  u8 bytes[4] = {};
  facade.readBoardEntryCached(kind, index, bytes, 4, status);
  u32 value = 0;
  std::memcpy(&value, bytes, 4);
  return value;
}

void closeKeepingFirstError(tEEPROM& facade, tStatus2& status) {
  tStatus2 scratch;
  facade.close(scratch);
  status.merge(scratch);
}

bool checkFacade(const tEEPROM* facade, tStatus2& status) {
  if (status.isFatal()) return false;
  if (facade != nullptr) return true;
  status.raise(nERTRC100::kStatusMissingObject);
  return false;
}

}  // namespace

u32 tEEPROMPortsPowerupPrimitive::port0Mask() const {
  return port0Width_ == 16 ? 0xFFFF : port0Width_ == 32 ? 0xFFFFFFFF : 0xFF;
}

void tEEPROMPortsPowerupPrimitive::setPowerupStates(const tPowerupEntry* entries, u32 count,
                                                    tStatus2& status) {
  if (!checkFacade(facade_, status)) return;
  if (count > portCount_ || count > kMaximumPorts) return status.raise(nERTRC100::kStatusValueOutOfRange);
  facade_->openForWrite(status);
  for (u32 p = 0; p < count && status.isNotFatal(); ++p) {
    const tPowerupEntry& entry = entries[p];
    if (entry.enabled == 0) continue;
    if (p == 0) {
      writeWord(*facade_, kPortMask, 0, ~entry.mask & port0Mask(), status);
      writeWord(*facade_, kValue, 0, entry.value, status);
    } else {
      const u8 mask = static_cast<u8>(~entry.mask);
      const u8 value = static_cast<u8>(entry.value);
      facade_->writeBoardEntryCached(kPortMask, p, &mask, 1, status);
      facade_->writeBoardEntryCached(kValue, p, &value, 1, status);
    }
  }
  facade_->commit(status);
  closeKeepingFirstError(*facade_, status);
}

const tPowerupEntry* tEEPROMPortsPowerupPrimitive::getPowerupStates(u32* count, tStatus2& status) {
  if (!checkFacade(facade_, status)) return entries_.data();
  facade_->openForRead(status);
  *count = portCount_;
  for (u32 p = 0; p < portCount_ && p < kMaximumPorts && status.isNotFatal(); ++p) {
    tPowerupEntry& entry = entries_[p];
    entry.enabled = 1;
    if (p == 0) {
      entry.mask = ~readWord(*facade_, kPortMask, 0, status) & port0Mask();
      entry.value = readWord(*facade_, kValue, 0, status) & port0Mask();
    } else {
      u8 mask = 0;
      u8 value = 0;
      facade_->readBoardEntryCached(kPortMask, p, &mask, 1, status);
      facade_->readBoardEntryCached(kValue, p, &value, 1, status);
      entry.mask = static_cast<u8>(~mask);
      entry.value = value;
    }
  }
  closeKeepingFirstError(*facade_, status);
  return entries_.data();
}

void tEEPROMPortsPowerupPrimitive::ensureFixedPowerupBytes(tStatus2& status) {
  if (!checkFacade(facade_, status)) return;
  facade_->openForRead(status);
  bool differs = false;
  for (const tFixedByte& fixed : kFixedBytes) {
    u8 stored = 0;
    facade_->readBoardEntryCached(fixed.kind, fixed.index, &stored, 1, status);
    differs = differs || stored != fixed.value;
  }
  closeKeepingFirstError(*facade_, status);
  if (status.isFatal() || !differs) return;
  facade_->openForWrite(status);
  for (const tFixedByte& fixed : kFixedBytes)
    facade_->writeBoardEntryCached(fixed.kind, fixed.index, &fixed.value, 1, status);
  facade_->commit(status);
  closeKeepingFirstError(*facade_, status);
}

u32 tEEPROMPackedPowerupPrimitive::lineMask() const { return lowBits(lineCount_); }

u32 tEEPROMPackedPowerupPrimitive::pack(u32 value, u32 packWidth, u32 shift) {
  if (packWidth == 0) return value << shift;
  const u32 k = packWidth;
  return (value & lowBits(k)) << k | ((value >> k) & lowBits(k)) << (3 * k);
}

u32 tEEPROMPackedPowerupPrimitive::unpack(u32 stored, u32 packWidth, u32 shift) {
  if (packWidth == 0) return stored >> shift;
  const u32 k = packWidth;
  return ((stored >> (2 * k)) & (lowBits(k) << k)) | ((stored >> k) & lowBits(k));
}

void tEEPROMPackedPowerupPrimitive::setPowerupStates(const tPowerupEntry* entries, u32 count,
                                                     tStatus2& status) {
  if (!checkFacade(facade_, status)) return;
  facade_->openForWrite(status);
  if (count > 0 && entries[0].enabled != 0) {
    writeWord(*facade_, kPackedMask, entryIndex_, (entries[0].mask & lineMask()) != 0 ? 0 : 0x01010101,
              status);
    writeWord(*facade_, kValue, entryIndex_, pack(entries[0].value, packWidth_, shift_), status);
  }
  facade_->commit(status);
  closeKeepingFirstError(*facade_, status);
}

const tPowerupEntry* tEEPROMPackedPowerupPrimitive::getPowerupStates(u32* count, tStatus2& status) {
  if (!checkFacade(facade_, status)) return &entry_;
  facade_->openForRead(status);
  *count = 1;
  entry_.enabled = 1;
  const u32 storedMask = readWord(*facade_, kPackedMask, entryIndex_, status);
  entry_.mask = storesNoMask_ || storedMask != 0 ? 0 : lineMask();
  entry_.value = unpack(readWord(*facade_, kValue, entryIndex_, status), packWidth_, shift_);
  closeKeepingFirstError(*facade_, status);
  return &entry_;
}

}  // namespace nACQPM
