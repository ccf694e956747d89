#pragma once
// A board's EEPROM as the facade, the EEPROM supervisor and the power-up primitives use it. A device
// keeps an image of the whole part: cached transfers touch only the image (a cached write records
// the addresses it changed as pending), device transfers reach the part, and a commit sends the
// pending bytes. Every operation does nothing when the status already holds an error. The device
// has no lock: its users are serialized by the EEPROM's exclusive reservation.
#include "platform/ertrc/tStatus2.h"
#include "platform/kosva/memory.h"

namespace nACQPM {

using nERTRC100::tStatus2;

// How a field lies in the EEPROM. Most significant byte first: a transfer of more than one byte
// reverses the bytes between the caller's buffer and the part. The other orders copy unchanged.
inline constexpr u32 kByteOrderMostSignificantFirst = 0;

class iEEPROMDevice : public nKOSVA::tAllocated {
 public:
  virtual ~iEEPROMDevice() = default;

  // Address not below the size: -50010 on reads (the byte reads as 0), -50013 on writes.
  virtual void readDevice(u32 address, u32 count, u8* destination, tStatus2& status, u32 byteOrder) = 0;
  virtual void writeDevice(u32 address, u32 count, const u8* source, tStatus2& status, u32 byteOrder) = 0;
  // A range beyond the image touches nothing and raises -50010 (read) or -50013 (write).
  virtual void readCached(u32 address, u32 count, u8* destination, tStatus2& status, u32 byteOrder) = 0;
  virtual void writeCached(u32 address, u32 count, const u8* source, tStatus2& status, u32 byteOrder) = 0;
  // Reads the pending bytes back from the part and forgets them; only while open for reading, else
  // -50009.
  virtual void discardPending(tStatus2& status) = 0;
  // Sends the pending bytes in ascending order; only while open for writing, else -50012. A byte the
  // part does not take in time ends the commit with -50400 and stays pending, with those after it.
  virtual void commitPending(tStatus2& status) = 0;
  virtual void openForRead(tStatus2& status) = 0;
  virtual void openForWrite(tStatus2& status) = 0;
  virtual void close(tStatus2& status) = 0;
};

}  // namespace nACQPM
