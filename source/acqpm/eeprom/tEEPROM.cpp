#include "source/acqpm/eeprom/tEEPROM.h"

#include "platform/ertrc/statusCodes.h"
#include "platform/kosva/tVector.h"

namespace nACQPM {

using nERTRC100::kStatusAllocationFailed;
using nERTRC100::kStatusMissingObject;
using nERTRC100::kStatusValueOutOfRange;

namespace {

// Header words, most significant byte first, in the order they are read.
struct tHeaderWord {
  u32 address;
  u32 size;
  u32 tEEPROMHeader::*value;
};
constexpr tHeaderWord kHeaderWords[] = {
    {16, 2, &tEEPROMHeader::textBase},        {20, 2, &tEEPROMHeader::factoryCalibrationBase},
    {24, 2, &tEEPROMHeader::calibrationBase}, {28, 2, &tEEPROMHeader::text14690Address},
    {18, 2, &tEEPROMHeader::word18},          {22, 2, &tEEPROMHeader::factoryCalibrationSize},
    {26, 2, &tEEPROMHeader::calibrationSize}, {30, 2, &tEEPROMHeader::text14690Size},
    {2, 1, &tEEPROMHeader::formatByte},
};

}  // namespace

bool tEEPROM::needsDevice(tStatus2& status) const {
  if (status.isFatal()) return false;
  if (device_ != nullptr) return true;
  status.raise(kStatusMissingObject);
  return false;
}

bool tEEPROM::needsBoth(tStatus2& status) const {
  if (status.isFatal()) return false;
  if (device_ != nullptr && map_ != nullptr) return true;
  status.raise(kStatusMissingObject);
  return false;
}

void tEEPROM::initialize(tStatus2& status) {
  if (!needsBoth(status)) return;
  device_->openForRead(status);
  tEEPROMHeader header;
  for (const tHeaderWord& word : kHeaderWords) {
    u8 bytes[4] = {};
    device_->readDevice(word.address, word.size, bytes, status, kByteOrderMostSignificantFirst);
    header.*word.value = u32(bytes[0]) | u32(bytes[1]) << 8;
  }
  tStatus2 scratch;
  device_->close(scratch);
  status.merge(scratch);
  map_->setHeader(header, status);
  if (status.isFatal()) return;
  byteOrder_ = map_->getByteOrder(status);
  initialized_ = 1;
}

void tEEPROM::selectSection(u32 sectionId, tStatus2& status) {
  if (status.isFatal()) return;
  if (map_ == nullptr) return status.raise(kStatusMissingObject);
  map_->selectSection(sectionId, status);
}

void tEEPROM::openForRead(tStatus2& status) {
  if (needsDevice(status)) device_->openForRead(status);
}

void tEEPROM::openForWrite(tStatus2& status) {
  if (needsDevice(status)) device_->openForWrite(status);
}

void tEEPROM::close(tStatus2& status) {
  if (needsDevice(status)) device_->close(status);
}

void tEEPROM::commit(tStatus2& status) {
  if (needsDevice(status)) device_->commitPending(status);
}

void tEEPROM::discard(tStatus2& status) {
  if (needsDevice(status)) device_->discardPending(status);
}

void tEEPROM::readDevice(u32 address, u8* destination, u32 count, tStatus2& status) {
  transfer(tEEPROMTransfer::readDevice, address, count, destination, byteOrder_, status);
}

void tEEPROM::readCached(u32 address, u8* destination, u32 count, tStatus2& status) {
  transfer(tEEPROMTransfer::readCached, address, count, destination, byteOrder_, status);
}

void tEEPROM::readCachedArray(u32 address, u8* destination, u32 elementSize, u32 count, tStatus2& status) {
  if (!needsDevice(status)) return;
  for (u32 k = 0; k < count && status.isNotFatal(); ++k)
    device_->readCached(address + k * elementSize, elementSize, destination + u64(k) * elementSize, status,
                        byteOrder_);
}

void tEEPROM::transfer(tEEPROMTransfer kind, u32 address, u32 count, u8* buffer, u32 byteOrder,
                       tStatus2& status) {
  if (!needsDevice(status)) return;
  switch (kind) {
    case tEEPROMTransfer::writeDevice:
      return device_->writeDevice(address, count, buffer, status, byteOrder);
    case tEEPROMTransfer::readDevice:
      return device_->readDevice(address, count, buffer, status, byteOrder);
    case tEEPROMTransfer::writeCached:
      return device_->writeCached(address, count, buffer, status, byteOrder);
    case tEEPROMTransfer::readCached:
      return device_->readCached(address, count, buffer, status, byteOrder);
  }
}

void tEEPROM::locatedTransfer(tEEPROMTransfer kind, u32 address, u32 size, u8* buffer, u32 expectedSize,
                              tStatus2& status) {
  if (status.isFatal()) return;
  if (size != expectedSize) return status.raise(kStatusValueOutOfRange);
  transfer(kind, address, size, buffer, byteOrder_, status);
}

void tEEPROM::accessCoefficient(tEEPROMTransfer kind, const tCoefficientSelector& selector, u8* buffer,
                                u32 expectedSize, tStatus2& status) {
  if (!needsBoth(status)) return;
  u32 address = 0;
  u32 size = 0;
  map_->getCoefficientLocation(selector.coefficient, selector.kind, selector.record, &selector.range,
                               selector.mode, &address, &size, status);
  locatedTransfer(kind, address, size, buffer, expectedSize, status);
}

void tEEPROM::accessScalar(tEEPROMTransfer kind, u32 id, u8* buffer, u32 expectedSize, tStatus2& status) {
  if (!needsBoth(status)) return;
  u32 address = 0;
  u32 size = 0;
  map_->getScalarLocation(id, &address, &size, status);
  locatedTransfer(kind, address, size, buffer, expectedSize, status);
}

void tEEPROM::accessText(tEEPROMTransfer kind, u32 id, u8* buffer, u32 length, tStatus2& status) {
  if (!needsBoth(status)) return;
  u32 address = 0;
  u32 size = 0;
  map_->getTextLocation(id, &address, &size, status);
  if (status.isFatal()) return;
  // An odd length would move the last unit one byte beyond the caller's buffer.
  if (size < length || length % 2 != 0) return status.raise(kStatusValueOutOfRange);
  for (u32 i = 0; i < length && status.isNotFatal(); i += 2) {
    const u32 at = byteOrder_ == kByteOrderMostSignificantFirst ? address + i : address + size - 2 - i;
    transfer(kind, at, 2, buffer + i, kByteOrderMostSignificantFirst, status);
  }
}

void tEEPROM::writeBoardEntryCached(u32 kind, u32 index, const u8* source, u32 expectedSize,
                                    tStatus2& status) {
  if (!needsBoth(status)) return;
  u32 address = 0;
  u32 size = 0;
  map_->getBoardEntryLocation(kind, index, &address, &size, status);
  if (status.isFatal()) return;
  if (size != expectedSize) return status.raise(kStatusValueOutOfRange);
  device_->writeCached(address, size, source, status, byteOrder_);
}

void tEEPROM::readBoardEntryCached(u32 kind, u32 index, u8* destination, u32 expectedSize, tStatus2& status) {
  if (!needsBoth(status)) return;
  u32 address = 0;
  u32 size = 0;
  map_->getBoardEntryLocation(kind, index, &address, &size, status);
  locatedTransfer(tEEPROMTransfer::readCached, address, size, destination, expectedSize, status);
}

void tEEPROM::copySection(tStatus2& status) {
  if (!needsBoth(status)) return;
  const u32 from = map_->getSectionBase(kFactoryCalibrationSection, status);
  const u32 to = map_->getSectionBase(kCalibrationSection, status);
  const u32 saved = map_->getCurrentSection();
  const u32 size = map_->getSectionSize(kFactoryCalibrationSection, status);
  if (status.isFatal()) return;
  nKOSVA::tVector<u8> buffer;
  if (!buffer.resize(size)) return status.raise(kStatusAllocationFailed);
  map_->selectSection(kFactoryCalibrationSection, status);
  device_->readDevice(from, size, buffer.data(), status, byteOrder_);
  map_->selectSection(kCalibrationSection, status);
  device_->writeCached(to, size, buffer.data(), status, byteOrder_);
  device_->commitPending(status);
  if (status.isNotFatal()) map_->selectSection(saved, status);
}

}  // namespace nACQPM
