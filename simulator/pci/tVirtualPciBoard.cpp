/*
 * Brings the mapped windows and the bus handles together in access(), which under lock_ checks the
 * decoding, logs the access and hands it to the register models and the controller core. Interrupt
 * causes live as bits of standing_, and a table with one row per cause says where each shows, what
 * enables it and what acknowledges it. The line's level is computed from that state on demand,
 * never stored. Whatever may raise it calls notifyLine() after releasing lock_. The clock runs
 * under stepLock_, which is taken before lock_ wherever both are held.
 */
#include "simulator/pci/tVirtualPciBoard.h"

#include <utility>

namespace nACQSIM {

namespace {

// The values index the summary array in readLocked, so they must stay 0 to 2.
constexpr u32 kGroupA = 0, kGroupB = 1, kGroupCommand = 2;
// A latch enable is looked up in the value last written to its register. A strobe enable has no
// such value, so strobeEnabled_ remembers it.
enum class tEnable : u8 { latch, strobe };

// Register offsets of the interrupt logic.
constexpr u32 kGroupEnables = 0x176;  // bit 11 gates group A, bit 15 group B
constexpr u32 kAStatus = 0x104, kAEnables = 0x192;
constexpr u32 kBStatus = 0x106, kBEnables = 0x196;
constexpr u32 kCommand = 0x224;
constexpr u32 kCommandGroup = 0x088;  // write: bit 0 gates the group; read: bit 0 summary
constexpr u32 kCStatus = 0x0A1, kCEnables = 0x0A0;
constexpr u32 kCounter0 = 0x1B8, kCounter1 = 0x1BA;
constexpr u32 kChangeStatus1 = 0x240, kChangeStatus2 = 0x244, kChangeEnable = 0x248, kChangeDisable = 0x24C;
constexpr u32 kChangeAck1 = 0x250, kChangeAck2 = 0x254;
constexpr u32 kBrackets = 0x190;
// The second analog-input status shows in bit 15 the end of an acquisition until it is acknowledged.
constexpr u32 kAIStatus2 = 0x136, kAIStatus2EndBit = 0x8000;
constexpr u32 kSummaryBit = 0x8000;

// How one cause is wired: readLocked uses the status fields, isEnabledLocked the enable fields,
// and writeControllerLocked the strobes and the acknowledge. The row's position in kCauses is the
// cause's bit number in standing_ and strobeEnabled_.
struct tCauseRow {
  u32 group;
  u16 statusOffset;
  u8 statusWidth;
  u8 statusBit;
  tEnable enable;
  u16 enableOffset;  // latch enables
  u8 enableWidth;
  u32 enableBits;   // latch: all must be set; strobe: the enabling strobe
  u32 disableBits;  // strobe: the disabling strobe
  u16 ackOffset;    // 0: the cause is cleared elsewhere
  u8 ackWidth;
  u32 ackBits;
};

// For example, a(3, 0x0040, 0x4000) shows in bit 3 of 0x104, is enabled by 0x0040 in 0x192 and is
// cleared by writing 0x4000 to 0x104. With an ack of 0 no write clears the cause, because the test
// against ackBits cannot succeed.
constexpr tCauseRow a(u8 bit, u32 enable, u32 ack) {
  return {kGroupA, kAStatus, 16, bit, tEnable::latch, kAEnables, 16, enable, 0, ack ? u16(kAStatus) : u16(0),
          16,      ack};
}
constexpr tCauseRow b(u8 bit, u32 enable, u32 ack) {
  return {kGroupB, kBStatus, 16, bit, tEnable::latch, kBEnables, 16, enable, 0, ack ? u16(kBStatus) : u16(0),
          16,      ack};
}
// Status and enable share one offset: a read shows the cause in bit 15, while a write must hold
// both bits of 0x0005 to enable it. The acknowledge goes to the group's status register instead.
constexpr tCauseRow counter(u32 group, u16 offset, u16 ackOffset) {
  return {group, offset, 16, 15, tEnable::latch, offset, 16, 0x0005, 0, ackOffset, 16, 0x8000};
}
// Status, strobes and acknowledge all use the 32-bit register 0x224. Two rows may share bits:
// causes 3 and 4 are enabled by the same 0x0040 and cleared together by 0x4000.
constexpr tCauseRow command(u8 bit, u32 enable, u32 disable, u32 ack) {
  return {kGroupCommand,
          kCommand,
          32,
          bit,
          tEnable::strobe,
          0,
          0,
          enable,
          disable,
          ack ? u16(kCommand) : u16(0),
          32,
          ack};
}
// One bit position serves status, enable and acknowledge: c(2) uses 0x04 in each.
constexpr tCauseRow c(u8 bit) {
  return {kGroupCommand, kCStatus, 8,        bit, tEnable::latch, kCEnables, 8,
          1u << bit,     0,        kCStatus, 8,   1u << bit};
}

// In tCause order.
constexpr tCauseRow kCauses[] = {
    a(3, 0x0040, 0x4000),
    a(4, 0x0010, 0x1000),
    a(5, 0x0008, 0x0800),
    a(6, 0x0001, 0x0100),
    a(7, 0x0002, 0x0200),
    a(8, 0x0004, 0x0400),
    a(10, 0x0020, 0x2000),
    a(11, 0x0020, 0x2000),
    a(14, 0x0080, 0),
    counter(kGroupA, kCounter0, kAStatus),
    b(1, 0x0100, 0),
    b(3, 0x0200, 0x4000),
    b(5, 0x0004, 0x0400),
    b(6, 0x0040, 0x0080),
    b(7, 0x0001, 0x0100),
    b(8, 0x0002, 0x0200),
    b(9, 0x0020, 0x2000),
    b(10, 0x0008, 0x0800),
    counter(kGroupB, kCounter1, kBStatus),
    command(0, 0x10000, 0x20000, 0),
    command(2, 0x0400, 0x0800, 0),
    command(3, 0x0040, 0x0080, 0x4000),
    command(4, 0x0040, 0x0080, 0x4000),
    command(18, 0x1000, 0x2000, 0),
    command(19, 0x0100, 0x0200, 0x8000),
    command(20, 0x0100, 0x0200, 0x8000),
    c(0),
    c(1),
    c(2),
    c(3),
};
constexpr u32 kCauseCount = sizeof(kCauses) / sizeof(kCauses[0]);
// Catches a row added or dropped without its tCause, but not two rows swapped; the order has to be
// kept by hand.
static_assert(kCauseCount == static_cast<u32>(tCause::c3) + 1);

// The brackets: opening and closing strobe bits of each engine.
constexpr u32 kBracketOpen[2] = {0x0010, 0x0020};
constexpr u32 kBracketClose[2] = {0x0100, 0x0200};

// Width 32 is handled apart because shifting a 32-bit value by 32 is undefined. A width of 8 gives
// 0xFF.
constexpr u32 mask(u32 width) { return width == 32 ? 0xFFFFFFFF : (1u << width) - 1; }

}  // namespace

tVirtualPciBoard::tVirtualPciBoard() {
  // The spaces must be added in tSpaceId order, since space() indexes the vector with the id and
  // findSpace() turns the position back into one.
  spaces_.push_back(std::make_unique<tSpace>(*this, tSpaceId::controller, kControllerKind, kControllerIndex,
                                             kControllerWindowSize));
  spaces_.push_back(std::make_unique<tSpace>(*this, tSpaceId::chip, kChipKind, kChipIndex, kChipSpaceSize));
  spaces_.push_back(
      std::make_unique<tSpace>(*this, tSpaceId::eeprom, kEepromKind, kEepromIndex, kEepromSpaceSize));
  spaces_.push_back(
      std::make_unique<tSpace>(*this, tSpaceId::config, kConfigKind, kConfigIndex, kConfigSpaceSize));
  // Only a starting value: setReadValue can replace it, and injected reads go before it.
  readValues_[key(tSpaceId::chip, kChipIdentityOffset, 32)] = 0x40103141;
  properties_[kBusNumberProperty] = 0;
}

tVirtualPciBoard::~tVirtualPciBoard() = default;

bool tVirtualPciBoard::findSpace(u32 kind, u32 index, tSpaceId& id) const {
  for (u32 i = 0; i < spaces_.size(); ++i) {
    if (spaces_[i]->kind != kind || spaces_[i]->index != index) continue;
    id = static_cast<tSpaceId>(i);
    return true;
  }
  return false;
}

nBUSDV100::tAddressSpace tVirtualPciBoard::addressSpace(u32 kind, u32 index) {
  tSpaceId id{};
  if (!findSpace(kind, index, id)) return {};
  return {space(id).mapped.base(), space(id).mapped.size()};
}

u32 tVirtualPciBoard::read(u32 kind, u32 index, u32 offset, u32 width) {
  tSpaceId id{};
  // A space that does not exist reads as all ones, 0xFFFF for 16 bits. Neither this read nor a
  // write to such a space reaches the log or the faults.
  if (!findSpace(kind, index, id)) return mask(width);
  return access(id, tDirection::read, offset, width, 0);
}

void tVirtualPciBoard::write(u32 kind, u32 index, u32 offset, u32 width, u32 value) {
  tSpaceId id{};
  if (findSpace(kind, index, id)) access(id, tDirection::write, offset, width, value);
}

void tVirtualPciBoard::flushWrites() {
  std::lock_guard guard(lock_);
  // Width 0 marks the flush. It is filed under the chip space but counts as no register write, so
  // it does not wake waitForWrite.
  log_.push_back({tSpaceId::chip, tDirection::write, 0, 0, 0});
}

bool tVirtualPciBoard::findResource(u32 tag, nBUSDV100::tResourceRecord& record) {
  if (tag != kChipResourceTag) return false;
  const tSpace& chip = space(tSpaceId::chip);
  record = {tag, chip.mapped.size(), reinterpret_cast<std::uintptr_t>(chip.mapped.base()), kChipKind,
            kChipIndex};
  return true;
}

bool tVirtualPciBoard::getProperty(u32 id, u32& value) {
  std::lock_guard guard(lock_);
  const auto found = properties_.find(id);
  // The result separates an unknown property from one that holds 0; value stays untouched for an
  // unknown one.
  if (found == properties_.end()) return false;
  value = found->second;
  return true;
}

void tVirtualPciBoard::setProperty(u32 id, u32 value) {
  std::lock_guard guard(lock_);
  properties_[id] = value;
}

void tVirtualPciBoard::attachInterruptLine(nIRQSV100::tInterruptLine* line) { line_.store(line); }

// The line serves a raised level again for as long as a handler claims it, and finds a low one by
// itself; only a change that leaves the level raised needs to wake it.
void tVirtualPciBoard::notifyLine() {
  // Call this without lock_ held: isInterruptRaised() takes it, and the mutex is not recursive.
  // The pointer is loaded once so that the null check and the call use the same line.
  nIRQSV100::tInterruptLine* line = line_.load();
  if (line != nullptr && isInterruptRaised()) line->levelChanged();
}

bool tVirtualPciBoard::decodes(tSpaceId space, tDirection direction, u32 offset, u32 width) const {
  switch (space) {
    case tSpaceId::controller:
      return isControllerRegister(offset, width, direction);
    case tSpaceId::chip:
      return width == 32 && offset % 4 == 0 && isChipRegister(offset, direction);
    default:
      // The width is checked first, so that a width below 8 never reaches the division and
      // remainder by zero.
      return (width == 8 || width == 16 || width == 32) && offset % (width / 8) == 0;
  }
}

u32 tVirtualPciBoard::access(tSpaceId space, tDirection direction, u32 offset, u32 width, u32 value) {
  u32 answer = 0;
  {
    std::lock_guard guard(lock_);
    // A fault is only recorded. The access still goes on, so a read gets an answer and a write is
    // stored and passed to the models.
    if (!decodes(space, direction, offset, width))
      faults_.push_back({space, direction, u8(width), offset, value});
    if (direction == tDirection::read) {
      answer = readLocked(space, offset, width) & mask(width);
      log_.push_back({space, direction, u8(width), offset, answer});
      // A read ends here, without waking waitForWrite or notifying the interrupt line.
      return answer;
    }
    value &= mask(width);
    // Asked before the models see the write, so that each judges it by the state it was in when
    // the write came.
    if (refusesLocked(space, offset, width, value))
      faults_.push_back({space, direction, u8(width), offset, value});
    ++writes_;
    log_.push_back({space, direction, u8(width), offset, value});
    written_[key(space, offset, width)] = value;
    for (iRegisterModel* model : models_) model->writeRegister(space, offset, width, value);
    if (space == tSpaceId::controller) writeControllerLocked(offset, width, value);
  }
  // Both calls come after the block has released lock_; notifyLine() would otherwise lock it a
  // second time.
  writeSeen_.notify_all();
  notifyLine();
  return answer;
}

bool tVirtualPciBoard::refusesLocked(tSpaceId space, u32 offset, u32 width, u32 value) const {
  // An access that hits no register was already recorded by the decoding check, so takesWrite is
  // asked only about real registers.
  if (space == tSpaceId::controller && isControllerRegister(offset, width, tDirection::write) &&
      !takesWrite(offset, width, value)) {
    return true;
  }
  for (iRegisterModel* model : models_) {
    if (model->refusesWrite(space, offset, width, value)) return true;
  }
  return false;
}

u32 tVirtualPciBoard::readLocked(tSpaceId space, u32 offset, u32 width) {
  const tKey where = key(space, offset, width);
  // Injected values go before everything else, models included. A read answered from the queue
  // therefore has no side effect in a model, such as a counted status read. Once the queue is
  // empty the register reads normally.
  if (auto injected = injected_.find(where); injected != injected_.end() && !injected->second.empty()) {
    const u32 value = injected->second.front();
    injected->second.pop_front();
    return value;
  }
  u32 value = 0;
  for (iRegisterModel* model : models_) {
    // The first model that claims the register decides the whole value; the set value, the shared
    // status bits and the cause bits are then left out.
    if (model->readRegister(space, offset, width, value)) return value;
  }
  if (auto fixed = readValues_.find(where); fixed != readValues_.end()) value = fixed->second;
  for (iRegisterModel* model : models_) value |= model->statusBits(space, offset, width);
  if (space != tSpaceId::controller) return value;
  if (width == 32 && offset == kChangeStatus1) return value | changeStatus_[0];
  if (width == 32 && offset == kChangeStatus2) return value | changeStatus_[1];
  // Cause a6 thus shows in two registers, here in bit 15 and in bit 6 of 0x104. Acknowledging it
  // clears both.
  if (width == 16 && offset == kAIStatus2 && (standing_ & (u64(1) << static_cast<u32>(tCause::a6))) != 0)
    return value | kAIStatus2EndBit;
  bool summary[3] = {false, false, false};
  for (u32 row = 0; row < kCauseCount; ++row) {
    if ((standing_ & (u64(1) << row)) == 0) continue;
    const tCauseRow& cause = kCauses[row];
    if (cause.statusOffset == offset && cause.statusWidth == width) value |= 1u << cause.statusBit;
    // A standing cause shows its own status bit even when disabled, but counts for the summary
    // only when enabled. The group gate plays no part in the summary; it matters only for the
    // line, in raisedLocked.
    if (isEnabledLocked(row)) summary[cause.group] = true;
  }
  if (width == 16 && ((offset == kAStatus && summary[kGroupA]) || (offset == kBStatus && summary[kGroupB]))) {
    value |= kSummaryBit;
  }
  if (width == 8 && offset == kCommandGroup && summary[kGroupCommand]) value |= 1;
  return value;
}

void tVirtualPciBoard::writeControllerLocked(u32 offset, u32 width, u32 value) {
  for (u32 row = 0; row < kCauseCount; ++row) {
    const tCauseRow& cause = kCauses[row];
    // One write can clear several causes: 0x2000 written to 0x104 clears both a10 and a11, whose
    // rows share that bit.
    if (cause.ackOffset == offset && cause.ackWidth == width && (cause.ackBits & value) != 0) {
      standing_ &= ~(u64(1) << row);
    }
    if (cause.enable == tEnable::strobe && offset == kCommand && width == 32) {
      // Enable is applied before disable, so a write that carries both strobes of a cause leaves
      // it disabled.
      if ((value & cause.enableBits) != 0) strobeEnabled_ |= u64(1) << row;
      if ((value & cause.disableBits) != 0) strobeEnabled_ &= ~(u64(1) << row);
    }
  }
  if (width != 32 && width != 16) return;
  switch (offset) {
    case kChangeEnable:
      changeMask_ = value;
      break;
    case kChangeDisable:
      changeMask_ &= ~value;
      break;
    case kChangeAck1:
      changeStatus_[0] &= ~value;
      break;
    case kChangeAck2:
      changeStatus_[1] &= ~value;
      break;
    case kBrackets:
      for (u32 engine = 0; engine < 2; ++engine) {
        // Opening is counted before closing, so a write with both bits of an engine leaves its
        // depth as it was. A close at depth 0 is ignored, which keeps the unsigned count from
        // wrapping.
        if ((value & kBracketOpen[engine]) != 0) ++brackets_[engine];
        if ((value & kBracketClose[engine]) != 0 && brackets_[engine] > 0) --brackets_[engine];
      }
      break;
    default:
      break;
  }
}

bool tVirtualPciBoard::isEnabledLocked(u32 row) const {
  const tCauseRow& cause = kCauses[row];
  if (cause.enable == tEnable::strobe) return (strobeEnabled_ & (u64(1) << row)) != 0;
  const auto found = written_.find(key(tSpaceId::controller, cause.enableOffset, cause.enableWidth));
  // A register never written enables nothing. All enable bits must be set: for a counter 0x0005
  // enables, 0x0004 alone does not. The lookup includes the width, so only a write of the row's
  // enable width counts.
  return found != written_.end() && (found->second & cause.enableBits) == cause.enableBits;
}

bool tVirtualPciBoard::groupGateLocked(u32 group) const {
  // Groups A and B have their gates in one 16-bit register, as 0x0800 and 0x8000; the command
  // group uses bit 0 of an 8-bit register of its own. A gate never written is closed.
  const u32 bit = group == kGroupA ? 0x0800 : group == kGroupB ? 0x8000 : 0x01;
  const u32 offset = group == kGroupCommand ? kCommandGroup : kGroupEnables;
  const auto found = written_.find(key(tSpaceId::controller, offset, group == kGroupCommand ? 8 : 16));
  return found != written_.end() && (found->second & bit) != 0;
}

bool tVirtualPciBoard::raisedLocked() const {
  for (u32 row = 0; row < kCauseCount; ++row) {
    // A cause from the table must pass three conditions: it stands, its own enable is set and its
    // group's gate is open. Models and change detection below bypass the group gates.
    if ((standing_ & (u64(1) << row)) != 0 && isEnabledLocked(row) && groupGateLocked(kCauses[row].group))
      return true;
  }
  for (iRegisterModel* model : models_) {
    if (model->isRaised()) return true;
  }
  return changeMask_ != 0 && (changeStatus_[0] | changeStatus_[1]) != 0;
}

bool tVirtualPciBoard::isInterruptRaised() {
  std::lock_guard guard(lock_);
  return raisedLocked();
}

std::vector<tAccess> tVirtualPciBoard::accessLog() {
  std::lock_guard guard(lock_);
  return log_;
}

std::vector<tAccess> tVirtualPciBoard::accessLog(tSpaceId space) {
  std::lock_guard guard(lock_);
  std::vector<tAccess> selected;
  for (const tAccess& access : log_) {
    // Leaves out flushes, which would otherwise appear as chip writes of width 0.
    if (access.space == space && access.width != 0) selected.push_back(access);
  }
  return selected;
}

void tVirtualPciBoard::clearLog() {
  std::lock_guard guard(lock_);
  log_.clear();
}

std::vector<tAccess> tVirtualPciBoard::takeLog() {
  std::lock_guard guard(lock_);
  // Copying and emptying happen under one lock, so no access can slip in between as it could with
  // accessLog() followed by clearLog().
  return std::exchange(log_, {});
}

std::vector<tAccess> tVirtualPciBoard::decodeFaults() {
  std::lock_guard guard(lock_);
  return faults_;
}

void tVirtualPciBoard::setReadValue(tSpaceId space, u32 offset, u32 width, u32 value) {
  std::lock_guard guard(lock_);
  readValues_[key(space, offset, width)] = value;
}

void tVirtualPciBoard::injectReads(tSpaceId space, u32 offset, u32 width, std::initializer_list<u32> values) {
  std::lock_guard guard(lock_);
  auto& queue = injected_[key(space, offset, width)];
  // Values are appended, so a second call continues a sequence that has not been used up.
  queue.insert(queue.end(), values.begin(), values.end());
}

u32 tVirtualPciBoard::written(tSpaceId space, u32 offset, u32 width) {
  std::lock_guard guard(lock_);
  const auto found = written_.find(key(space, offset, width));
  return found == written_.end() ? 0 : found->second;
}

void tVirtualPciBoard::raiseCause(tCause cause) {
  {
    std::lock_guard guard(lock_);
    // The cause stands whether or not it is enabled, until its acknowledge or clearCause. If it is
    // enabled later, the access that enables it notifies the line.
    standing_ |= u64(1) << static_cast<u32>(cause);
  }
  notifyLine();
}

void tVirtualPciBoard::clearCause(tCause cause) {
  {
    std::lock_guard guard(lock_);
    standing_ &= ~(u64(1) << static_cast<u32>(cause));
  }
  notifyLine();
}

bool tVirtualPciBoard::isCauseStanding(tCause cause) {
  std::lock_guard guard(lock_);
  return (standing_ & (u64(1) << static_cast<u32>(cause))) != 0;
}

void tVirtualPciBoard::raiseChange(u32 status1, u32 status2) {
  {
    std::lock_guard guard(lock_);
    changeStatus_[0] |= status1;
    changeStatus_[1] |= status2;
  }
  notifyLine();
}

u32 tVirtualPciBoard::bracketDepth(tEngine engine) {
  std::lock_guard guard(lock_);
  return brackets_[static_cast<u32>(engine)];
}

tBoardMembership::tBoardMembership(tVirtualPciBoard& board, iRegisterModel* model, iBoardFunction* function)
    : board_(board), model_(model), function_(function) {
  // Once joined, the part can be called from other threads at once, so everything its callbacks
  // use must already be constructed.
  board_.join(model_, function_);
}

void tBoardMembership::leave() {
  // The pointers are nulled as they are handed over, so the destructor's call after an early
  // leave() finds nothing to remove.
  board_.leave(std::exchange(model_, nullptr), std::exchange(function_, nullptr));
}

// Both locks are needed because stepLock_ guards functions_ and lock_ guards models_. A function
// must not join or leave from its own advance(), which runs with stepLock_ already held by the
// same thread.
void tVirtualPciBoard::join(iRegisterModel* model, iBoardFunction* function) {
  std::lock_guard steps(stepLock_);
  std::lock_guard guard(lock_);
  if (function != nullptr) functions_.push_back(function);
  if (model != nullptr) models_.push_back(model);
}

void tVirtualPciBoard::leave(iRegisterModel* model, iBoardFunction* function) {
  if (model == nullptr && function == nullptr) return;
  {
    std::lock_guard steps(stepLock_);
    std::lock_guard guard(lock_);
    std::erase(functions_, function);
    std::erase(models_, model);
  }
  // The line may have been raised by the part that left.
  notifyLine();
}

void tVirtualPciBoard::step(u32 ticks) {
  std::lock_guard steps(stepLock_);
  for (u32 i = 0; i < ticks; ++i) {
    u64 tick = 0;
    {
      // lock_ is released before the functions run, since they may access the board. The stall is
      // checked again at each tick, so stall(true) ends a long step early, and the ticks left over
      // are dropped.
      std::lock_guard guard(lock_);
      if (stalled_) return;
      tick = ++tick_;
    }
    for (iBoardFunction* function : functions_) function->advance(*this, tick);
  }
}

bool tVirtualPciBoard::stepAtOnce(u32 ticks) {
  std::lock_guard steps(stepLock_);
  u64 first = 0;
  {
    std::lock_guard guard(lock_);
    if (stalled_ || ticks == 0) return false;
    // The clock jumps ahead before the functions run: from tick 10, a call with 5 gives them first
    // = 11 while now() already answers 15.
    first = tick_ + 1;
    tick_ += ticks;
  }
  bool moved = false;
  // The call stands left of the || so that every function advances; the other way round, the first
  // one that moved samples would keep the rest from running.
  for (iBoardFunction* function : functions_) moved = function->advanceMany(*this, first, ticks) || moved;
  return moved;
}

u64 tVirtualPciBoard::writes() {
  std::lock_guard guard(lock_);
  return writes_;
}

void tVirtualPciBoard::waitForWrite(u64 seen, std::chrono::microseconds timeout) {
  // A write that came between the caller's writes() and this call already makes the counts differ,
  // so the wait returns at once instead of missing it.
  std::unique_lock guard(lock_);
  // Ends: a write, or the time-out.
  writeSeen_.wait_for(guard, timeout, [&] { return writes_ != seen; });
}

void tVirtualPciBoard::stall(bool stalled) {
  std::lock_guard guard(lock_);
  stalled_ = stalled;
}

u64 tVirtualPciBoard::now() {
  std::lock_guard guard(lock_);
  return tick_;
}

}  // namespace nACQSIM
