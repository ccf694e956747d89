#pragma once
// The frequency output of a virtual PCI board: what the module set in its control register (0x170):
// the divisor (bits 0-3), the option (bit 14) and whether the output runs (bit 15). Bits 11 and 12 of
// the register belong to the analog input.
#include <mutex>

#include "simulator/pci/tVirtualPciBoard.h"

namespace nACQSIM {

class tVirtualFrequencyOutput final : public iRegisterModel {
 public:
  static constexpr u32 kControl = 0x170;

  // Joins the board as a register model.
  explicit tVirtualFrequencyOutput(tVirtualPciBoard& board) : membership_(board, this, nullptr) {}

  u32 divisor();
  u32 option();
  bool isRunning();

  bool readRegister(tSpaceId, u32, u32, u32&) override { return false; }
  void writeRegister(tSpaceId space, u32 offset, u32 width, u32 value) override;
  bool isRaised() override { return false; }

 private:
  std::mutex lock_;  // guards control_; the board calls with its own lock held
  u32 control_ = 0;
  tBoardMembership membership_;
};

}  // namespace nACQSIM
