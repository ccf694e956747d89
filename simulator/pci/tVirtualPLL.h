#pragma once
// The phase-locked loop of a virtual PCI board. The module selects a reference code in bits 0-4 of
// 0x1C4 and runs the loop with bits 5 and 6 there and bit 12 of 0x1C6; the loop then reports lock in
// bit 0 of 0x1C8 after a number of status reads that a test chooses, provided the selected reference
// is present. Stopping either run bit drops the lock.
#include <mutex>
#include <set>

#include "simulator/pci/tVirtualPciBoard.h"

namespace nACQSIM {

class tVirtualPLL final : public iRegisterModel {
 public:
  static constexpr u32 kReference = 0x1C4;
  static constexpr u32 kControl = 0x1C6;
  static constexpr u32 kStatus = 0x1C8;

  // Joins the board as a register model; every reference code is present.
  explicit tVirtualPLL(tVirtualPciBoard& board) : membership_(board, this, nullptr) {}

  // Status reads that still show no lock once the loop runs on a present reference.
  void setLockDelay(u32 reads);
  // A reference that is absent never lets the loop lock.
  void setReferencePresent(u32 code, bool present);

  bool isRunning();
  bool isLocked();
  u32 referenceCode();
  u32 dividerA();
  u32 dividerB();

  bool readRegister(tSpaceId space, u32 offset, u32 width, u32& value) override;
  void writeRegister(tSpaceId space, u32 offset, u32 width, u32 value) override;
  bool isRaised() override { return false; }

 private:
  bool runningLocked() const { return (reference_ & 0x60) == 0x60 && (control_ & 0x1000) != 0; }
  bool showsLock() const {
    return runningLocked() && !absent_.contains(reference_ & 0x1F) && readsSinceStart_ > lockDelay_;
  }

  std::mutex lock_;  // guards what follows; the board calls with its own lock held
  u32 reference_ = 0;
  u32 control_ = 0;
  u32 lockDelay_ = 0;
  u32 readsSinceStart_ = 0;
  std::set<u32> absent_;
  tBoardMembership membership_;
};

}  // namespace nACQSIM
