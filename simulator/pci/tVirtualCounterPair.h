#pragma once
// The two counters of the counter chip in the controller window (at 0x100) of a virtual PCI board.
// A counter takes its load value at 0x138 (counter 1: 0x140) and moves it into its count when its
// load command is strobed (bit 5 of 0x104, counter 1: bit 1 of 0x106); a loaded counter counts down
// once per board tick and at 0 raises the counter's interrupt cause, whose status shows in bit 15 of
// 0x1B8 (0x1BA). The count reads at 0x110 (0x114).
#include <mutex>

#include "simulator/pci/tVirtualPciBoard.h"

namespace nACQSIM {

class tVirtualCounterPair final : public iRegisterModel, public iBoardFunction {
 public:
  explicit tVirtualCounterPair(tVirtualPciBoard& board) : membership_(board, this, this) {}

  u32 count(u32 counter);

  bool readRegister(tSpaceId space, u32 offset, u32 width, u32& value) override;
  void writeRegister(tSpaceId space, u32 offset, u32 width, u32 value) override;
  bool isRaised() override { return false; }
  void advance(tVirtualPciBoard& board, u64 tick) override;
  bool isIdle() override;

 private:
  struct tCounter {
    u32 load = 0;
    u32 count = 0;
    bool counting = false;
  };

  std::mutex lock_;  // guards counters_; the board calls the register side with its own lock held
  tCounter counters_[2];
  tBoardMembership membership_;
};

}  // namespace nACQSIM
