#include "source/acqpm/eeprom/tTarnexCalEEPROMContentMap.h"

#include "source/acqpm/eeprom/iEEPROMDevice.h"

#include "platform/ertrc/statusCodes.h"

namespace nACQPM {

using nACQRT100::tEngineeringRange;
using nACQRT100::tEngineeringValue;
using nERTRC100::kStatusOutOfRange;
using nERTRC100::kStatusUnsupported;

namespace {

constexpr u16 kVolts = 1;
constexpr tEngineeringRange volts(i32 mantissa, i16 exponent) {
  return {tEngineeringValue{-mantissa, exponent, kVolts}, tEngineeringValue{mantissa, exponent, kVolts}};
}
// Range index i of the coefficient blocks; analog output has the first four.
constexpr tEngineeringRange kRanges[] = {volts(10, 0),   volts(5, 0),    volts(2, 0),   volts(1, 0),
                                         volts(500, -3), volts(200, -3), volts(100, -3)};
constexpr u32 kAnalogInputRanges = 7;
constexpr u32 kAnalogOutputRanges = 4;

constexpr u32 kSectionScalars = 16;
constexpr u32 kModeBlockSize = 17;
constexpr u32 kRangeBlockSize = 8;
constexpr u32 kAnalogInputRangeBlocks = 68;
constexpr u32 kAnalogInputRecordSize = 124;
constexpr u32 kAnalogOutputRangeBlocks = 17;
constexpr u32 kAnalogOutputRecordSize = 49;
constexpr u32 kAnalogInputModes = 4;

// Offset of coefficient 1 to 5 inside a mode block; 0xFF for another coefficient.
constexpr u32 modeBlockOffset(u32 coefficient) {
  switch (coefficient) {
    case 1:
      return 13;
    case 2:
      return 9;
    case 3:
      return 5;
    case 4:
      return 1;
    case 5:
      return 0;
    default:
      return 0xFF;
  }
}

// Coefficients 3 and 4 of a range block; 0xFF for another.
constexpr u32 rangeBlockOffset(u32 coefficient) { return coefficient == 3 ? 0 : coefficient == 4 ? 4 : 0xFF; }

bool findRange(const tEngineeringRange* range, u32 count, u32& index, tStatus2& status) {
  for (u32 i = 0; i < count; ++i) {
    tStatus2 compare;
    if (tEngineeringRange::equalTo(range, &kRanges[i], compare)) {
      index = i;
      return true;
    }
  }
  status.raise(kStatusOutOfRange);
  return false;
}

struct tBoardEntry {
  u32 offset;
  u32 size;
};
// Kinds 0, 2, 3 and 4 of rows 0 to 2; kind 1 does not exist here.
constexpr tBoardEntry kBoardEntries[3][4] = {
    {{20, 4}, {12, 4}, {19, 1}, {11, 1}},
    {{63, 1}, {35, 1}, {61, 1}, {33, 1}},
    {{62, 1}, {34, 1}, {61, 1}, {33, 1}},
};

}  // namespace

tTarnexCalEEPROMContentMap::tTarnexCalEEPROMContentMap(const nACQRT100::tOrvikBoardDescription* board,
                                                       tStatus2& status) {
  if (status.isFatal()) return;
  if (board != nullptr && board->analogInput != nullptr)
    recordCount_ = board->analogInput->calibrationRecordCount;
}

void tTarnexCalEEPROMContentMap::setHeader(const tEEPROMHeader& header, tStatus2& status) {
  if (status.isNotFatal()) header_ = header;
}

void tTarnexCalEEPROMContentMap::setSectionRelative(u32 on, tStatus2& status) {
  if (status.isNotFatal()) sectionRelative_ = on;
}

void tTarnexCalEEPROMContentMap::selectSection(u32 sectionId, tStatus2& status) {
  if (status.isNotFatal()) currentSection_ = sectionId;
}

u32 tTarnexCalEEPROMContentMap::sectionOffset() const {
  if (sectionRelative_ != 1) return 0;
  return currentSection_ == kCalibrationSection ? header_.calibrationBase : header_.factoryCalibrationBase;
}

bool tTarnexCalEEPROMContentMap::analogInputOffset(u32 coefficient, const tEngineeringRange* range, u32 mode,
                                                   u32& offset, tStatus2& status) const {
  if (mode >= 1 && mode <= kAnalogInputModes && modeBlockOffset(coefficient) != 0xFF) {
    offset = kModeBlockSize * (mode - 1) + modeBlockOffset(coefficient);
    return true;
  }
  u32 index = 0;
  if (mode != 0 || !findRange(range, kAnalogInputRanges, index, status)) {
    if (status.isNotFatal()) status.raise(kStatusOutOfRange);
    return false;
  }
  if (rangeBlockOffset(coefficient) == 0xFF) {
    status.raise(kStatusOutOfRange);
    return false;
  }
  offset = kRangeBlockSize * index + rangeBlockOffset(coefficient) + kAnalogInputRangeBlocks;
  return true;
}

bool tTarnexCalEEPROMContentMap::analogOutputOffset(u32 coefficient, const tEngineeringRange* range, u32 mode,
                                                    u32& offset, tStatus2& status) const {
  if (mode == 1 && modeBlockOffset(coefficient) != 0xFF) {
    offset = modeBlockOffset(coefficient);
    return true;
  }
  u32 index = 0;
  if (mode != 0 || !findRange(range, kAnalogOutputRanges, index, status)) {
    if (status.isNotFatal()) status.raise(kStatusOutOfRange);
    return false;
  }
  if (rangeBlockOffset(coefficient) == 0xFF) {
    status.raise(kStatusOutOfRange);
    return false;
  }
  offset = kRangeBlockSize * index + rangeBlockOffset(coefficient) + kAnalogOutputRangeBlocks;
  return true;
}

void tTarnexCalEEPROMContentMap::getCoefficientLocation(u32 coefficient, u32 kind, u32 record,
                                                        const tEngineeringRange* range, u32 mode,
                                                        u32* address, u32* size, tStatus2& status) {
  if (status.isFatal()) return;
  answer(0, 0, address, size);
  u32 offset = 0;
  u32 recordBase = 0;
  if (kind == kCoefficientAnalogInput) {
    if (!analogInputOffset(coefficient, range, mode, offset, status)) return;
    recordBase = kAnalogInputRecordSize * record;
  } else if (kind == kCoefficientAnalogOutput) {
    if (!analogOutputOffset(coefficient, range, mode, offset, status)) return;
    recordBase = kAnalogOutputRecordSize * record + kAnalogInputRecordSize * recordCount_;
  } else {
    return status.raise(kStatusOutOfRange);
  }
  answer(recordBase + offset + kSectionScalars + sectionOffset(), coefficient == 5 ? 1 : 4, address, size);
}

void tTarnexCalEEPROMContentMap::getScalarLocation(u32 id, u32* address, u32* size, tStatus2& status) {
  if (status.isFatal()) return;
  switch (id) {
    case kScalarField14687:
      return answer(sectionOffset(), 8, address, size);
    case kScalarField14688:
      return answer(8 + sectionOffset(), 4, address, size);
    case kScalarField14689:
      return answer(12 + sectionOffset(), 4, address, size);
    case kScalarField15914:
      return answer(kAnalogInputRecordSize * recordCount_ + kSectionScalars + sectionOffset(),
                    4 * recordCount_, address, size);
    default:
      return status.raise(kStatusOutOfRange);
  }
}

void tTarnexCalEEPROMContentMap::getTextLocation(u32 id, u32* address, u32* size, tStatus2& status) {
  if (status.isFatal()) return;
  switch (id) {
    case kTextField14690:
      return answer(header_.text14690Address, header_.text14690Size, address, size);
    case kTextField14691:
      return answer(header_.textBase + 10, 10, address, size);
    case kTextField14692:
      return answer(header_.textBase, 10, address, size);
    default:
      return status.raise(kStatusOutOfRange);
  }
}

void tTarnexCalEEPROMContentMap::getBoardEntryLocation(u32 kind, u32 index, u32* address, u32* size,
                                                       tStatus2& status) {
  if (status.isFatal()) return;
  constexpr u32 kColumn[5] = {0, 0xFF, 1, 2, 3};
  if (kind >= 5 || kColumn[kind] == 0xFF || index >= 3) return status.raise(kStatusOutOfRange);
  const tBoardEntry& entry = kBoardEntries[index][kColumn[kind]];
  answer(kPowerupArea + entry.offset, entry.size, address, size);
}

u32 tTarnexCalEEPROMContentMap::getSectionBase(u32 sectionId, tStatus2& status) {
  if (status.isFatal()) return 0;
  return sectionId == kCalibrationSection ? header_.calibrationBase : header_.factoryCalibrationBase;
}

u32 tTarnexCalEEPROMContentMap::getSectionSize(u32 sectionId, tStatus2& status) {
  if (status.isFatal()) return 0;
  return sectionId == kCalibrationSection ? header_.calibrationSize : header_.factoryCalibrationSize;
}

u32 tTarnexCalEEPROMContentMap::getAuxiliarySectionBase(u32, tStatus2& status) {
  if (status.isNotFatal()) status.raise(kStatusUnsupported);
  return 0xFFFFFFFF;
}

u32 tTarnexCalEEPROMContentMap::getAuxiliarySectionSize(u32, tStatus2& status) {
  if (status.isNotFatal()) status.raise(kStatusUnsupported);
  return 0xFFFFFFFF;
}

u32 tTarnexCalEEPROMContentMap::getFormatByte(tStatus2& status) {
  return status.isFatal() ? 0 : header_.formatByte;
}

u32 tTarnexCalEEPROMContentMap::getByteOrder(tStatus2&) { return kByteOrderMostSignificantFirst; }

void tOrvik10DIOEEPROMContentMap::getBoardEntryLocation(u32 kind, u32 index, u32* address, u32* size,
                                                        tStatus2& status) {
  if (status.isFatal()) return;
  if (index != 0 || (kind != 1 && kind != 2)) return status.raise(kStatusOutOfRange);
  answer(kPowerupArea + (kind == 1 ? 68 : 4), 4, address, size);
}

}  // namespace nACQPM
