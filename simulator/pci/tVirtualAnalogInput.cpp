/*
 * Register writes set up state under one lock, and the board's clock then turns that state into
 * scans pushed into a ring of samples. A tick first looks at the trigger line, then converts, and
 * after letting go of the lock raises the causes and pumps the DMA engine, which drains the ring
 * through pull. Callbacks such as pull, isRaised and statusBits take that same non-recursive lock,
 * so calls out to the board and the DMA engine are made without it. Methods whose names end in
 * Locked expect the caller to hold it.
 */
#include "simulator/pci/tVirtualAnalogInput.h"

#include <algorithm>
#include <utility>

#include "simulator/pci/tVirtualDigitalLines.h"

namespace nACQSIM {

// Copies in two pieces when the samples wrap round the end of the ring. With capacity 8, head 6
// and 5 samples held, a request for 4 copies slots 6-7, then 0-1, and leaves the head at 2 with 1
// sample.
u32 tVirtualAnalogInput::tSampleFIFO::take(u32* to, u32 count) {
  const auto capacity = u32(samples_.size());
  const u32 given = std::min(count, count_);
  const u32 first = std::min(given, capacity - head_);
  std::copy_n(samples_.begin() + head_, first, to);
  std::copy_n(samples_.begin(), given - first, to + first);
  head_ += given;
  if (head_ >= capacity) head_ -= capacity;
  count_ -= given;
  return given;
}

tVirtualAnalogInput::tVirtualAnalogInput(tVirtualPciBoard& board, tVirtualDmaEngine& dma, u32 capacity)
    : dma_(dma), capacity_(capacity), fifo_(capacity), membership_(board, this, this) {}

tVirtualAnalogInput::~tVirtualAnalogInput() {
  // No write can select a channel once the board is left; then the FIFO's port goes.
  membership_.leave();
  if (dmaChannel_ >= 0) dma_.connectSource(u32(dmaChannel_), nullptr);
}

bool tVirtualAnalogInput::readRegister(tSpaceId space, u32 offset, u32 width, u32& value) {
  if (space != tSpaceId::controller || offset != kFIFOData || width != 32) return false;
  std::lock_guard guard(lock_);
  // An empty FIFO still answers the read, with 0, and the flags are what tell this from a sample
  // of value 0.
  value = 0;
  fifo_.take(&value, 1);
  return true;
}

void tVirtualAnalogInput::writeRegister(tSpaceId space, u32 offset, u32 width, u32 value) {
  if (space != tSpaceId::controller) return;
  // -2 stands for no channel selection in this write; another negative value disconnects the port
  // without giving it a new channel.
  i32 select = -2;
  {
    std::lock_guard guard(lock_);
    if (offset == kFIFOClear && width == 16 && (value & 1) != 0) fifo_.clear();
    if (offset == kScanListClear && width == 16 && (value & 1) != 0) scanList_.clear();
    if (offset == kScanListEntry && width == 16) scanList_.push_back(u16(value));
    if (offset == kDataCondition && width == 16) dataCondition_ = (value >> 6) & 3;
    if (offset == kEnablesA && width == 16) enablesA_ = value;
    if (offset == kGroupEnables && width == 16) groupEnables_ = value;
    // The scan count is a load register: the load pulse takes it, and each arm counts from it again.
    if (offset == kScanCount && width == 32) loadRegister_ = u64(value) + 1;
    // The order of these steps decides what a write with several bits does: a load pulse comes
    // before the arm that copies its count, an on-demand pulse sees an arm of the same write, and
    // a halt comes last and wins over them all.
    if (offset == kTimingCommand && width == 16) {
      if ((value & kLoadPulseBit) != 0) {
        counted_ = true;
        scanCount_ = scansLeft_ = loadRegister_;
      }
      if ((value & kArmBits) == kArmBits) {
        armed_ = true;
        // Each arm decides this afresh: 0x1540 arms the timer with the engine, while a later
        // 0x0440 leaves the timer unarmed.
        timerArmed_ = (value & kArmTimerBits) == kArmTimerBits;
        scan_ = 0;
        scansLeft_ = scanCount_;
      }
      if ((value & kOnDemandBit) != 0 && armed_) onDemand_ = true;
      if ((value & kHaltBit) != 0) armed_ = running_ = onDemand_ = waitingForTrigger_ = timerArmed_ = false;
    }
    if (offset == kTriggerConfig && width == 16) {
      // For example, 0x0828 selects source 1, the routed line, together with the sample timer and
      // the falling edge.
      startSource_ = (value >> 11) & 0x1F;
      timerSelected_ = (value & kSampleTimerBit) != 0;
      startOnFallingEdge_ = (value & kFallingEdgeBit) != 0;
    }
    if (offset == kSampleClock && width == 16) sampleClockSource_ = value & 0x1F;
    if (offset == kConverterReset && width == 8) {
      const bool held = (value & 1) == 0;
      if (held) converterReady_ = false;
      // Setting the bit counts only after a write that cleared it, so a first write of 1 does not
      // make the converter ready.
      if (!held && converterHeld_) converterReady_ = true;
      converterHeld_ = held;
    }
    if (offset == kTriggerLine && width == 16) triggerLine_ = (value >> 4) & 0xF;
    if (offset == kTimingStart && width == 16 && (value == 1 || value == 4) && armed_) {
      if (startSource_ == kRoutedTriggerSource) {
        waitingForTrigger_ = true;
        // Forgetting the level makes the next look a mere baseline, so a line already at its
        // active level does not start the engine.
        lastTriggerLevel_ = -1;
      } else {
        running_ = true;
      }
    }
    if (offset == kDMASelect && width == 8) {
      select = channelOfSelectCode(value & 0xF);
    }
  }
  if (select == -2) return;
  // Moving the FIFO's port from one channel to another.
  if (dmaChannel_ >= 0) dma_.connectSource(u32(dmaChannel_), nullptr);
  dmaChannel_ = select;
  if (select >= 0) dma_.connectSource(u32(select), this);
}

u32 tVirtualAnalogInput::flagsLocked() const {
  u32 flags = fifo_.empty() ? kEmptyBit : 0;
  // Doubling the size avoids rounding: a capacity of 5 is half full from 3 samples. A full FIFO
  // shows both the half-full and the full bit.
  if (fifo_.size() * 2 >= capacity_) flags |= kHalfFullBit;
  if (fifo_.size() >= capacity_) flags |= kFullBit;
  return flags;
}

bool tVirtualAnalogInput::requestsLocked() const {
  switch (dataCondition_) {
    case 1:
      return fifo_.size() * 2 >= capacity_;
    case 2:
      return fifo_.size() >= capacity_;
    default:
      return !fifo_.empty();
  }
}

u32 tVirtualAnalogInput::statusBits(tSpaceId space, u32 offset, u32 width) {
  if (space != tSpaceId::controller || offset != kStatus || width != 16) return 0;
  std::lock_guard guard(lock_);
  return flagsLocked() | (requestsLocked() && requestEnabledLocked() ? kSummaryBit : 0);
}

bool tVirtualAnalogInput::isRaised() {
  std::lock_guard guard(lock_);
  return requestsLocked() && requestEnabledLocked() && groupGatedLocked();
}

tVirtualAnalogInput::tScanOutcome tVirtualAnalogInput::convertLocked(u32 most, u32& scans) {
  scans = 0;
  const bool clocked = running_ && clockedLocked();
  // A hold stops on-demand scans too, and their request stays pending until the scan can go.
  if (!(clocked || onDemand_) || scanList_.empty() || scan_ >= holdAt_) return tScanOutcome::none;
  // The engine stops but stays armed, so a new start is enough to go on. An injected error is used
  // up here, whereas a missing reset pulse reports again at the next scan asked for.
  if (adcError_ || (converterNeedsReset_ && !converterReady_)) {
    adcError_ = false;
    running_ = onDemand_ = false;
    return tScanOutcome::adcError;
  }
  const bool lost = std::exchange(overflowNext_, false);
  const u64 width = scanList_.size();
  const u64 room = capacity_ - fifo_.size();
  const bool fits = !lost && width <= room;
  // In overrun mode a scan that does not fit goes on: with room for 3 of 4 samples, the first 3
  // are kept and push drops the last. An injected overflow pushes none of them.
  if (!fits && !overrun_ && !lost) return tScanOutcome::none;
  // Every scan that fits converts alike, so the running engine takes them in one pass up to a hold or
  // the end of its count; a scan asked for on demand, or one that overflows, goes alone.
  u64 count = 1;
  if (fits && clocked) {
    // With scans of 4 samples, room for 10, 5 ticks left and 3 scans left to count, this takes 2
    // scans.
    count = std::min<u64>({most, room / width, holdAt_ - scan_, counted_ ? scansLeft_ : ~u64(0)});
    count = std::max<u64>(count, 1);
  }
  for (u64 scan = scan_; scan < scan_ + count && !lost; ++scan) {
    for (const u16 entry : scanList_) fifo_.push(sampleValue(entry & 0x3F, scan));
  }
  scan_ += count;
  onDemand_ = false;
  // The count goes down only in a counted run, as the test before it short-circuits; a scan that
  // overflowed counts as well.
  if (counted_ && (scansLeft_ -= count) == 0) {
    running_ = armed_ = false;
    ended_ = true;
  }
  scans = u32(count);
  return fits ? tScanOutcome::sampleClock : tScanOutcome::overflow;
}

void tVirtualAnalogInput::watchLines(tVirtualDigitalLines* lines) {
  // Waits for a look in progress, so once this returns the former lines are no longer being read.
  std::lock_guard guard(linesLock_);
  lines_ = lines;
}

void tVirtualAnalogInput::watchTrigger() {
  // Held throughout so that the lines cannot be disconnected while their levels are read; lock_ is
  // dropped for that read, which is why the waiting state is checked again afterwards.
  std::lock_guard watching(linesLock_);
  u32 line = 0;
  {
    std::lock_guard guard(lock_);
    if (!waitingForTrigger_ || lines_ == nullptr) return;
    line = triggerLine_;
  }
  const int level = int((lines_->pfiLevels() >> line) & 1);
  std::lock_guard guard(lock_);
  if (!waitingForTrigger_) return;
  const int before = startOnFallingEdge_ ? 1 : 0;
  // An edge needs two looks. For a rising edge, levels 1, 0, 1 start the engine at the third look.
  if (lastTriggerLevel_ == before && level != before) {
    waitingForTrigger_ = false;
    running_ = armed_;
  }
  lastTriggerLevel_ = level;
}

u32 tVirtualAnalogInput::convertScans(tVirtualPciBoard& board, u32 most) {
  u32 converted = 0;
  bool overflow = false, adcError = false, ended = false;
  {
    std::lock_guard guard(lock_);
    while (converted < most) {
      u32 scans = 0;
      const tScanOutcome cause = convertLocked(most - converted, scans);
      if (cause == tScanOutcome::none) break;
      if (cause == tScanOutcome::adcError) {
        adcError = true;
        break;
      }
      converted += scans;
      overflow = overflow || cause == tScanOutcome::overflow;
    }
    // Taken and cleared under the same lock, so the end of a run is reported once.
    ended = std::exchange(ended_, false);
  }
  if (converted != 0) {
    board.raiseCause(tCause::a5);
    board.raiseCause(tCause::a4);
  }
  if (ended) board.raiseCause(tCause::a6);
  if (overflow) board.raiseCause(tCause::a10);
  if (adcError) board.raiseCause(tCause::a11);
  dma_.pump();
  // The data request may have risen; the reads that take it down need no word, the line asks again.
  if (converted != 0 || adcError) board.levelChanged();
  return converted;
}

void tVirtualAnalogInput::advance(tVirtualPciBoard& board, u64) {
  watchTrigger();
  convertScans(board, 1);
}

// The trigger line is looked at once for the whole batch. Answers whether at least one scan was
// converted.
bool tVirtualAnalogInput::advanceMany(tVirtualPciBoard& board, u64, u32 ticks) {
  watchTrigger();
  u32 left = ticks;
  // The FIFO takes what fits; once the DMA channel has drained it, the scans that waited go on. Room
  // that reads of the FIFO's register make meanwhile waits for the next round, as a round converts
  // only what the FIFO and the DMA engine can take.
  while (left != 0) {
    // With a FIFO of 8, scans of 4 and a channel that drains it fully, 5 ticks go in rounds of 2,
    // 2 and 1 scans.
    const u64 drained = pulledByDMA();
    const u32 converted = convertScans(board, left);
    if (converted == 0) break;
    left -= converted;
    if (pulledByDMA() == drained) break;
  }
  return left != ticks;
}

u32 tVirtualAnalogInput::pull(u32* elements, u32 count) {
  std::lock_guard guard(lock_);
  const u32 given = fifo_.take(elements, count);
  // Counts DMA transfers alone, so reads of the data register do not make advanceMany take another
  // round.
  pulled_ += given;
  return given;
}

u64 tVirtualAnalogInput::pulledByDMA() {
  std::lock_guard guard(lock_);
  return pulled_;
}

std::vector<u16> tVirtualAnalogInput::scanList() {
  std::lock_guard guard(lock_);
  return scanList_;
}

bool tVirtualAnalogInput::isArmed() {
  std::lock_guard guard(lock_);
  return armed_;
}

bool tVirtualAnalogInput::isRunning() {
  std::lock_guard guard(lock_);
  return running_;
}

bool tVirtualAnalogInput::isWaitingForTrigger() {
  std::lock_guard guard(lock_);
  return waitingForTrigger_;
}

bool tVirtualAnalogInput::hasSampleClock() {
  std::lock_guard guard(lock_);
  return clockedLocked();
}

u64 tVirtualAnalogInput::scansConverted() {
  std::lock_guard guard(lock_);
  // Starts from 0 at each arm, survives a halt and includes scans lost to overflow.
  return scan_;
}

u32 tVirtualAnalogInput::fifoCount() {
  std::lock_guard guard(lock_);
  return u32(fifo_.size());
}

void tVirtualAnalogInput::setOverrun(bool overrun) {
  std::lock_guard guard(lock_);
  overrun_ = overrun;
}

void tVirtualAnalogInput::setConverterReset(bool needed) {
  std::lock_guard guard(lock_);
  // A reset pulse seen earlier still counts, since the ready state is left as it is.
  converterNeedsReset_ = needed;
}

void tVirtualAnalogInput::injectADCError() {
  std::lock_guard guard(lock_);
  adcError_ = true;
}

void tVirtualAnalogInput::injectOverflow() {
  std::lock_guard guard(lock_);
  overflowNext_ = true;
}

void tVirtualAnalogInput::holdAt(u64 scans) {
  std::lock_guard guard(lock_);
  // Compared with the count that each arm restarts, and kept across arms: a hold at 10 after 8
  // scans lets 2 more through.
  holdAt_ = scans;
}

}  // namespace nACQSIM
