#pragma once
// The EEPROM layout of the second family's multifunction boards: a header, two calibration sections
// of scalar fields, analog-input and analog-output coefficient records, three text fields, and the
// power-up area from address 896. The ten-line digital board differs only in its power-up entries.
// The addresses and sizes are the stored format.
#include "source/acqpm/eeprom/iEEPROMContentMap.h"
#include "source/records/tOrvikBoardDescription.h"

namespace nACQPM {

class tTarnexCalEEPROMContentMap : public iEEPROMContentMap {
 public:
  static constexpr u32 kPowerupArea = 896;

  // n, the analog-input record count, comes from the board's analog-input description.
  tTarnexCalEEPROMContentMap(const nACQRT100::tOrvikBoardDescription* board, tStatus2& status);

  // Stores the values as they are, without any check.
  void setHeader(const tEEPROMHeader& header, tStatus2& status) override;
  void copyMapDescription(u8*, u32, tStatus2&) override {}
  u32 getMapInfo(tStatus2&) override { return 0; }
  void setSectionRelative(u32 on, tStatus2& status) override;
  u32 isSectionRelative() override { return sectionRelative_; }
  void selectSection(u32 sectionId, tStatus2& status) override;
  u32 getCurrentSection() override { return currentSection_; }
  // Both outputs become 0 first.
  void getCoefficientLocation(u32 coefficient, u32 kind, u32 record,
                              const nACQRT100::tEngineeringRange* range, u32 mode, u32* address, u32* size,
                              tStatus2& status) override;
  void getScalarLocation(u32 id, u32* address, u32* size, tStatus2& status) override;
  void getTextLocation(u32 id, u32* address, u32* size, tStatus2& status) override;
  void getBoardEntryLocation(u32 kind, u32 index, u32* address, u32* size, tStatus2& status) override;
  // Section 14693, or 14694 for any other id.
  u32 getSectionBase(u32 sectionId, tStatus2& status) override;
  u32 getSectionSize(u32 sectionId, tStatus2& status) override;
  // The maps have no auxiliary sections: -50256, answering all ones.
  u32 getAuxiliarySectionBase(u32 id, tStatus2& status) override;
  u32 getAuxiliarySectionSize(u32 id, tStatus2& status) override;
  u32 getFormatByte(tStatus2& status) override;
  u32 getByteOrder(tStatus2& status) override;
  void getMapRevision(u32*, tStatus2&) override {}

 protected:
  static void answer(u32 address, u32 size, u32* addressOut, u32* sizeOut) {
    *addressOut = address;
    *sizeOut = size;
  }

 private:
  u32 sectionOffset() const;
  bool analogInputOffset(u32 coefficient, const nACQRT100::tEngineeringRange* range, u32 mode, u32& offset,
                         tStatus2& status) const;
  bool analogOutputOffset(u32 coefficient, const nACQRT100::tEngineeringRange* range, u32 mode, u32& offset,
                          tStatus2& status) const;

  tEEPROMHeader header_;
  u32 recordCount_ = 0;
  u32 currentSection_ = kCalibrationSection;
  u32 sectionRelative_ = 1;
};

// The ten-line digital board: one row of power-up entries, kinds 1 and 2.
class tOrvik10DIOEEPROMContentMap final : public tTarnexCalEEPROMContentMap {
 public:
  using tTarnexCalEEPROMContentMap::tTarnexCalEEPROMContentMap;

  void getBoardEntryLocation(u32 kind, u32 index, u32* address, u32* size, tStatus2& status) override;
};

}  // namespace nACQPM
