#pragma once
// The EEPROM of the USB digitizer as its users reach it: single values of up to four bytes and
// blocks. Every operation does nothing when the status is already an error.
#include "platform/ertrc/tStatus2.h"

namespace nDGZRT4ACQRT100 {

using nERTRC100::tStatus2;

class iHarloEEPROMDevice {
 public:
  virtual ~iHarloEEPROMDevice() = default;
  // `count` bytes (at most four) from `address`, least significant first.
  virtual u32 readEEPROMValue(u32 address, tStatus2& status, u32 count) = 0;
  virtual void readEEPROMBlock(u32 address, u32 count, u8* buffer, tStatus2& status) = 0;
  // The `count` low bytes (at most four) of `value`, least significant first.
  virtual void writeEEPROMValue(u32 address, u32 value, tStatus2& status, u32 count) = 0;
  virtual void writeEEPROMBlock(u32 address, u32 count, const u8* data, tStatus2& status) = 0;
  // Around a device write: before it and after it.
  virtual void prepareWrite(tStatus2& status) = 0;
  virtual void finishWrite(tStatus2& status) = 0;
};

}  // namespace nDGZRT4ACQRT100
