/*
 * Models the analog output as register state plus a per-tick step. Register writes and DMA pushes
 * fill the FIFO and set up counters and options under `lock_`; the board's clock then calls
 * `advance`, which serves a pending software update and at most one clocked update. `updateLocked`
 * moves the scan and `countLocked` decides whether the generation is over. Interrupt causes are
 * gathered under the lock and raised after it is released. A generation needs its counts written,
 * then strobed, then a start, and a halt before the next start.
 */
#include "simulator/pci/tVirtualAnalogOutput.h"

#include <utility>

namespace nACQSIM {

namespace {
constexpr u32 kNotScanned = 15;
constexpr u32 kUpdateBit = 1u << 0, kLoadBit = 1u << 7, kBufferLoadBit = 1u << 5, kHaltBit = 1u << 13;
constexpr u32 kStartBit = 1u << 0;
constexpr u32 kLatchUpdatesBit = 1u << 12, kLatchBuffersBit = 1u << 10;
constexpr u32 kFromFIFOBit = 1u << 10;
constexpr u32 kUpdateSourceShift = 6, kUpdateSourceMask = 0x1F, kIntervalTimer = 28;
constexpr u32 kScanLengthShift = 6, kScanLengthMask = 0xF;

// With no channel placed, `updateLocked` answers `none` until a position register is written, so a
// clock started too early counts nothing.
std::array<u32, 16> notScanned() {
  std::array<u32, 16> positions{};
  positions.fill(kNotScanned);
  return positions;
}

}  // namespace

// `membership_` is declared last in the class, so the board is joined only once the FIFO, the lock
// and the counters exist.
tVirtualAnalogOutput::tVirtualAnalogOutput(tVirtualPciBoard& board, u32 capacity, tVirtualDmaEngine* dma)
    : capacity_(capacity), dma_(dma), positions_(notScanned()), membership_(board, this, this) {}

tVirtualAnalogOutput::~tVirtualAnalogOutput() {
  // No write can select a channel once the board is left; then the FIFO's port goes.
  membership_.leave();
  if (dmaChannel_ >= 0) dma_->connectSink(u32(dmaChannel_), nullptr);
}

std::vector<i32> tVirtualAnalogOutput::outputs(u32 dac) {
  std::lock_guard guard(lock_);
  return dac < kDACs ? outputs_[dac] : std::vector<i32>{};
}

u64 tVirtualAnalogOutput::updates() {
  std::lock_guard guard(lock_);
  return updates_;
}

u64 tVirtualAnalogOutput::generated() {
  std::lock_guard guard(lock_);
  return generated_;
}

void tVirtualAnalogOutput::holdAt(u64 updates) {
  std::lock_guard guard(lock_);
  holdAt_ = updates;
}

bool tVirtualAnalogOutput::isRunning() {
  std::lock_guard guard(lock_);
  return running_;
}

bool tVirtualAnalogOutput::isHalted() {
  std::lock_guard guard(lock_);
  return halted_;
}

u32 tVirtualAnalogOutput::fifoCount() {
  std::lock_guard guard(lock_);
  return u32(fifo_.size());
}

void tVirtualAnalogOutput::setPatience(u64 ticks) {
  std::lock_guard guard(lock_);
  patience_ = ticks;
}

bool tVirtualAnalogOutput::readRegister(tSpaceId space, u32 offset, u32 width, u32& value) {
  if (space != tSpaceId::controller || width != 32 || (offset != kUpdateCounter && offset != kBufferCounter))
    return false;
  std::lock_guard guard(lock_);
  value = offset == kUpdateCounter ? updateLatch_ : bufferLatch_;
  return true;
}

void tVirtualAnalogOutput::writeRegister(tSpaceId space, u32 offset, u32 width, u32 value) {
  if (space != tSpaceId::controller) return;
  // The high nibble is the select code: 0x30 gives code 3. A negative channel means not connected,
  // and writing the current choice again leaves the connection alone.
  if (width == 8 && offset == kDMASelect && dma_ != nullptr) {
    // Moving the FIFO's port from one channel to another; the engine's lock is not taken under ours.
    const i32 select = channelOfSelectCode((value >> 4) & 0xF);
    if (select != dmaChannel_) {
      if (dmaChannel_ >= 0) dma_->connectSink(u32(dmaChannel_), nullptr);
      dmaChannel_ = select;
      if (select >= 0) dma_->connectSink(u32(select), this);
    }
  }
  std::lock_guard guard(lock_);
  // The value is recorded here, as it is written, which is why an update that does not use the
  // FIFO appends nothing. Offset 0xC8 is DAC 2.
  if (width == 32 && offset >= kFirstDACValue && offset < kFirstDACValue + 4 * kDACs &&
      (offset - kFirstDACValue) % 4 == 0) {
    outputs_[(offset - kFirstDACValue) / 4].push_back(i32(value));
  }
  if (width == 8 && offset >= kFirstPosition && offset < kFirstPosition + 4 * 16 &&
      (offset - kFirstPosition) % 4 == 0) {
    positions_[(offset - kFirstPosition) / 4] = value & 0xF;
  }
  // A sample written to a full FIFO is dropped; the samples already queued stay as they are.
  if (width == 32 && offset == kFIFOData && fifo_.size() < capacity_) fifo_.push_back(i32(value));
  if (width == 16 && offset == kFIFOReset && (value & 1) != 0) fifo_.clear();
  if (width == 16 && offset == kHold) held_ = (value & (1u << 12)) != 0;
  // For example 0x00C0 gives 3, plus one: a scan of 4 samples.
  if (width == 16 && offset == kTimebase) scanLength_ = ((value >> kScanLengthShift) & kScanLengthMask) + 1;
  if (width == 16 && offset == kArmOptions) armOptions_ = value;
  if (width == 16 && offset == kMode) {
    repeating_ = (value & (1u << 1)) != 0;
    updateSource_ = (value >> kUpdateSourceShift) & kUpdateSourceMask;
  }
  if (width == 16 && offset == kEnablesB) enablesB_ = value;
  if (width == 16 && offset == kGroupEnables) groupEnables_ = value;
  // The first buffer's count waits for the load strobe, while the later buffers' count applies at
  // once. Writing 2, strobing, then writing 1 gives a first buffer of 3 updates and later ones of
  // 2. Writing 0xFFFFFFFF wraps to 0, which the "less one" at the start turns back into
  // 0xFFFFFFFF.
  if (width == 32 && offset == kUpdateCountLoad) {
    loadedUpdates_ = value + 1;
    laterUpdates_ = value + 1;
  }
  if (width == 32 && offset == kBufferCountLoad) loadedBuffers_ = value + 1;
  if (width == 16 && offset == kCommand) {
    if ((value & kLoadBit) != 0) firstUpdates_ = loadedUpdates_;
    if ((value & kBufferLoadBit) != 0) buffers_ = loadedBuffers_;
    if ((value & kUpdateBit) != 0) softwareUpdate_ = true;
    if ((value & kHaltBit) != 0) {
      running_ = false;
      halted_ = true;
    }
  }
  // A generation that ended by itself has `running_` false but `halted_` still false, so it too
  // needs a halt first. The arm options are copied here; changing them later does not affect the
  // running generation.
  if (width == 16 && offset == kCommand2 && (value & kStartBit) != 0 && halted_) {
    running_ = true;
    halted_ = false;
    fromFIFO_ = (armOptions_ & kFromFIFOBit) != 0;
    waited_ = 0;
    generated_ = 0;
    updateCounter_ = firstUpdates_ - 1;
    bufferCounter_ = buffers_ - 1;
  }
  // This comes after the start, so a write of 0x1001 that starts the clock latches the freshly
  // loaded update count.
  if (width == 16 && offset == kCommand2) {
    // A latch takes the counter's value as its bit is set; the value stays until the next.
    const u32 rising = value & ~latchBits_;
    if ((rising & kLatchUpdatesBit) != 0) updateLatch_ = updateCounter_;
    if ((rising & kLatchBuffersBit) != 0) bufferLatch_ = bufferCounter_;
    latchBits_ = value & (kLatchUpdatesBit | kLatchBuffersBit);
  }
}

bool tVirtualAnalogOutput::refusesWrite(tSpaceId space, u32 offset, u32 width, u32 value) {
  if (space != tSpaceId::controller || width != 16 || offset != kCommand2 || (value & kStartBit) == 0)
    return false;
  std::lock_guard guard(lock_);
  return !halted_;
}

u32 tVirtualAnalogOutput::push(const u32* elements, u32 count) {
  std::lock_guard guard(lock_);
  u32 taken = 0;
  // An element is taken whole or not at all, so one free place is not enough. 0x0001FFFF queues
  // -1, then 1.
  for (; taken < count && fifo_.size() + 2 <= capacity_; ++taken) {
    fifo_.push_back(i16(elements[taken] & 0xFFFF));
    fifo_.push_back(i16(elements[taken] >> 16));
  }
  return taken;
}

u32 tVirtualAnalogOutput::flagsLocked() const {
  u32 flags = fifo_.empty() ? kEmptyBit : 0;
  // Doubling the size avoids rounding and makes this the exact opposite of `requestsLocked`: with
  // a capacity of 5, 2 samples still ask for data and 3 do not.
  if (fifo_.size() * 2 >= capacity_) flags |= kHalfFullBit;
  if (fifo_.size() >= capacity_) flags |= kFullBit;
  return flags;
}

u32 tVirtualAnalogOutput::statusBits(tSpaceId space, u32 offset, u32 width) {
  if (space != tSpaceId::controller || offset != kStatus || width != 16) return 0;
  std::lock_guard guard(lock_);
  u32 bits = flagsLocked();
  if (requestsLocked()) bits |= kDataRequestBit | (requestEnabledLocked() ? kSummaryBit : 0);
  return bits;
}

bool tVirtualAnalogOutput::isRaised() {
  std::lock_guard guard(lock_);
  return requestsLocked() && requestEnabledLocked();
}

bool tVirtualAnalogOutput::scansLocked() const {
  // All 16 positions count, though only the first `kDACs` have recorded outputs. A scan of higher
  // channels alone still makes updates.
  for (const u32 place : positions_) {
    if (place != kNotScanned) return true;
  }
  return false;
}

tVirtualAnalogOutput::tUpdate tVirtualAnalogOutput::updateLocked(bool fromFIFO) {
  if (!scansLocked()) return tUpdate::none;
  if (!fromFIFO) {
    // The DACs already show what their value registers hold.
    ++updates_;
    updated_ = true;
    return tUpdate::done;
  }
  if (fifo_.size() < scanLength_) {
    // A producer that still asks for data is served first; one that stopped asking left it short.
    if (requestEnabledLocked()) return tUpdate::waiting;
    // Only ticks with the request disabled use up patience. With a patience of 2, two short ticks
    // wait and the third reports empty; a complete scan resets the count.
    return ++waited_ > patience_ ? tUpdate::empty : tUpdate::waiting;
  }
  waited_ = 0;
  // Each sample leaves the FIFO whether or not a channel has its place, and channels that share a
  // place all receive it.
  for (u32 place = 0; place < scanLength_; ++place) {
    for (u32 channel = 0; channel < kDACs; ++channel) {
      if (positions_[channel] == place) outputs_[channel].push_back(fifo_.front());
    }
    fifo_.pop_front();
  }
  ++updates_;
  updated_ = true;
  return tUpdate::done;
}

// Example with 2 buffers, first count 3 and later count 2: the counters start at 2 and 1. Updates
// one and two bring the first to 0, the third loads 1 and takes the buffer counter to 0, the
// fourth counts to 0, and the fifth answers true: 3 + 2 updates.
bool tVirtualAnalogOutput::countLocked() {
  ++generated_;
  if (updateCounter_ != 0) {
    --updateCounter_;
    return false;
  }
  if (bufferCounter_ != 0) {
    --bufferCounter_;
    updateCounter_ = laterUpdates_ - 1;
    return false;
  }
  if (repeating_) {
    updateCounter_ = firstUpdates_ - 1;
    bufferCounter_ = buffers_ - 1;
    return false;
  }
  updateCounter_ = ~u32(0);
  return true;
}

bool tVirtualAnalogOutput::isIdle() {
  std::lock_guard guard(lock_);
  return !running_ && !softwareUpdate_;
}

// The causes are raised outside the lock because `isRaised` and `statusBits` take it too; a board
// that asked them from within these calls would deadlock.
void tVirtualAnalogOutput::advance(tVirtualPciBoard& board, u64) {
  bool end = false, empty = false, update = false;
  {
    std::lock_guard guard(lock_);
    // This update is not passed to `countLocked`, so it adds to `updates_` but leaves the
    // generation's counters alone.
    if (softwareUpdate_) {
      softwareUpdate_ = false;
      updateLocked(true);
    }
    if (running_ && !held_ && updateSource_ == kIntervalTimer && generated_ < holdAt_) {
      const tUpdate outcome = updateLocked(fromFIFO_);
      if (outcome == tUpdate::done && countLocked()) {
        running_ = false;
        end = true;
      }
      if (outcome == tUpdate::empty) {
        running_ = false;
        empty = true;
      }
    }
    // Two updates in one tick raise the update cause once.
    update = std::exchange(updated_, false);
  }
  if (update) board.raiseCause(tCause::b5);
  if (end) board.raiseCause(tCause::b7);
  if (empty) board.raiseCause(tCause::b9);
  // The FIFO drained: the data request may stand now.
  board.levelChanged();
}

}  // namespace nACQSIM
