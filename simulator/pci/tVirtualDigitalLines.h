#pragma once
// The static digital lines of a virtual PCI board: port 0 (32 lines) and the 16 PFI lines. A line
// set as an output drives its output value and reads it back; an input reads what the test drives
// onto it (0 until driven).
#include <mutex>

#include "simulator/pci/tVirtualPciBoard.h"

namespace nACQSIM {

class tVirtualDigitalLines final : public iRegisterModel {
 public:
  static constexpr u32 kPort0Data = 0x024;
  static constexpr u32 kPort0Direction = 0x028;
  static constexpr u32 kPFIState = 0x1DC;
  static constexpr u32 kPFIOutput = 0x1DE;
  static constexpr u32 kPFIDirection = 0x172;

  // Joins the board as a register model.
  explicit tVirtualDigitalLines(tVirtualPciBoard& board);

  // What outside drives onto the input lines.
  void drivePort0(u32 value);
  void drivePFI(u32 value);
  // The levels on the lines: outputs drive, inputs show what is driven.
  u32 port0Levels();
  u32 pfiLevels();

  bool readRegister(tSpaceId space, u32 offset, u32 width, u32& value) override;
  void writeRegister(tSpaceId space, u32 offset, u32 width, u32 value) override;
  bool isRaised() override { return false; }

 private:
  struct tPort {
    u32 output = 0;
    u32 direction = 0;
    u32 driven = 0;
    u32 levels() const { return (output & direction) | (driven & ~direction); }
  };

  std::mutex lock_;  // guards both ports; the board calls with its own lock held
  tPort port0_;
  tPort pfi_;
};

}  // namespace nACQSIM
