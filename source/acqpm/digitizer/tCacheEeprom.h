#pragma once
// A copy of the digitizer's EEPROM image in memory, in front of the device that owns it: block reads
// are served from the copy, loaded whole at first use, and block writes go to the device and, once
// read back and compared, into the copy. Single values are not cached. No lock: the owner makes one
// access at a time.
#include "platform/kosva/tVector.h"
#include "source/acqpm/digitizer/iHarloEEPROMDevice.h"

namespace nDGZRT4ACQRT100 {

class tCacheEeprom final : public nKOSVA::tAllocated, public iHarloEEPROMDevice {
 public:
  // `owner` is not owned; with `verifyWrites` every written block is read back and compared.
  tCacheEeprom(u32 verifyWrites, u32 size, iHarloEEPROMDevice& owner)
      : verifyWrites_(verifyWrites), size_(size), owner_(owner) {}

  // Answers 0 and does nothing.
  u32 readEEPROMValue(u32 address, tStatus2& status, u32 count) override;
  // -223405 for an address not below the size, a count of 0 or past the end, or no buffer; a failed
  // load leaves the buffer untouched.
  void readEEPROMBlock(u32 address, u32 count, u8* buffer, tStatus2& status) override;
  void writeEEPROMValue(u32 address, u32 value, tStatus2& status, u32 count) override;
  // The checks of a read; -233405 when the block read back differs, -223405 without memory to read
  // it into. After any failure the copy counts as not loaded.
  void writeEEPROMBlock(u32 address, u32 count, const u8* data, tStatus2& status) override;
  void prepareWrite(tStatus2& status) override;
  void finishWrite(tStatus2& status) override;

  // Reads the whole image from the owner; -223405 when there is no memory for it.
  virtual void load(tStatus2& status);
  // The next access loads the image again.
  virtual void invalidate() { loaded_ = 0; }

  u32 isLoaded() const { return loaded_; }

 private:
  bool checkArguments(u32 address, u32 count, const void* buffer, tStatus2& status) const;

  u32 verifyWrites_;
  u32 size_;
  u32 loaded_ = 0;
  nKOSVA::tVector<u8> image_;
  iHarloEEPROMDevice& owner_;
};

}  // namespace nDGZRT4ACQRT100
