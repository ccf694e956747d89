#pragma once
// What a bus object sees of the board behind it: address spaces, one access of a width at an offset,
// resources by tag, bus properties and the interrupt line's level.
#include "platform/irqsv/tInterruptLine.h"
#include "platform/kosva/kosvaTypes.h"

namespace nBUSDV100 {

struct tAddressSpace {
  u8* base = nullptr;  // where the space is mapped; null when the board has no such space
  u32 size = 0;
};

// The 24-byte record a resource query fills.
struct tResourceRecord {
  u32 tag = 0;
  u32 length = 0;
  u64 address = 0;  // the resource's mapped address
  u32 spaceKind = 0;
  u32 spaceIndex = 0;
};
static_assert(sizeof(tResourceRecord) == 24);

class iBusHardware : public nIRQSV100::iInterruptLevel {
 public:
  virtual tAddressSpace addressSpace(u32 kind, u32 index) = 0;
  // One access of `width` (8, 16 or 32) bits at `offset` of space (kind, index).
  virtual u32 read(u32 kind, u32 index, u32 offset, u32 width) = 0;
  virtual void write(u32 kind, u32 index, u32 offset, u32 width, u32 value) = 0;
  // Makes the posted writes reach the board.
  virtual void flushWrites() = 0;
  virtual bool findResource(u32 tag, tResourceRecord& record) = 0;
  virtual bool getProperty(u32 id, u32& value) = 0;
  // The bus hands the board the line to report level changes to; null takes it away again.
  virtual void attachInterruptLine(nIRQSV100::tInterruptLine* line) = 0;

 protected:
  ~iBusHardware() = default;
};

}  // namespace nBUSDV100
