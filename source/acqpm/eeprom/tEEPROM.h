#pragma once
// A board's EEPROM by meaning: a device and a content map under one object, through which the EEPROM
// supervisor and the power-up primitives read and write calibration coefficients, scalar fields,
// text fields, power-up entries and plain bytes. It checks that the size a caller expects is the size
// the map gives, and copies one calibration section over the other. Neither the map nor the device is
// owned. Every operation does nothing when the status already holds an error, and raises -50004 when
// the map or device it needs is missing; errors of the map and the device pass through.
#include "platform/obmod/tObject.h"
#include "source/acqpm/eeprom/iEEPROMContentMap.h"
#include "source/acqpm/eeprom/iEEPROMDevice.h"

namespace nACQPM {

// Which transfer a located access makes.
enum class tEEPROMTransfer : u8 { writeDevice, writeCached, readDevice, readCached };

// A calibration coefficient: the arguments of the map's coefficient query.
struct tCoefficientSelector {
  u32 coefficient = 0;
  u32 kind = 0;
  u32 record = 0;
  nACQRT100::tEngineeringRange range;
  u32 mode = 0;
};

class tEEPROM final : public nOBMOD100::tClassHead<tEEPROM, "nACQPM::tEEPROM"> {
 public:
  tEEPROM() = default;
  tEEPROM(iEEPROMContentMap* map, iEEPROMDevice* device) : map_(map), device_(device) {}

  // Reads the header from the part into the map and takes the map's byte order. The device is closed
  // again whatever happened.
  virtual void initialize(tStatus2& status);

  void selectSection(u32 sectionId, tStatus2& status);
  void openForRead(tStatus2& status);
  void openForWrite(tStatus2& status);
  // Raises -50004 only with a good status: callers close with a scratch status after an error.
  void close(tStatus2& status);
  void commit(tStatus2& status);
  void discard(tStatus2& status);
  void readDevice(u32 address, u8* destination, u32 count, tStatus2& status);
  void readCached(u32 address, u8* destination, u32 count, tStatus2& status);
  // `count` elements of `elementSize` bytes, each in the byte order of its own.
  void readCachedArray(u32 address, u8* destination, u32 elementSize, u32 count, tStatus2& status);

  // A size other than the map's: -50005, nothing moved.
  void accessCoefficient(tEEPROMTransfer transfer, const tCoefficientSelector& selector, u8* buffer,
                         u32 expectedSize, tStatus2& status);
  void accessScalar(tEEPROMTransfer transfer, u32 id, u8* buffer, u32 expectedSize, tStatus2& status);
  // A text field moves in 16-bit units, each swapped; with a byte order other than most significant
  // first the field is stored back to front. A length beyond the field or an odd length: -50005,
  // nothing moved.
  void accessText(tEEPROMTransfer transfer, u32 id, u8* buffer, u32 length, tStatus2& status);
  void writeBoardEntryCached(u32 kind, u32 index, const u8* source, u32 expectedSize, tStatus2& status);
  void readBoardEntryCached(u32 kind, u32 index, u8* destination, u32 expectedSize, tStatus2& status);
  // Copies section 14694 over section 14693 through the image and commits; the caller must have
  // opened for writing (else -50012, with the copied bytes left pending).
  void copySection(tStatus2& status);

  iEEPROMContentMap* map() const { return map_; }
  iEEPROMDevice* device() const { return device_; }
  u32 byteOrder() const { return byteOrder_; }
  bool isInitialized() const { return initialized_ != 0; }

 private:
  bool needsDevice(tStatus2& status) const;
  bool needsBoth(tStatus2& status) const;
  void transfer(tEEPROMTransfer kind, u32 address, u32 count, u8* buffer, u32 byteOrder, tStatus2& status);
  void locatedTransfer(tEEPROMTransfer kind, u32 address, u32 size, u8* buffer, u32 expectedSize,
                       tStatus2& status);

  iEEPROMContentMap* map_ = nullptr;
  iEEPROMDevice* device_ = nullptr;
  u32 byteOrder_ = 0;
  u32 initialized_ = 0;
};

}  // namespace nACQPM
