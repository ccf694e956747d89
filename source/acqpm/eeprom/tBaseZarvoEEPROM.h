#pragma once
// What the EEPROM devices of the second family's boards share: the image of the part, the pending
// addresses of cached writes, and the open mode. The register-level and the USB devices add the
// access to the part.
#include "platform/kosva/tVector.h"
#include "source/acqpm/eeprom/iEEPROMDevice.h"

namespace nACQPM {

class tBaseZarvoEEPROM : public iEEPROMDevice {
 public:
  static constexpr u32 kOpenForRead = 0;
  static constexpr u32 kOpenForWrite = 1;
  static constexpr u32 kClosed = 2;

  void readCached(u32 address, u32 count, u8* destination, tStatus2& status, u32 byteOrder) override;
  // A pending address that cannot be recorded raises -50352; the image byte is changed already.
  void writeCached(u32 address, u32 count, const u8* source, tStatus2& status, u32 byteOrder) override;

  u32 size() const { return size_; }
  u32 mode() const { return mode_; }
  bool isSimulated() const { return simulated_ != 0; }
  bool isPending(u32 address) const;
  std::size_t pendingCount() const { return pending_.size(); }

 protected:
  // A size of all ones allocates no image. A simulated device never reaches the part. -50352 when the
  // pending set cannot hold its first address or the image cannot be allocated.
  tBaseZarvoEEPROM(u32 size, u32 simulated, tStatus2& status);

  static bool isReversed(u32 count, u32 byteOrder) {
    return count > 1 && byteOrder == kByteOrderMostSignificantFirst;
  }
  // Index in the caller's buffer of the byte that goes to address + i.
  static u32 sourceIndex(u32 i, u32 count, u32 byteOrder) {
    return isReversed(count, byteOrder) ? count - 1 - i : i;
  }
  static void applyByteOrder(u8* buffer, u32 count, u32 byteOrder);
  static bool fits(u32 address, u32 count, u32 size) { return u64(address) + count <= size; }

  void addPending(u32 address, tStatus2& status);
  void removePending(u32 address);

  nKOSVA::tVector<u8> image_;
  nKOSVA::tVector<u32> pending_;  // ascending, no duplicates
  u32 size_;
  u32 simulated_;
  u32 mode_ = kClosed;
};

}  // namespace nACQPM
