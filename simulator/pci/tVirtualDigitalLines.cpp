/*
 * Models port 0, the PFI lines and the serial link as state that register accesses, the drive
 * calls and the board's clock share under lock_. Levels are computed at each read from the output,
 * direction and driven words. Port 0 input shows at once and may raise a change, while PFI input
 * lands in pfiRaw_ and reaches pfi_.driven through the filter, either straight away or from
 * advance.
 */
#include "simulator/pci/tVirtualDigitalLines.h"

namespace nACQSIM {

namespace {
constexpr u32 kEngineEnabled = 0x80;
constexpr u32 kTransferStart = 0x40;
constexpr u32 kLinkPath1 = 0x04;
}  // namespace

// membership_ is declared last, so the rest of the object is ready before the board learns of it.
tVirtualDigitalLines::tVirtualDigitalLines(tVirtualPciBoard& board)
    : board_(board), membership_(board, this, this) {}

void tVirtualDigitalLines::setLines(u32 port0, u32 pfi) {
  std::lock_guard guard(lock_);
  // Shifting a 32-bit value by 32 is undefined, so a full port takes the constant; 8 lines give (1
  // << 8) - 1 = 0xFF.
  port0Lines_ = port0 >= 32 ? 0xFFFFFFFF : (1u << port0) - 1;
  pfiLines_ = pfi >= 16 ? 0xFFFF : (1u << pfi) - 1;
}

void tVirtualDigitalLines::drivePort0(u32 value) {
  u32 changed = 0;
  u32 lost = 0;
  {
    std::lock_guard guard(lock_);
    // Comparing levels instead of driven words keeps output lines and lines the connector lacks
    // out of the change.
    const u32 before = port0_.levels() & port0Lines_;
    port0_.driven = value;
    const u32 after = port0_.levels() & port0Lines_;
    changed = (~before & after & risingEdges_) | (before & ~after & fallingEdges_);
    // Must come before unacknowledged_ gains the new bits, or every first change would count as
    // lost. With 0x4 pending and 0xC changing, lost is 0x4.
    lost = changed & unacknowledged_;
    unacknowledged_ |= changed;
  }
  if (changed != 0) board_.raiseChange(changed, lost);
}

void tVirtualDigitalLines::drivePFI(u32 value) {
  std::lock_guard guard(lock_);
  const u32 changed = (value ^ pfiRaw_) & pfiLines_;
  pfiRaw_ = value & pfiLines_;
  for (u32 line = 0; line < pfiHeld_.size(); ++line) {
    // A flip restarts the hold count, so advance measures from the latest flip.
    if (((changed >> line) & 1) != 0) pfiHeld_[line] = 0;
  }
  passUnfilteredLocked();
}

void tVirtualDigitalLines::passUnfilteredLocked() {
  for (u32 line = 0; line < pfiHeld_.size(); ++line) {
    const u32 bit = 1u << line;
    if (filterTicks(line) == 0) pfi_.driven = (pfi_.driven & ~bit) | (pfiRaw_ & bit);
  }
}

bool tVirtualDigitalLines::isIdle() {
  std::lock_guard guard(lock_);
  // Idle means that no line is waiting on its filter, so a tick would change nothing.
  return ((pfiRaw_ ^ pfi_.driven) & pfiLines_) == 0;
}

void tVirtualDigitalLines::advance(tVirtualPciBoard&, u64) {
  std::lock_guard guard(lock_);
  for (u32 line = 0; line < pfiHeld_.size(); ++line) {
    const u32 bit = 1u << line;
    if (((pfiRaw_ ^ pfi_.driven) & bit) == 0) continue;
    // With filter code 2 the new level shows on the eighth tick. The count is left as it is here;
    // the next flip clears it.
    if (++pfiHeld_[line] >= filterTicks(line)) pfi_.driven = (pfi_.driven & ~bit) | (pfiRaw_ & bit);
  }
}

u32 tVirtualDigitalLines::port0Levels() {
  std::lock_guard guard(lock_);
  return port0_.levels() & port0Lines_;
}

u32 tVirtualDigitalLines::port0Lines() {
  std::lock_guard guard(lock_);
  return port0Lines_;
}

u32 tVirtualDigitalLines::pfiDriversLocked() const {
  u32 drivers = 0;
  for (u32 line = 0; line < 16; ++line) {
    // PFI 7 has its select in register 7 / 3 = 2, shifted by 5 * (7 % 3) = 5 bits.
    if (((pfiSelects_[line / 3] >> (5 * (line % 3))) & 0x1F) == kPFISelectStatic) drivers |= 1u << line;
  }
  if (port0Lines_ == 0 && !outputLinesEnabled_) drivers &= ~kOutputOnlyLines;
  return drivers;
}

u32 tVirtualDigitalLines::pfiLevels() {
  std::lock_guard guard(lock_);
  return pfi_.levels(pfiDriversLocked()) & pfiLines_;
}

u32 tVirtualDigitalLines::linkTransfers() {
  std::lock_guard guard(lock_);
  return transfers_;
}

bool tVirtualDigitalLines::readRegister(tSpaceId space, u32 offset, u32 width, u32& value) {
  if (space != tSpaceId::controller) return false;
  std::lock_guard guard(lock_);
  if (offset == kPort0Data && width == 32) {
    value = port0_.levels() & port0Lines_;
    return true;
  }
  if (offset == kPFIState && width == 16) {
    value = pfi_.levels(pfiDriversLocked()) & pfiLines_;
    return true;
  }
  // The link's registers answer only while the link is in use; otherwise they are the board's.
  if ((linkControl_ & (kEngineEnabled | kLinkPath1)) == 0 || width != 8) return false;
  if (offset == kLinkDataIn) {
    value = linkIn_;
    return true;
  }
  if (offset == kEngineStatus) {
    value = busyPolls_ > 0 ? 1 : 0;
    // Reading the status is what ends the busy state, so software that never polls leaves it set.
    if (busyPolls_ > 0) --busyPolls_;
    return true;
  }
  return false;
}

void tVirtualDigitalLines::writeRegister(tSpaceId space, u32 offset, u32 width, u32 value) {
  if (space != tSpaceId::controller) return;
  std::lock_guard guard(lock_);
  if (width == 32 && offset == kPort0Data) port0_.output = value;
  if (width == 32 && offset == kPort0Direction) port0_.direction = value;
  if (width == 16 && offset == kPFIOutput) pfi_.output = value;
  if (width == 16 && offset == kPFIDirection) pfi_.direction = value;
  if (width == 8 && offset == kLinkDataOut) linkOut_ = value;
  // The range ends just below kPFIState at 0x1DC; offset 0x1D4 lands in entry 2.
  if (width == 16 && offset >= kPFISelects && offset < kPFISelects + 2 * pfiSelects_.size() &&
      offset % 2 == 0)
    pfiSelects_[(offset - kPFISelects) / 2] = u16(value);
  if (width == 8 && offset == kOutputLinesEnable) outputLinesEnabled_ = (value & 1) != 0;
  if (width == 32 && offset == kRisingEdges) risingEdges_ = value;
  if (width == 32 && offset == kFallingEdges) fallingEdges_ = value;
  if (width == 32 && offset == kChangeAcknowledge1) unacknowledged_ &= ~value;
  if (width == 32 && offset == kPFIFilters) {
    pfiFilters_ = value;
    // A line switched to filter 0 with a level still pending shows it now, without waiting for a
    // tick.
    passUnfilteredLocked();
  }
  if (width == 8 && offset == kLinkControl) {
    linkControl_ = value;
    if ((value & (kEngineEnabled | kTransferStart)) == (kEngineEnabled | kTransferStart)) {
      // The answer is formed from linkOut_ as it stands, so the data byte must be written before
      // the control byte; 0x5A is answered with 0xA5.
      linkIn_ = ~linkOut_ & 0xFF;
      busyPolls_ = 1;
      ++transfers_;
    }
  }
}

}  // namespace nACQSIM
