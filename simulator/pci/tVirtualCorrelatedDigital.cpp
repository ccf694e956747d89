/*
 * Models two FIFOs on port 0 that share one sample clock. Register access and the DMA engine's
 * `push` and `pull` fill and drain them under `lock_`, and `advance` moves at most one word each
 * way per tick, or none if either side has to wait. It then raises the causes and pumps the DMA
 * engine with the lock released. Conditions are kept twice: `latched_` feeds the status register
 * until acknowledged or cleared, `newlyLatched_` gives a single interrupt at the next tick.
 */
#include "simulator/pci/tVirtualCorrelatedDigital.h"

namespace nACQSIM {

namespace {

// Status bits.
constexpr u32 kOutputEmpty = 1u << 0, kOutputFull = 1u << 1, kOutputCanTakeBlock = 1u << 2,
              kOutputError = 1u << 3, kOutputFlag4 = 1u << 4;
constexpr u32 kInputEmpty = 1u << 16, kInputBlockReady = 1u << 18, kInputError = 1u << 19,
              kInputStop = 1u << 20;
// Commands.
constexpr u32 kInputStart = 0x8, kInputStopCommand = 0x4, kInputClear = 0x20;
constexpr u32 kOutputStart = 0x2, kOutputStopCommand = 0x1, kOutputClear = 0x10, kOutputStrobe = 0x80000;
constexpr u32 kAcknowledgeOutput = 0x4000, kAcknowledgeInput = 0x8000;
constexpr u32 kOutputDataRequestOn = 0x0400, kOutputDataRequestOff = 0x0800;
// Configuration: whole blocks (half a FIFO) rather than single samples.
constexpr u32 kBlockMode = 1u << 11;

// Indexed by `tCondition`, so the order must match that enum: input stop, input error, output
// error, flag 4.
constexpr tCause kCauseOf[4] = {tCause::command20, tCause::command19, tCause::command3, tCause::command4};

}  // namespace

tVirtualCorrelatedDigital::tVirtualCorrelatedDigital(tVirtualPciBoard& board, tVirtualDigitalLines& lines,
                                                     tVirtualDmaEngine& dma, u32 depth)
    : lines_(lines), dma_(dma), depth_(depth), membership_(board, this, this) {}

tVirtualCorrelatedDigital::~tVirtualCorrelatedDigital() {
  // No write can select a channel once the board is left; then the FIFO's port goes.
  membership_.leave();
  if (dmaChannel_ >= 0) dma_.connectSource(u32(dmaChannel_), nullptr);
  if (outputDmaChannel_ >= 0) dma_.connectSink(u32(outputDmaChannel_), nullptr);
}

// In block mode with a depth of 8, the output can take a block while it holds at most 4 words, and
// the input has one ready from 4 words on. Outside block mode, one free place or one word is
// enough.
u32 tVirtualCorrelatedDigital::statusLocked() const {
  const u32 half = depth_ / 2;
  const u32 room = depth_ - u32(output_.size());
  u32 value = output_.empty() ? kOutputEmpty : 0;
  if (room == 0) value |= kOutputFull;
  if ((outputConfig_ & kBlockMode) != 0 ? room >= half : room >= 1) value |= kOutputCanTakeBlock;
  if (input_.empty()) value |= kInputEmpty;
  if ((inputConfig_ & kBlockMode) != 0 ? input_.size() >= half : !input_.empty()) value |= kInputBlockReady;
  if (latched_[u32(tCondition::inputStop)]) value |= kInputStop;
  if (latched_[u32(tCondition::inputError)]) value |= kInputError;
  if (latched_[u32(tCondition::outputError)]) value |= kOutputError;
  if (latched_[u32(tCondition::outputFlag4)]) value |= kOutputFlag4;
  return value;
}

bool tVirtualCorrelatedDigital::readRegister(tSpaceId space, u32 offset, u32 width, u32& value) {
  if (space != tSpaceId::controller || width != 32) return false;
  std::lock_guard guard(lock_);
  if (offset == kStatusCommand) {
    value = statusLocked();
    return true;
  }
  if (offset != kData) return false;
  value = 0;
  // The read removes the word, so reading twice gives two samples. An empty FIFO answers 0, which
  // looks the same as a sample of 0; the status bit tells them apart.
  if (!input_.empty()) {
    value = input_.front();
    input_.pop_front();
  }
  return true;
}

// Keeps the masked word in `lastWord_`, which the input samples while `driving_` is set. That
// lasts until an output stop, even after a single strobed word.
void tVirtualCorrelatedDigital::driveLocked(u32 word) {
  driving_ = true;
  lastWord_ = word & lines_.port0Lines();
  driven_.push_back(lastWord_);
}

void tVirtualCorrelatedDigital::writeRegister(tSpaceId space, u32 offset, u32 width, u32 value) {
  if (space != tSpaceId::controller) return;
  // The two nibbles are handled apart, so rerouting one direction leaves the other connected: 0x21
  // selects code 1 for the input and code 2 for the output.
  if (offset == kDMASelect && width == 8) {
    // The engine's lock is not taken under ours.
    const i32 input = channelOfSelectCode(value & 0xF);
    const i32 output = channelOfSelectCode((value >> 4) & 0xF);
    if (input != dmaChannel_) {
      if (dmaChannel_ >= 0) dma_.connectSource(u32(dmaChannel_), nullptr);
      dmaChannel_ = input;
      if (input >= 0) dma_.connectSource(u32(input), this);
    }
    if (output != outputDmaChannel_) {
      if (outputDmaChannel_ >= 0) dma_.connectSink(u32(outputDmaChannel_), nullptr);
      outputDmaChannel_ = output;
      if (output >= 0) dma_.connectSink(u32(output), this);
    }
    return;
  }
  {
    std::lock_guard guard(lock_);
    if (offset == kInputConfig && width == 32) inputConfig_ = value;
    if (offset == kOutputConfig && width == 32) outputConfig_ = value;
    if (offset == kData && width == 32) {
      // Only this register path latches the error when full. `push` just takes fewer words and
      // reports how many.
      if (output_.size() < depth_) {
        output_.push_back(value);
      } else {
        latched_[u32(tCondition::outputError)] = newlyLatched_[u32(tCondition::outputError)] = true;
      }
    }
    // The bits of one command act in the order written here. Start with stop therefore ends
    // stopped, a clear with a strobe leaves nothing to strobe, and data request on with off ends
    // off.
    if (offset == kStatusCommand && width == 32) {
      // The instrument counts the sample clocks from the input's start.
      if ((value & kInputStart) != 0 && !inputRunning_) {
        inputRunning_ = true;
        inputSamples_ = 0;
      }
      // Stopping keeps the queued samples readable; only the clear bit drops them.
      if ((value & kInputStopCommand) != 0) inputRunning_ = false;
      if ((value & kInputClear) != 0) {
        input_.clear();
        latched_[u32(tCondition::inputStop)] = latched_[u32(tCondition::inputError)] = false;
      }
      if ((value & kOutputStart) != 0) outputRunning_ = true;
      // Ending `driving_` lets the input see the port's own levels, or the instrument's pattern,
      // again.
      if ((value & kOutputStopCommand) != 0) outputRunning_ = driving_ = false;
      if ((value & kOutputClear) != 0) {
        output_.clear();
        latched_[u32(tCondition::outputError)] = false;
      }
      // Drives one word at once, whether or not the output is running; nothing happens when the
      // FIFO is empty.
      if ((value & kOutputStrobe) != 0 && !output_.empty()) {
        driveLocked(output_.front());
        output_.pop_front();
      }
      if ((value & kAcknowledgeOutput) != 0)
        latched_[u32(tCondition::outputError)] = latched_[u32(tCondition::outputFlag4)] = false;
      if ((value & kAcknowledgeInput) != 0)
        latched_[u32(tCondition::inputStop)] = latched_[u32(tCondition::inputError)] = false;
      if ((value & kOutputDataRequestOn) != 0) outputDataRequestEnabled_ = true;
      if ((value & kOutputDataRequestOff) != 0) outputDataRequestEnabled_ = false;
    }
  }
}

bool tVirtualCorrelatedDigital::isIdle() {
  std::lock_guard guard(lock_);
  return !inputRunning_ && !outputRunning_;
}

void tVirtualCorrelatedDigital::advance(tVirtualPciBoard& board, u64) {
  u32 status = 0;
  bool latched[4] = {};
  {
    std::lock_guard guard(lock_);
    // A running output holds its last word while the transfer that feeds it still asks for data.
    const bool outputReady = !output_.empty() && !(outputDataRequestEnabled_ && output_.size() <= 1);
    // Either side stalls both. If the input is full, a running output keeps its words too, so that
    // no driven word goes unsampled.
    const bool clockWaits = (outputRunning_ && !outputReady) || (inputRunning_ && input_.size() >= depth_);
    if (!clockWaits) {
      // The output must move first: the input below samples `lastWord_`, and in the other order it
      // would read the previous tick's word.
      if (outputRunning_) {
        driveLocked(output_.front());
        output_.pop_front();
      }
      if (inputRunning_) {
        // A driven word wins over the instrument, and the instrument over the port's levels.
        // Sample 3 of the pattern is 0xFFFC0003 before the mask.
        const u32 sample = driving_      ? lastWord_
                           : instrument_ ? inputPattern(inputSamples_) & lines_.port0Lines()
                                         : lines_.port0Levels();
        input_.push_back(sample);
        ++inputSamples_;
      }
    }
    // Taken after the words have moved, so the levels below describe the FIFOs as this tick left
    // them.
    status = statusLocked();
    for (u32 k = 0; k < 4; ++k) latched[k] = std::exchange(newlyLatched_[k], false);
  }
  // A level condition stands while it holds; raised anew each tick, so that a handler that left it
  // standing hears of it again.
  const auto level = [&](tCause cause, u32 bit) {
    if ((status & bit) != 0) {
      board.raiseCause(cause);
    } else if (board.isCauseStanding(cause)) {
      board.clearCause(cause);
    }
  };
  level(tCause::command18, kInputBlockReady);
  level(tCause::command2, kOutputCanTakeBlock);
  level(tCause::command0, kOutputEmpty);
  for (u32 k = 0; k < 4; ++k) {
    if (latched[k]) board.raiseCause(kCauseOf[k]);
  }
  // Must run without `lock_`, since `pull` and `push` take it. Words moved here show in the levels
  // of the next tick.
  dma_.pump();
}

// Hands out the oldest samples first and stops early when the FIFO runs empty, so the result may
// be less than `count`, or 0.
u32 tVirtualCorrelatedDigital::pull(u32* elements, u32 count) {
  std::lock_guard guard(lock_);
  u32 given = 0;
  while (given < count && !input_.empty()) {
    elements[given++] = input_.front();
    input_.pop_front();
  }
  return given;
}

u32 tVirtualCorrelatedDigital::push(const u32* elements, u32 count) {
  std::lock_guard guard(lock_);
  u32 taken = 0;
  for (; taken < count && output_.size() < depth_; ++taken) output_.push_back(elements[taken]);
  return taken;
}

void tVirtualCorrelatedDigital::setInputInstrument(bool on) {
  std::lock_guard guard(lock_);
  instrument_ = on;
}

// Shows in the status at once, but its cause is raised only when `advance` next runs.
void tVirtualCorrelatedDigital::raiseCondition(tCondition condition) {
  std::lock_guard guard(lock_);
  latched_[u32(condition)] = newlyLatched_[u32(condition)] = true;
}

// Returns a copy, which later ticks do not change. Clearing the output FIFO does not shorten this
// record.
std::vector<u32> tVirtualCorrelatedDigital::outputWords() {
  std::lock_guard guard(lock_);
  return driven_;
}

u32 tVirtualCorrelatedDigital::inputCount() {
  std::lock_guard guard(lock_);
  return u32(input_.size());
}

// Unlike `inputCount`, this includes samples already read and survives a stop or a clear; only a
// start from a stopped input resets it.
u64 tVirtualCorrelatedDigital::inputSamples() {
  std::lock_guard guard(lock_);
  return inputSamples_;
}

u32 tVirtualCorrelatedDigital::outputCount() {
  std::lock_guard guard(lock_);
  return u32(output_.size());
}

bool tVirtualCorrelatedDigital::isInputRunning() {
  std::lock_guard guard(lock_);
  return inputRunning_;
}

// Stays true while the clock waits for words, and a strobe alone does not set it.
bool tVirtualCorrelatedDigital::isOutputRunning() {
  std::lock_guard guard(lock_);
  return outputRunning_;
}

}  // namespace nACQSIM
