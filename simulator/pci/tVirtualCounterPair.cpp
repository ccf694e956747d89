/*
 * Register writes load and start two down-counters, and the board's clock runs them out, each
 * ending in an interrupt cause on the board. The two sides meet in counters_, guarded by lock_. A
 * load value must be written before its load command, which copies whatever is there at that
 * moment.
 */
#include "simulator/pci/tVirtualCounterPair.h"

namespace nACQSIM {

namespace {
struct tCounterRegisters {
  u32 load;
  u32 command;
  u32 loadBit;
  u32 countRead;
  tCause terminalCount;
};
constexpr tCounterRegisters kRegisters[2] = {
    {0x138, 0x104, 0x0020, 0x110, tCause::counter0},
    {0x140, 0x106, 0x0002, 0x114, tCause::counter1},
};
}  // namespace

u32 tVirtualCounterPair::count(u32 counter) {
  std::lock_guard guard(lock_);
  return counters_[counter & 1].count;
}

bool tVirtualCounterPair::readRegister(tSpaceId space, u32 offset, u32 width, u32& value) {
  if (space != tSpaceId::controller || width != 16) return false;
  std::lock_guard guard(lock_);
  for (u32 k = 0; k < 2; ++k) {
    if (offset != kRegisters[k].countRead) continue;
    value = counters_[k].count & 0xFFFF;
    return true;
  }
  return false;
}

void tVirtualCounterPair::writeRegister(tSpaceId space, u32 offset, u32 width, u32 value) {
  if (space != tSpaceId::controller) return;
  std::lock_guard guard(lock_);
  for (u32 k = 0; k < 2; ++k) {
    const tCounterRegisters& r = kRegisters[k];
    if (width == 32 && offset == r.load) counters_[k].load = value;
    if (width == 16 && offset == r.command && (value & r.loadBit) != 0) {
      // A load while counting restarts the count. A load value of 0 leaves the counter stopped, so
      // advance never decrements 0 and wraps.
      counters_[k].count = counters_[k].load;
      counters_[k].counting = counters_[k].load != 0;
    }
  }
}

bool tVirtualCounterPair::isIdle() {
  std::lock_guard guard(lock_);
  return !counters_[0].counting && !counters_[1].counting;
}

void tVirtualCounterPair::advance(tVirtualPciBoard& board, u64 /*tick*/) {
  bool reached[2] = {false, false};
  {
    std::lock_guard guard(lock_);
    for (u32 k = 0; k < 2; ++k) {
      tCounter& c = counters_[k];
      if (!c.counting) continue;
      // Loaded with 3, the count goes 2, 1, 0 and the cause falls due on the third tick.
      reached[k] = --c.count == 0;
      if (reached[k]) c.counting = false;
    }
  }
  // Raised after lock_ is released: the board calls writeRegister with its own lock held, so
  // entering the board from under lock_ could deadlock.
  for (u32 k = 0; k < 2; ++k) {
    if (reached[k]) board.raiseCause(kRegisters[k].terminalCount);
  }
}

}  // namespace nACQSIM
