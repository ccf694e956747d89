#pragma once
// The analog output of the virtual board: four DACs, whose every value is recorded as it reaches the
// output, the PWM pairs of the boards without DACs, the ground-reference switch, the output FIFO with
// its flags, and the update clock that moves one scan a tick from the FIFO to the DACs. A scan is as
// many samples as bits 6-9 of the timebase register give, plus one; its sample k goes to the channel
// whose position register gives it place k.
//
// The clock runs once started (command 2, bit 0) and halts on command bit 13; it starts only from a
// halt, so a start while a generation it started has not been halted is refused and changes nothing. A
// generation takes its scans from the FIFO only when it was armed for it (arm options, bit 10, as the
// clock starts); otherwise its updates latch what the DAC value registers hold and leave the FIFO
// alone. The clock ticks only while the update source (mode bits 6-10) is 28, the interval timer; any
// other code selects a line that nothing drives here, and the generation then makes no update. A finite
// generation ends after the updates its counters were loaded with (status bit 7): the update and buffer
// counts are load registers, which the counters take only at their load strobes (command bits 7 and 5).
// From the start the update counter counts down the updates left in the buffer, less one, and the
// buffer counter the buffers left after it: at the last update of a buffer the update counter is 0 and
// takes the later buffers' count, less one, as the buffer counter counts one down; at the last update
// of the generation it goes on to 0xFFFFFFFF (a repeating generation starts again from its counts).
// Both are read through latches: setting command 2's bit 12 (bit 10) latches the update (buffer)
// counter's value as it is then, and a read of 0x128 (0x124) answers the value last latched, 0 before
// any latch, so that a read without its latch shows a value of before. A software update (command bit
// 0) takes one scan from the FIFO at any time. The clock waits for the
// producer: while the data request is enabled, a scan that is not in the FIFO yet is not updated until it is;
// once it is disabled, the update waits at most the patience and then finds the FIFO empty and reports the
// error (status bit 9). Status bit 1 asks for data while the FIFO is less than half full, at once as samples
// come and go; bit 5 shows each update. The DMA channel that the AO field of the DMA select register chooses
// writes the FIFO too, two samples an element, the one in the low half first, while the FIFO has room for
// both.
#include <array>
#include <deque>
#include <mutex>
#include <vector>

#include "simulator/pci/tVirtualDmaEngine.h"

namespace nACQSIM {

class tVirtualAnalogOutput final : public iRegisterModel, public iBoardFunction, public iDmaSink {
 public:
  static constexpr u32 kDACs = 4;
  static constexpr u32 kStatus = 0x106;        // 16-bit read: FIFO flags
  static constexpr u32 kFIFOData = 0xA4;       // 32-bit write: one sample
  static constexpr u32 kFIFOReset = 0x1A8;     // 16-bit write: bit 0 empties the FIFO
  static constexpr u32 kFirstDACValue = 0xC0;  // 32-bit write at 0xC0 + 4c
  static constexpr u32 kFirstPosition = 0xC2;  // 8-bit write at 0xC2 + 4j: place of channel j
  static constexpr u32 kCommand = 0x112;       // 16-bit write: bit 0 update, bits 5 and 7 load, bit 13 halt
  static constexpr u32 kCommand2 = 0x10A;      // 16-bit write: bit 0 start
  static constexpr u32 kUpdateCountLoad = 0x160;  // 32-bit write: updates of a buffer, less one
  static constexpr u32 kBufferCountLoad = 0x158;  // 32-bit write: buffers, less one
  static constexpr u32 kUpdateCounter = 0x128;    // 32-bit read: the update counter as last latched
  static constexpr u32 kBufferCounter = 0x124;    // 32-bit read: the buffer counter as last latched
  static constexpr u32 kMode = 0x14C;             // 16-bit write: bit 1 repeats, bits 6-10 update source
  static constexpr u32 kHold = 0x184;             // 16-bit write: bit 12 holds the clock
  static constexpr u32 kTimebase = 0x1AC;         // 16-bit write: bits 6-9 the scan's samples, less one
  static constexpr u32 kArmOptions = 0x19C;       // 16-bit write: bit 10 feeds the clock from the FIFO
  static constexpr u32 kEnablesB = 0x196, kGroupEnables = 0x176;
  static constexpr u32 kDMASelect = 0x009;  // 8-bit write: bits 4-7 choose the DMA channel
  static constexpr u32 kDataRequestBit = 1u << 1, kSummaryBit = 1u << 15;
  static constexpr u32 kEmptyBit = 1u << 12, kHalfFullBit = 1u << 13, kFullBit = 1u << 14;
  static constexpr u64 kDefaultPatience = 1000000;
  static constexpr u64 kNoHold = ~u64(0);

