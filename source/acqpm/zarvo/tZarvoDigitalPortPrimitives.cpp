/*
 * Drives and reads static digital lines through the board's register map, with one class for each
 * kind of port. Reads go through readState, which refreshes a state register and cuts it to the
 * port's lines and the mask, except on the output-only port, which answers its own outputValue_.
 * Writes merge the masked lines into outputValue_ and send that to the data register, so untouched
 * lines keep their last value. Direction changes set up what a line will drive before it starts
 * driving. The initialize methods take no lock, so they must be done before other threads use the
 * port.
 */
#include "source/acqpm/zarvo/tZarvoDigitalPortPrimitives.h"

#include <array>

#include "platform/busdv/tBus.h"
#include "platform/ertrc/statusCodes.h"

namespace nACQPM {

namespace {

using nACQRT100::tZarvoMap;
using nACQRT100::nZarvo::tGroupLocks;
using tField = tZarvoMap::tField;
using tRegister = tZarvoMap::tRegister;
using nDIGPM100::kModeInput;
using nDIGPM100::kModeOutput;
using nDIGPM100::tLineGroupConfig;

constexpr tRegister kPort0Data = tZarvoMap::reg(65);
constexpr tRegister kPort0State = tZarvoMap::reg(66);
constexpr tRegister kPort0Direction = tZarvoMap::reg(67);
constexpr tRegister kPort0Mode6Lines = tZarvoMap::reg(106);
constexpr tRegister kPort0Mode7Lines = tZarvoMap::reg(107);
constexpr tRegister kPFIState = tZarvoMap::reg(92);
constexpr tRegister kPFIOutput = tZarvoMap::reg(93);
constexpr tRegister kPFIDirection = tZarvoMap::reg(44);
constexpr tRegister kPFIOutputLinesEnable = tZarvoMap::reg(172);
constexpr u32 kPFISelectFirst = 86;
constexpr u32 kPFISelectCount = 6;
constexpr tRegister kPFISelects[kPFISelectCount] = {tZarvoMap::reg(86), tZarvoMap::reg(87),
                                                    tZarvoMap::reg(88), tZarvoMap::reg(89),
                                                    tZarvoMap::reg(90), tZarvoMap::reg(91)};
// The output select of a PFI line that drives its static value.
constexpr u32 kSelectStatic = 16;
constexpr u32 kPFILines = 0xFFFF;
constexpr u32 kInputLines = 0x3F;
constexpr u32 kOutputLinesShift = 6;
constexpr u32 kOutputLines = 0xF;

constexpr tField kPort0DataWhole = tZarvoMap::whole(kPort0Data);
constexpr tField kPort0DirectionWhole = tZarvoMap::whole(kPort0Direction);
constexpr tField kPort0Mode6Whole = tZarvoMap::whole(kPort0Mode6Lines);
constexpr tField kPort0Mode7Whole = tZarvoMap::whole(kPort0Mode7Lines);
constexpr tField kPFIOutputWhole = tZarvoMap::whole(kPFIOutput);
constexpr tField kPFIDirectionWhole = tZarvoMap::whole(kPFIDirection);
constexpr tField kPFIOutputLinesEnableWhole = tZarvoMap::whole(kPFIOutputLinesEnable);
constexpr tField kPFIOutputBytes[2] = {tZarvoMap::field(kPFIOutput, nACQRT100::bits(7, 0)),
                                       tZarvoMap::field(kPFIOutput, nACQRT100::bits(15, 8))};
constexpr tField kPFIDirectionBytes[2] = {tZarvoMap::field(kPFIDirection, nACQRT100::bits(7, 0)),
                                          tZarvoMap::field(kPFIDirection, nACQRT100::bits(15, 8))};

// Line n selects through field (n mod 3) + 1 of select register 86 + n / 3.
consteval std::array<tField, 16> pfiSelectFields() {
  std::array<tField, 16> fields{};
  for (u32 line = 0; line < 16; ++line)
    fields[line] = tZarvoMap::numbered(tZarvoMap::reg(kPFISelectFirst + line / 3), line % 3 + 1);
  return fields;
}
constexpr std::array<tField, 16> kPFISelect = pfiSelectFields();

void setStaticSelect(nACQRT100::tZarvo& map, u32 lines, tStatus2& status) {
  for (u32 line = 0; line < 16; ++line) {
    if ((lines & (1u << line)) != 0) map.set(kPFISelect[line], kSelectStatic, &status);
  }
}

void flushSelects(nACQRT100::tZarvo& map, u32 force, tStatus2& status) {
  for (u32 k = 0; k < kPFISelectCount; ++k) map.flush(kPFISelects[k], force, &status);
}

void flushWrites(nACQRT100::tZarvo& map, tStatus2& status) { map.getBus()->flushWrites(status); }

// Takes the masked bits from the new value and the others from the current one: current 0xF0, mask
// 0x3C and value 0x0F give 0xC0 | 0x0C = 0xCC.
u32 merged(u32 current, u32 mask, u32 value) { return (current & ~mask) | (value & mask); }

// Reads the state register: `value` gets the lines of `lines` and `mask`, or 0 under an error, when
// the answer is 0.
u32 readState(nACQRT100::tZarvo& map, tRegister state, u32 lines, u32 mask, u32& value, tStatus2& status) {
  // Cleared first, so that both error exits leave a 0 and not the caller's old value.
  value = 0;
  if (status.isFatal()) return 0;
  const u32 read = map.refresh(state, &status);
  if (status.isFatal()) return 0;
  value = read & lines & mask;
  return 1;
}

constexpr tLineGroupConfig kAllInputs32{1, 0xFFFFFFFF, 0};
constexpr tLineGroupConfig kAllInputs8{1, 0xFF, 0};

}  // namespace

tPortLocks::tPortLocks(tStatus2& status) {
  if (status.isFatal()) return;
  const nKOSVA::tSyncParam lock{1, nKOSVA::kSyncKindLock, 0};
  i32 code = 0;
  writeLock = nKOSVA::syncOpen(lock, &code);
  // The read lock is opened only when the write lock was, so `code` still holds the first failure
  // when it is raised below.
  if (code >= 0) readLock = nKOSVA::syncOpen(lock, &code);
  if (code < 0) status.raise(code);
}

// Runs after a failed construction too, since the constructor reports through the status; either
// pointer may then still be null.
tPortLocks::~tPortLocks() {
  nKOSVA::syncClose(readLock, nullptr);
  nKOSVA::syncClose(writeLock, nullptr);
}

u32 tZarvoDigitalPort0Primitive::read(u32 mask, u32& value, tStatus2& status) {
  nKOSVA::tSyncLockGuard guard(*locks_.readLock, nullptr);
  return readState(*map_, kPort0State, 0xFFFFFFFF, mask, value, status);
}

// Sends the whole output word unforced. The callers write and configure hold the write lock, which
// guards outputValue_.
void tZarvoDigitalPort0Primitive::writeData(tStatus2& status) {
  map_->setAndFlush(kPort0DataWhole, outputValue_, 0, &status);
}

u32 tZarvoDigitalPort0Primitive::write(u32 mask, u32 value, tStatus2& status) {
  if (status.isFatal()) return 0;
  nKOSVA::tSyncLockGuard guard(*locks_.writeLock, nullptr);
  if (status.isFatal()) return 0;
  // Lines that are inputs now are merged as well, so a value written early is already in the data
  // register when the line becomes an output.
  outputValue_ = merged(outputValue_, mask, value);
  writeData(status);
  flushWrites(*map_, status);
  return status.isFatal() ? 0 : 1;
}

bool tZarvoDigitalPort0Primitive::isInMode(u32 mask, u32 mode) const {
  switch (mode) {
    case kModeInput:
      return (inputLines_ & mask) == mask;
    case kModeOutput:
      // Mode 7 lines are also kept in outputLines_, so they must be ruled out before a line counts
      // as a plain output.
      return (outputLines_ & mask) == mask && (mode7Lines_ & mask) == 0;
    case kPort0Mode7:
      return mask == mode7Lines_;
    default:
      return mask == mode6Lines_;
  }
}

void tZarvoDigitalPort0Primitive::configure(u32 mask, u32 mode, tStatus2& status) {
  if (status.isFatal()) return;
  if (mode != kModeInput && mode != kModeOutput && mode != kPort0Mode6 && mode != kPort0Mode7)
    return status.raise(nERTRC100::kStatusValueOutOfRange);
  if (isInMode(mask, mode)) return;
  // Both locks are held because the line sets, the output word and several registers change
  // together; the order, write lock before read lock, must be the same everywhere or two threads
  // could block each other.
  nKOSVA::tSyncLockGuard writeGuard(*locks_.writeLock, nullptr);
  nKOSVA::tSyncLockGuard readGuard(*locks_.readLock, nullptr);
  if (status.isFatal()) return;
  switch (mode) {
    case kModeInput:
      inputLines_ |= mask;
      outputLines_ &= ~mask;
      mode6Lines_ &= ~mask;
      mode7Lines_ &= ~mask;
      break;
    case kModeOutput:
      outputLines_ |= mask;
      inputLines_ &= ~mask;
      mode6Lines_ &= ~mask;
      mode7Lines_ &= ~mask;
      break;
    case kPort0Mode6:
      inputLines_ |= mask;
      mode6Lines_ = mask;
      outputLines_ &= ~mask;
      mode7Lines_ &= ~mask;
      break;
    default: {
      // Lines that leave mode 7 go on driving what they show now.
      const u32 leaving = mode7Lines_ & ~mask;
      mode7Lines_ = mask;
      inputLines_ &= ~mask;
      mode6Lines_ &= ~mask;
      // With mode7Lines_ 0x0F and a new mask of 0x03, `leaving` is 0x0C and all four lines stay
      // outputs.
      outputLines_ |= mask | leaving;
      if (leaving != 0) {
        // The present levels are read and put in the data register before the mode 7 register is
        // written below; otherwise the leaving lines would jump to an older output value.
        outputValue_ = map_->refresh(kPort0State, &status);
        writeData(status);
      }
      break;
    }
  }
  // A line stops driving before its mode changes and starts driving only after.
  const bool releasing = mode == kModeInput || mode == kPort0Mode6;
  if (releasing) map_->setAndFlush(kPort0DirectionWhole, outputLines_, 0, &status);
  map_->setAndFlush(kPort0Mode7Whole, mode7Lines_, 0, &status);
  map_->setAndFlush(kPort0Mode6Whole, mode6Lines_, 0, &status);
  if (!releasing) map_->setAndFlush(kPort0DirectionWhole, outputLines_, 0, &status);
  flushWrites(*map_, status);
}

// Takes no lock, unlike read, so a caller never waits here for a reader or for a configuration in
// progress.
void tZarvoDigitalPort0Primitive::readDirect(u32 mask, u32& value, tStatus2& status) {
  readState(*map_, kPort0State, 0xFFFFFFFF, mask, value, status);
}

void tZarvoDigitalPort0Primitive::initialize(const tLineGroupConfig* config, u32 useConfig,
                                             tStatus2& status) {
  if (status.isFatal()) return;
  // The given group counts only when the pointer is set and useConfig is nonzero; otherwise all 32
  // lines become inputs.
  const tLineGroupConfig& group = config != nullptr && useConfig != 0 ? config[0] : kAllInputs32;
  const u32 current = map_->refresh(kPort0State, &status);
  if (status.isFatal()) return;
  // Output lines start with the configured value, input lines with their present level, which they
  // go on showing if they later become outputs unwritten. With inputMask 0xFFFFFF00, values 0x5A
  // and a state of 0x1234567F the word is 0x1234565A.
  outputValue_ = (group.values & ~group.inputMask) | (current & group.inputMask);
  outputLines_ = ~group.inputMask;
  inputLines_ = group.inputMask;
  mode6Lines_ = 0;
  mode7Lines_ = 0;
  writeData(status);
  map_->setAndFlush(kPort0Mode7Whole, 0, 0, &status);
  map_->setAndFlush(kPort0Mode6Whole, 0, 0, &status);
  // Written last, so that data and modes are settled before a line starts driving.
  map_->setAndFlush(kPort0DirectionWhole, outputLines_, 1, &status);
  tStatus2 ignored;
  flushWrites(*map_, ignored);
}

u32 tZarvoPFIDigitalPortPrimitive::read(u32 mask, u32& value, tStatus2& status) {
  nKOSVA::tSyncLockGuard guard(*locks_.readLock, nullptr);
  return readState(*map_, kPFIState, kPFILines, mask, value, status);
}

u32 tZarvoPFIDigitalPortPrimitive::write(u32 mask, u32 value, tStatus2& status) {
  if (status.isFatal()) return 0;
  nKOSVA::tSyncLockGuard guard(*locks_.writeLock, nullptr);
  if (status.isFatal()) return 0;
  outputValue_ = merged(outputValue_, mask, value);
  for (u32 byte = 0; byte < 2; ++byte) {
    // A mask of 0x0300 skips byte 0 and writes only byte 1, from outputValue_ shifted right by 8.
    if ((mask & (0xFFu << (8 * byte))) == 0) continue;
    map_->setAndFlush(kPFIOutputBytes[byte], outputValue_ >> (8 * byte), 0, &status);
  }
  flushWrites(*map_, status);
  return status.isFatal() ? 0 : 1;
}

void tZarvoPFIDigitalPortPrimitive::configure(u32 mask, u32 mode, tStatus2& status) {
  if (status.isFatal()) return;
  if (mode != kModeInput && mode != kModeOutput) return status.raise(nERTRC100::kStatusValueOutOfRange);
  nKOSVA::tSyncLockGuard writeGuard(*locks_.writeLock, nullptr);
  nKOSVA::tSyncLockGuard readGuard(*locks_.readLock, nullptr);
  // The direction register is shared with other users of the PFI lines, so its copy must be read,
  // changed and written under one hold of the group lock, or a change made in between would be
  // lost.
  tGroupLocks group(*map_, {kPFIDirection}, &status);
  if (status.isFatal()) return;
  const u32 direction = map_->softcopy(kPFIDirection);
  u32 wanted = direction & ~mask;
  if (mode == kModeOutput) {
    // With direction 0x00F0 and mask 0x0102, `wanted` is 0x01F2, and the loop below writes 0xF2
    // and 0x01 to the two bytes.
    wanted = direction | mask;
    // The static value is selected before the direction turns, so the line does not begin by
    // driving another source. A change to input leaves the selects as they are.
    setStaticSelect(*map_, mask, status);
    flushSelects(*map_, 0, status);
  }
  for (u32 byte = 0; byte < 2; ++byte) {
    if ((mask & (0xFFu << (8 * byte))) == 0) continue;
    map_->setAndFlush(kPFIDirectionBytes[byte], wanted >> (8 * byte), 0, &status);
  }
  flushWrites(*map_, status);
}

void tZarvoPFIDigitalPortPrimitive::readDirect(u32 mask, u32& value, tStatus2& status) {
  readState(*map_, kPFIState, kPFILines, mask, value, status);
}

void tZarvoPFIDigitalPortPrimitive::initialize(const tLineGroupConfig* config, u32 useConfig,
                                               tStatus2& status) {
  if (status.isFatal()) return;
  const bool given = config != nullptr && useConfig != 0;
  const tLineGroupConfig& low = given ? config[0] : kAllInputs8;
  // A given configuration must hold two entries, since the second is read without a check.
  const tLineGroupConfig& high = given ? config[1] : kAllInputs8;
  // Joins the groups into one 16-line word: low 0xF0 and high 0x0F give 0x0FF0, which leaves
  // 0xF00F as outputs. The masks keep stray upper bits of one group out of the other's lines.
  const u32 inputs = ((high.inputMask << 8) | (low.inputMask & 0xFF)) & kPFILines;
  const u32 values = ((high.values << 8) | (low.values & 0xFF)) & kPFILines;
  const u32 current = map_->refresh(kPFIState, &status);
  if (status.isFatal()) return;
  outputValue_ = ((values & ~inputs) | (current & inputs)) & kPFILines;
  // Value, then selects, then direction: each line has its level and source before it can drive.
  // All three are forced, so the board is written even where the map's copy already agrees.
  map_->setAndFlush(kPFIOutputWhole, outputValue_, 1, &status);
  setStaticSelect(*map_, ~inputs & kPFILines, status);
  flushSelects(*map_, 1, status);
  map_->setAndFlush(kPFIDirectionWhole, ~inputs & kPFILines, 1, &status);
  flushWrites(*map_, status);
}

u32 tZarvoPFIInputLinesPrimitive::read(u32 mask, u32& value, tStatus2& status) {
  // No lock is taken because the class keeps no state that a read could find half changed.
  return readState(*map_, kPFIState, kInputLines, mask, value, status);
}

void tZarvoPFIInputLinesPrimitive::readDirect(u32 mask, u32& value, tStatus2& status) {
  readState(*map_, kPFIState, kInputLines, mask, value, status);
}

tZarvoPFIOutputLinesPrimitive::tZarvoPFIOutputLinesPrimitive(nACQRT100::tZarvo* map, tStatus2& status)
    : map_(map) {
  if (status.isFatal()) return;
  i32 code = 0;
  // One lock is enough for this port: it guards outputValue_ and the deferral fields, and reads do
  // not touch the board.
  lock_ = nKOSVA::syncOpen({1, nKOSVA::kSyncKindLock, 0}, &code);
  if (code < 0) status.raise(code);
}

tZarvoPFIOutputLinesPrimitive::~tZarvoPFIOutputLinesPrimitive() { nKOSVA::syncClose(lock_, nullptr); }

// Expects PFI numbering, already shifted, and the group lock held. The enable comes after the
// selects, and with no lines it is left alone.
void tZarvoPFIOutputLinesPrimitive::selectStatic(u32 lines, tStatus2& status) {
  setStaticSelect(*map_, lines, status);
  flushSelects(*map_, 0, status);
  if (lines != 0) map_->setAndFlush(kPFIOutputLinesEnableWhole, 1, 0, &status);
}

void tZarvoPFIOutputLinesPrimitive::initialize(const tLineGroupConfig* config, u32, tStatus2& status) {
  if (status.isFatal()) return;
  outputValue_ = 0;
  u32 outputs = 0;
  if (config != nullptr) {
    outputs = ~config[0].inputMask & kOutputLines;
    outputValue_ = config[0].values & outputs;
  }
  const u32 lines = kOutputLines << kOutputLinesShift;
  map_->setAndFlush(kPFIOutputWhole, outputValue_ << kOutputLinesShift, 1, &status);
  setStaticSelect(*map_, lines, status);
  flushSelects(*map_, 1, status);
  // The four lines are added to the direction copy, so the other PFI lines keep theirs. All four
  // are turned to output whatever the configuration says; the enable register below decides by
  // whether there are outputs.
  map_->set(kPFIDirectionWhole, map_->softcopy(kPFIDirection) | lines, &status);
  map_->flush(kPFIDirection, 0, &status);
  map_->setAndFlush(kPFIOutputLinesEnableWhole, outputs != 0 ? 1 : 0, 1, &status);
  outputsDeferred_ = outputs == 0 ? 1 : 0;
  flushWrites(*map_, status);
}

u32 tZarvoPFIOutputLinesPrimitive::write(u32 mask, u32 value, tStatus2& status) {
  if (status.isFatal()) return 0;
  nKOSVA::tSyncLockGuard guard(*lock_, nullptr);
  if (status.isFatal()) return 0;
  outputValue_ = (outputValue_ & ~mask) | (mask & value & kOutputLines);
  // The new value is written before any deferred enabling, so lines enabled by the first write
  // come up with that value.
  map_->setAndFlush(kPFIOutputWhole, outputValue_ << kOutputLinesShift, 0, &status);
  flushWrites(*map_, status);
  if (outputsDeferred_ != 0) {
    tGroupLocks group(*map_, {kPFIDirection}, &status);
    // When no configure came before, pendingLines_ is 0 and nothing is enabled here; the deferral
    // still ends, and a later configure to output acts at once.
    selectStatic(pendingLines_, status);
    flushWrites(*map_, status);
    outputsDeferred_ = 0;
  }
  return 1;
}

void tZarvoPFIOutputLinesPrimitive::configure(u32 mask, u32 mode, tStatus2& status) {
  if (status.isFatal()) return;
  nKOSVA::tSyncLockGuard guard(*lock_, nullptr);
  if (status.isFatal()) return;
  const u32 lines = (mask & kOutputLines) << kOutputLinesShift;
  if (outputsDeferred_ != 0 && mode == kModeOutput) {
    pendingLines_ = lines;
    return;
  }
  tGroupLocks group(*map_, {kPFIDirection}, &status);
  // Any other mode changes no line and raises no error, since these lines can only drive.
  if (mode == kModeOutput) selectStatic(lines, status);
  flushWrites(*map_, status);
}

u32 tZarvoPFIOutputLinesPrimitive::read(u32 mask, u32& value, tStatus2& status) {
  readDirect(mask, value, status);
  return status.isFatal() ? 0 : 1;
}

void tZarvoPFIOutputLinesPrimitive::readDirect(u32 mask, u32& value, tStatus2& status) {
  value = status.isFatal() ? 0 : outputValue_ & mask;
}

}  // namespace nACQPM
