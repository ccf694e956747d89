#pragma once
// Where a piece of information lies in a board's EEPROM: a calibration coefficient, a scalar
// calibration field, a text field or a power-up entry, answered as an address and a size in bytes.
// A map knows the layout and never touches the part. Every operation does nothing (a query answers 0
// and leaves its outputs alone) when the status already holds an error; an id, kind, mode,
// coefficient or range the map does not list raises -50003.
#include "platform/ertrc/tStatus2.h"
#include "platform/kosva/memory.h"
#include "source/records/tEngineeringValue.h"

namespace nACQPM {

using nERTRC100::tStatus2;

// The two calibration sections; the facade copies the second over the first.
inline constexpr u32 kCalibrationSection = 14693;
inline constexpr u32 kFactoryCalibrationSection = 14694;
// Text fields.
inline constexpr u32 kTextField14690 = 14690;
inline constexpr u32 kTextField14691 = 14691;
inline constexpr u32 kTextField14692 = 14692;
// Scalar calibration fields.
inline constexpr u32 kScalarField14687 = 14687;
inline constexpr u32 kScalarField14688 = 14688;
inline constexpr u32 kScalarField14689 = 14689;
inline constexpr u32 kScalarField15914 = 15914;
// Coefficient kinds.
inline constexpr u32 kCoefficientAnalogInput = 1;
inline constexpr u32 kCoefficientAnalogOutput = 2;

// The nine header values, in the order setHeader takes them.
struct tEEPROMHeader {
  u32 calibrationBase = 0xFFFFFFFF;         // section 14693
  u32 factoryCalibrationBase = 0xFFFFFFFF;  // section 14694
  u32 textBase = 0xFFFFFFFF;                // text fields 14692 and 14691
  u32 text14690Address = 0xFFFFFFFF;
  u32 calibrationSize = 0;
  u32 factoryCalibrationSize = 0;
  u32 word18 = 0;  // kept, not used
  u32 text14690Size = 0;
  u32 formatByte = 0;
};

class iEEPROMContentMap : public nKOSVA::tAllocated {
 public:
  virtual ~iEEPROMContentMap() = default;

  virtual void setHeader(const tEEPROMHeader& header, tStatus2& status) = 0;
  virtual void copyMapDescription(u8* buffer, u32 size, tStatus2& status) = 0;
  virtual u32 getMapInfo(tStatus2& status) = 0;
  // When on, coefficient and scalar addresses include the base of the current section.
  virtual void setSectionRelative(u32 on, tStatus2& status) = 0;
  virtual u32 isSectionRelative() = 0;
  virtual void selectSection(u32 sectionId, tStatus2& status) = 0;
  virtual u32 getCurrentSection() = 0;
  virtual void getCoefficientLocation(u32 coefficient, u32 kind, u32 record,
                                      const nACQRT100::tEngineeringRange* range, u32 mode, u32* address,
                                      u32* size, tStatus2& status) = 0;
  virtual void getScalarLocation(u32 id, u32* address, u32* size, tStatus2& status) = 0;
  virtual void getTextLocation(u32 id, u32* address, u32* size, tStatus2& status) = 0;
  virtual void getBoardEntryLocation(u32 kind, u32 index, u32* address, u32* size, tStatus2& status) = 0;
  virtual u32 getSectionBase(u32 sectionId, tStatus2& status) = 0;
  virtual u32 getSectionSize(u32 sectionId, tStatus2& status) = 0;
  virtual u32 getAuxiliarySectionBase(u32 id, tStatus2& status) = 0;
  virtual u32 getAuxiliarySectionSize(u32 id, tStatus2& status) = 0;
  virtual u32 getFormatByte(tStatus2& status) = 0;
  virtual u32 getByteOrder(tStatus2& status) = 0;
  virtual void getMapRevision(u32* value, tStatus2& status) = 0;
};

}  // namespace nACQPM