  // Joins the board as a register model and a function of its clock; `capacity` samples of FIFO. A
  // board without `dma` has no DMA port.
  tVirtualAnalogOutput(tVirtualPciBoard& board, u32 capacity, tVirtualDmaEngine* dma = nullptr);
  ~tVirtualAnalogOutput();
  tVirtualAnalogOutput(const tVirtualAnalogOutput&) = delete;
  tVirtualAnalogOutput& operator=(const tVirtualAnalogOutput&) = delete;

  // Every value each DAC was given, in order, sign-extended codes as written.
  std::vector<i32> outputs(u32 dac);
  u64 updates();
  // The updates of the generation that the clock last started, counted from its start.
  u64 generated();
  // A reader that looks at the board in the middle of a generation holds the clock once the generation
  // has made `updates` updates, as the hold register does; kNoHold lets it run on.
  void holdAt(u64 updates);
  bool isRunning();
  // Whether the clock was halted since its last start: a generation that ended at its count is not
  // halted until command bit 13, and no start is taken before it.
  bool isHalted();
  u32 fifoCount();
  // Ticks an update waits for its scan; 0 reports an empty FIFO at once.
  void setPatience(u64 ticks);

  bool readRegister(tSpaceId space, u32 offset, u32 width, u32& value) override;
  void writeRegister(tSpaceId space, u32 offset, u32 width, u32 value) override;
  bool refusesWrite(tSpaceId space, u32 offset, u32 width, u32 value) override;
  // The data request, while enabled (status B enables, bit 8, and the group gate).
  bool isRaised() override;
  u32 statusBits(tSpaceId space, u32 offset, u32 width) override;
  void advance(tVirtualPciBoard& board, u64 tick) override;
  bool isIdle() override;
  u32 push(const u32* elements, u32 count) override;

 private:
  enum class tUpdate : u8 { none, done, waiting, empty };
  // Called with lock_ held.
  // An update of the scanned channels: from the FIFO, or from the DAC value registers.
  tUpdate updateLocked(bool fromFIFO);
  bool scansLocked() const;  // whether any channel has a place in the scan
  // Counts an update of the generation down on its counters; answers whether it was the last.
  bool countLocked();
  u32 flagsLocked() const;
  bool requestsLocked() const { return fifo_.size() * 2 < capacity_; }
  bool requestEnabledLocked() const { return (enablesB_ & 0x100) != 0 && (groupEnables_ & 0x8000) != 0; }

  const u32 capacity_;
  tVirtualDmaEngine* const dma_;
  i32 dmaChannel_ = -1;  // changed by register writes only
  std::mutex lock_;      // guards everything below
  std::array<std::vector<i32>, kDACs> outputs_;
  std::array<u32, 16> positions_{};
  std::deque<i32> fifo_;
  bool halted_ = true;  // since the last start
  bool running_ = false;
  bool held_ = false;
  u32 armOptions_ = 0;
  bool fromFIFO_ = false;  // latched from the arm options as the clock starts
  bool softwareUpdate_ = false;
  bool repeating_ = false;
  u32 loadedUpdates_ = 0;  // the update count register as last written
  u32 firstUpdates_ = 0;   // latched by the load strobe
  u32 laterUpdates_ = 0;
  u32 loadedBuffers_ = 1;  // the buffer count register as last written
  u32 buffers_ = 1;        // latched by its load strobe
  u32 updateSource_ = 0;
  u32 scanLength_ = 1;
  u32 updateCounter_ = 0;
  u32 bufferCounter_ = 0;
  u32 updateLatch_ = 0;  // the counters as last latched
  u32 bufferLatch_ = 0;
  u32 latchBits_ = 0;  // command 2's latch bits as last written
  u64 holdAt_ = kNoHold;
  u64 generated_ = 0;
  u64 updates_ = 0;
  u64 waited_ = 0;
  u64 patience_ = kDefaultPatience;
  bool updated_ = false;  // an update since the last tick
  u32 enablesB_ = 0;
  u32 groupEnables_ = 0;
  tBoardMembership membership_;
};

}  // namespace nACQSIM
