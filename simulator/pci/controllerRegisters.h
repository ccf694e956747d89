#pragma once
// The register decoder's view of the controller window: which (offset, width, direction) triples are
// registers. Write and read registers at one offset are different hardware registers, and so are two
// accesses of different widths at one offset; the counter chip's window lies at 0x100 of this space.
// And of the bus-interface chip's DMA channel windows, whose registers are 32 bits wide.
#include <array>

#include "platform/kosva/kosvaTypes.h"

namespace nACQSIM {

enum class tDirection : u8 { read, write };

struct tRegisterSlot {
  u16 offset;
  u8 width;
  tDirection direction;
};

namespace nControllerRegisterList {

constexpr tDirection R = tDirection::read;
constexpr tDirection W = tDirection::write;

// Single registers of the controller, strobes counted as writes.
inline constexpr tRegisterSlot kSingles[] = {
    {0x110, 16, W}, {0x108, 16, W}, {0x11A, 16, W}, {0x1AE, 16, W}, {0x19A, 16, W}, {0x178, 16, W},
    {0x124, 32, W}, {0x128, 32, W}, {0x184, 32, R}, {0x11C, 32, W}, {0x120, 32, W}, {0x180, 32, R},
    {0x12C, 32, W}, {0x130, 32, W}, {0x17C, 16, W}, {0x104, 16, R}, {0x17A, 16, W}, {0x17E, 16, W},
    {0x158, 32, W}, {0x15C, 32, W}, {0x124, 32, R}, {0x10A, 16, W}, {0x112, 16, W}, {0x14C, 16, W},
    {0x14E, 16, W}, {0x1AC, 16, W}, {0x18C, 16, W}, {0x19C, 16, W}, {0x184, 16, W}, {0x10C, 16, R},
    {0x106, 16, R}, {0x186, 16, W}, {0x160, 32, W}, {0x164, 32, W}, {0x128, 32, R}, {0x150, 32, W},
    {0x154, 32, W}, {0x120, 32, R}, {0x170, 16, W}, {0x104, 16, W}, {0x192, 16, W}, {0x106, 16, W},
    {0x176, 16, W}, {0x196, 16, W}, {0x172, 16, W}, {0x190, 16, W}, {0x13A, 16, R}, {0x136, 16, R},
    {0x1A2, 16, W}, {0x19E, 16, W}, {0x174, 16, W}, {0x1A0, 16, W}, {0x1B8, 16, W}, {0x1BA, 16, W},
    {0x1B8, 16, R}, {0x1BA, 16, R}, {0x007, 8, W},  {0x013, 8, W},  {0x118, 16, W}, {0x180, 16, W},
    {0x009, 8, R},  {0x011, 8, W},  {0x007, 8, R},  {0x015, 8, W},  {0x21C, 8, W},  {0x024, 32, W},
    {0x024, 32, R}, {0x028, 32, W}, {0x0A0, 8, W},  {0x0A1, 8, W},  {0x0A1, 8, R},  {0x088, 8, W},
    {0x088, 8, R},  {0x08C, 8, W},  {0x01C, 32, R}, {0x1A6, 16, W}, {0x009, 8, W},  {0x05E, 16, W},
    {0x1A4, 16, W}, {0x0A4, 32, W}, {0x1A8, 16, W}, {0x082, 16, W}, {0x084, 16, R}, {0x00B, 8, W},
    {0x00F, 8, W},  {0x0A3, 8, W},  {0x1D0, 16, W}, {0x1D2, 16, W}, {0x1D4, 16, W}, {0x1D6, 16, W},
    {0x1D8, 16, W}, {0x1DA, 16, W}, {0x1DC, 16, R}, {0x1DE, 16, W}, {0x0B0, 32, W}, {0x0B4, 32, W},
    {0x1C4, 16, W}, {0x1C6, 16, W}, {0x1C8, 16, R}, {0x218, 32, W}, {0x220, 32, R}, {0x220, 32, W},
    {0x224, 32, R}, {0x224, 32, W}, {0x228, 32, W}, {0x22C, 32, W}, {0x230, 32, W}, {0x234, 32, W},
    {0x240, 32, W}, {0x240, 32, R}, {0x244, 32, W}, {0x244, 32, R}, {0x248, 32, W}, {0x24C, 32, W},
    {0x250, 32, W}, {0x254, 32, W}, {0x0BC, 8, W},  {0x040, 32, W}, {0x064, 8, W},
};

// Runs of like registers: count registers of one width, `stride` bytes apart.
struct tRun {
  u16 first;
  u16 count;
  u8 stride;
  u8 width;
};
inline constexpr tRun kWriteRuns[] = {
    {0x268, 4, 1, 8},   {0x0C2, 16, 4, 8}, {0x0C3, 4, 4, 8},
    {0x0C0, 16, 4, 32}, {0x044, 7, 2, 16}, {0x261, 7, 1, 8},
};

// The counter chip's registers, at their offsets in its own window.
inline constexpr tRegisterSlot kCounterChip[] = {
    {0x88, 16, W}, {0x0C, 16, W}, {0xB0, 16, W}, {0xB8, 16, W}, {0x48, 16, W}, {0x38, 32, W}, {0x3C, 32, W},
    {0x34, 16, W}, {0xB4, 16, W}, {0xC0, 16, W}, {0x90, 16, W}, {0x8A, 16, W}, {0x0E, 16, W}, {0xB2, 16, W},
    {0xBA, 16, W}, {0x4A, 16, W}, {0x40, 32, W}, {0x44, 32, W}, {0x36, 16, W}, {0xB6, 16, W}, {0xC2, 16, W},
    {0x04, 16, W}, {0x92, 16, W}, {0x06, 16, W}, {0x96, 16, W}, {0xB8, 16, R}, {0x10, 32, R}, {0x10, 16, R},
    {0x12, 16, R}, {0x18, 32, R}, {0x18, 16, R}, {0x1A, 16, R}, {0x04, 16, R}, {0x36, 16, R}, {0x3A, 16, R},
    {0x08, 16, R}, {0xBA, 16, R}, {0x14, 32, R}, {0x14, 16, R}, {0x16, 16, R}, {0x1C, 32, R}, {0x1C, 16, R},
    {0x1E, 16, R}, {0x06, 16, R},
};

// Write registers whose every bit is known, with the bits they have: the analog-input timing engine's
// command strobes; the analog-output timing engine's mode, second mode, timebase, control flags, arm
// options, hold and start trigger; the brackets of the timing engines (reset, open and close of each);
// the FIFO clear and reset pulses; the interrupt enables of groups A, B and C, the gates of groups A and
// B and of the command group; the correlated-digital command (the FIFOs' commands and the strobes that
// enable, disable and acknowledge the command group's causes) and the two FIFOs' configurations. A write
// that sets a bit outside them is one the register cannot take; the other registers take any value of
// their width.
struct tRegisterBits {
  u16 offset;
  u8 width;
  u32 bits;
};
inline constexpr tRegisterBits kKnownBits[] = {
    {0x14C, 16, 0xFFFB},     {0x14E, 16, 0xE8F4}, {0x1AC, 16, 0xFFCB}, {0x18C, 16, 0x083F},
    {0x19C, 16, 0x1470},     {0x184, 16, 0x1000}, {0x186, 16, 0x607F}, {0x190, 16, 0x0333},
    {0x1A4, 16, 0x0001},     {0x1A6, 16, 0x0001}, {0x1A8, 16, 0x0001}, {0x192, 16, 0x01FF},
    {0x196, 16, 0x077F},     {0x0A0, 8, 0x0F},    {0x176, 16, 0x8800}, {0x088, 8, 0x01},
    {0x224, 32, 0x000BFFFF}, {0x228, 32, 0x3E3F}, {0x22C, 32, 0x3F3F}, {0x110, 16, 0x3FE5},
};

// The registers of a DMA channel window of the bus-interface chip, at their offsets in the window:
// the operation register takes writes only, the status and the counts that the channel keeps are read
// only.
inline constexpr tRegisterSlot kChannelWindow[] = {
    {0x00, 32, W}, {0x04, 32, R}, {0x04, 32, W}, {0x08, 32, R}, {0x0C, 32, R}, {0x0C, 32, W},
    {0x10, 32, R}, {0x14, 32, R}, {0x14, 32, W}, {0x18, 32, R}, {0x18, 32, W}, {0x1C, 32, R},
    {0x1C, 32, W}, {0x20, 32, R}, {0x20, 32, W}, {0x28, 32, R}, {0x2C, 32, R}, {0x3C, 32, R},
};

}  // namespace nControllerRegisterList

inline constexpr u32 kControllerWindowSize = 0x1000;
inline constexpr u32 kCounterWindowOffset = 0x100;
inline constexpr u32 kCounterWindowSize = 0xC4;

// Whether an access is to a register of the controller window (or of the counter window inside it).
constexpr bool isControllerRegister(u32 offset, u32 width, tDirection direction) {
  using namespace nControllerRegisterList;
  for (const tRegisterSlot& slot : kSingles) {
    if (slot.offset == offset && slot.width == width && slot.direction == direction) return true;
  }
  if (direction == tDirection::write) {
    for (const tRun& run : kWriteRuns) {
      if (run.width != width || offset < run.first) continue;
      const u32 distance = offset - run.first;
      if (distance % run.stride == 0 && distance / run.stride < run.count) return true;
    }
  }
  if (offset >= kCounterWindowOffset && offset < kCounterWindowOffset + kCounterWindowSize) {
    for (const tRegisterSlot& slot : kCounterChip) {
      if (slot.offset + kCounterWindowOffset == offset && slot.width == width &&
          slot.direction == direction) {
        return true;
      }
    }
  }
  return false;
}

inline constexpr u32 kFirstChannelWindow = 0x500;
inline constexpr u32 kChannelWindowStride = 0x100;
inline constexpr u32 kChannelWindows = 8;
inline constexpr u32 kChannelWindowSize = 0x40;

// Whether a 32-bit access of the bus-interface chip's space, aligned, is one of its registers: inside a
// DMA channel window only the channel's registers are; the chip's other registers take any access.
constexpr bool isChipRegister(u32 offset, tDirection direction) {
  if (offset < kFirstChannelWindow || offset >= kFirstChannelWindow + kChannelWindows * kChannelWindowStride)
    return true;
  const u32 inWindow = (offset - kFirstChannelWindow) % kChannelWindowStride;
  if (inWindow >= kChannelWindowSize) return true;
  for (const tRegisterSlot& slot : nControllerRegisterList::kChannelWindow) {
    if (slot.offset == inWindow && slot.direction == direction) return true;
  }
  return false;
}

// Whether a write of a register of the controller window sets only bits the register has.
constexpr bool takesWrite(u32 offset, u32 width, u32 value) {
  for (const nControllerRegisterList::tRegisterBits& known : nControllerRegisterList::kKnownBits) {
    if (known.offset == offset && known.width == width) return (value & ~known.bits) == 0;
  }
  return true;
}

}  // namespace nACQSIM
