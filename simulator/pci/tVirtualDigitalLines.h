#pragma once
// The static digital lines of a virtual PCI board: port 0 (32 lines) and the 16 PFI lines. A line
// set as an output drives its output value and reads it back; an input reads what the test drives
// onto it (0 until driven). The serial link to an attached chassis answers each byte with its
// complement; a transfer stays busy for one status poll. Change detection watches port 0: a driven
// change on a line of the rising-edge word (0x240) going high or of the falling-edge word (0x244)
// going low raises change status 1 for those lines, and change status 2 where status 1 still held
// them unacknowledged (a lost change). The PFI inputs pass a filter whose two-bit code per line stands
// in 0x0B0: a line with filter 1, 2 or 3 shows a new level only once it has held for 2, 8 or 32 ticks
// of the board's clock, so a shorter pulse never shows; filter 0 shows every level at once. The board
// has no trigger-bus lines for the filters of 0x0B4 to act on. A board whose connector has fewer
// lines (setLines) has nothing on the others: they read 0 and nothing driven onto them shows.
//
// A PFI line set as an output drives its bit of the PFI output register only while its output select
// (five bits, three lines a register from 0x1D0 on) chooses the static value, 16; with another select
// it drives a signal of the board that none of these functions produces, and stays low. On a board
// without port 0, whose PFI lines 6 to 9 are its output-only port, those lines drive only while the
// output-lines enable (bit 0 of 0x267) is set.
#include <array>
#include <mutex>

#include "simulator/pci/tVirtualPciBoard.h"

namespace nACQSIM {

class tVirtualDigitalLines final : public iRegisterModel, public iBoardFunction {
 public:
  static constexpr u32 kPFIFilters = 0x0B0;
  // How long a line with filter code 1, 2 or 3 must hold a level before it shows.
  static constexpr std::array<u32, 4> kFilterTicks{0, 2, 8, 32};
  static constexpr u32 kPort0Data = 0x024;
  static constexpr u32 kPort0Direction = 0x028;
  static constexpr u32 kPFIState = 0x1DC;
  static constexpr u32 kPFIOutput = 0x1DE;
  static constexpr u32 kPFIDirection = 0x172;
  static constexpr u32 kLinkControl = 0x013;
  static constexpr u32 kLinkDataOut = 0x011;
  static constexpr u32 kLinkDataIn = 0x009;
  static constexpr u32 kEngineStatus = 0x007;
  static constexpr u32 kLinkRouting = 0x21C;
  static constexpr u32 kRisingEdges = 0x240;
  static constexpr u32 kFallingEdges = 0x244;
  static constexpr u32 kChangeAcknowledge1 = 0x250;
  static constexpr u32 kPFISelects = 0x1D0;  // 16-bit, six registers two bytes apart
  static constexpr u32 kPFISelectStatic = 16;
  static constexpr u32 kOutputLinesEnable = 0x267;
  static constexpr u32 kOutputOnlyLines = 0x03C0;  // PFI 6 to 9

  // Joins the board as a register model and a function of its clock.
  explicit tVirtualDigitalLines(tVirtualPciBoard& board);

  // The lines the board's connector has: port 0's lines 0 to `port0` - 1 and PFI 0 to `pfi` - 1; all of
  // them until set.
  void setLines(u32 port0, u32 pfi);
  // What outside drives onto the input lines; a change of port 0 is detected as above. Not to be
  // called with the board's lock held.
  void drivePort0(u32 value);
  void drivePFI(u32 value);
  // The levels on the lines: outputs drive, inputs show what is driven.
  u32 port0Levels();
  // The lines of port 0 that the connector has, a bit each.
  u32 port0Lines();
  u32 pfiLevels();
  // Bytes the chassis received over the link.
  u32 linkTransfers();

  bool readRegister(tSpaceId space, u32 offset, u32 width, u32& value) override;
  void writeRegister(tSpaceId space, u32 offset, u32 width, u32 value) override;
  bool isRaised() override { return false; }
  // Lets the filtered PFI inputs catch up with what has held long enough.
  void advance(tVirtualPciBoard& board, u64 tick) override;
  bool isIdle() override;

 private:
  struct tPort {
    u32 output = 0;
    u32 direction = 0;
    u32 driven = 0;  // what the inputs show, after the filters on the PFI lines
    // `drivers`: the outputs that drive their output value; the others stay low.
    u32 levels(u32 drivers = 0xFFFFFFFF) const {
      return (output & direction & drivers) | (driven & ~direction);
    }
  };
  u32 filterTicks(u32 line) const { return kFilterTicks[(pfiFilters_ >> (2 * line)) & 0x3]; }
  // Called with lock_ held: the PFI outputs that drive their static value.
  u32 pfiDriversLocked() const;
  // Called with lock_ held: the lines whose filter lets their new level through at once show it.
  void passUnfilteredLocked();

  tVirtualPciBoard& board_;
  std::mutex lock_;  // guards everything below; the board calls with its own lock held
  tPort port0_;
  tPort pfi_;
  u32 linkControl_ = 0;
  u32 linkOut_ = 0;
  u32 linkIn_ = 0xFF;
  u32 busyPolls_ = 0;
  u32 transfers_ = 0;
  u32 risingEdges_ = 0;
  u32 fallingEdges_ = 0;
  u32 unacknowledged_ = 0;
  u32 port0Lines_ = 0xFFFFFFFF;  // the connector's lines, a bit each
  u32 pfiLines_ = 0xFFFF;
  u32 pfiRaw_ = 0;                 // what outside drives onto the PFI lines
  std::array<u32, 16> pfiHeld_{};  // ticks each PFI line's raw level has held without showing
  u32 pfiFilters_ = 0;
  std::array<u16, 6> pfiSelects_{};
  bool outputLinesEnabled_ = false;
  tBoardMembership membership_;
};

}  // namespace nACQSIM
