#pragma once
// The analog input of the virtual board: the scan list the front end programs, the timing engine that
// turns it into scans once armed and started, the sample FIFO with its flags, and the DMA port through
// which the channel that the controller selects drains the FIFO.
//
// Each tick of the board's clock converts one scan while the engine runs: one sample per scan-list
// entry, whose value tells the channel and the scan apart (sampleValue). By default the clock waits
// for the consumer: a scan that does not fit into the FIFO is not converted yet. In overrun mode it is
// converted anyway, the FIFO overflows and its samples are lost. The scan count register (0x124) is
// a load register: the counter load pulse (bit 5 of 0x110) loads it into the scan counter; once a
// count is loaded, every armed acquisition is counted and ends after that many scans. Each scan raises the
// scan-start and sample-clock causes (status bits 5 and 4), the end of a counted acquisition bit 6, an
// overflow bit 10 and an ADC error bit 11. The FIFO's data request stands while the FIFO meets the data
// condition that bits 6-7 of 0x1AE select (0 and 3 not empty, 1 half full, 2 full) and falls as soon as reads
// take it below; the FIFO flags in bits 12-14 show it, and once enabled (0x0080 of 0x192, group A in 0x176)
// it raises the summary bit and the board's interrupt. With the routed trigger line as its start
// source (bits 11-15 of 0x118), the started engine waits for an edge of the PFI line that bits 4-7
// of 0x1A2 route to that line: the rising edge while bit 5 of 0x118 is clear, the falling edge while
// it is set.
//
// A started engine whose sample clock is the internal one (bits 0-4 of 0x17C 0 or 18) scans on the
// sample-interval timer: the timer gives the clock only while the trigger configuration selects it
// (bit 3 of 0x118) and the arm that armed the engine armed the timer with it (bits 8 and 12 of 0x110
// beside the arm bits 6 and 10); without it the started engine waits for a clock that never comes.
// Another source's clock is not modelled: the engine scans on the board's clock. A scan asked for on
// demand needs no timer.
//
// The converter of a board that must reset it after power-up (setConverterReset) is held in reset
// while bit 0 of 0x064 is clear and converts only once the bit is set after being cleared, its reset
// pulse; until then each scan it is asked for reports the ADC error.
#include <mutex>
#include <vector>

#include "simulator/pci/tVirtualDmaEngine.h"

namespace nACQSIM {

class tVirtualDigitalLines;

class tVirtualAnalogInput final : public iRegisterModel, public iBoardFunction, public iDmaSource {
 public:
  // The controller's registers of the analog input, as the board decodes them.
  static constexpr u32 kStatus = 0x104;         // 16-bit read: FIFO flags
  static constexpr u32 kFIFOData = 0x1C;        // 32-bit read: one sample
  static constexpr u32 kFIFOClear = 0x1A6;      // 16-bit write: bit 0 clears the FIFO
  static constexpr u32 kScanListClear = 0x1A4;  // 16-bit write: bit 0 clears the scan list
  static constexpr u32 kScanListEntry = 0x5E;   // 16-bit write: appends one configuration word
  static constexpr u32 kTimingCommand = 0x110;  // 16-bit write: arm, on-demand scan, halt
  static constexpr u32 kTimingStart = 0x108;    // 16-bit write: 1 or 4 start the armed engine
  static constexpr u32 kScanCount = 0x124;      // 32-bit write: scans of a counted run, less one
  static constexpr u32 kDMASelect = 0x009;      // 8-bit write: bits 0-3 choose the DMA channel
  static constexpr u32 kDataCondition = 0x1AE;  // 16-bit write: bits 6-7 select the data request
  static constexpr u32 kTriggerConfig = 0x118;  // 16-bit write: bits 11-15 the start trigger's source
  static constexpr u32 kTriggerLine = 0x1A2;    // 16-bit write: bits 4-7 the PFI line of the trigger line
  static constexpr u32 kRoutedTriggerSource = 1;
  static constexpr u32 kSampleTimerBit = 0x0008;  // of 0x118: the sample-interval timer is selected
  static constexpr u32 kFallingEdgeBit = 0x0020;  // of 0x118: the start trigger's falling edge starts
  static constexpr u32 kSampleClock = 0x17C;      // 16-bit write: bits 0-4 the sample clock's source
  static constexpr u32 kTimerSource = 0, kOtherTimerSource = 18;
  static constexpr u32 kConverterReset = 0x064;  // 8-bit write: bit 0 clear holds the converter in reset
  static constexpr u32 kEnablesA = 0x192, kGroupEnables = 0x176;
  static constexpr u32 kDataRequestEnable = 0x0080, kGroupAEnable = 0x0800, kSummaryBit = 1u << 15;
  static constexpr u32 kOverflowBit = 1u << 10;
  static constexpr u32 kEmptyBit = 1u << 12, kHalfFullBit = 1u << 13, kFullBit = 1u << 14;
  static constexpr u32 kArmBits = 0x0440, kOnDemandBit = 0x0001, kHaltBit = 0x2000, kLoadPulseBit = 0x0020;
  static constexpr u32 kArmTimerBits = 0x1100;  // with the arm bits: arm the sample-interval timer too

  // Joins the board as a register model and a function of its clock; `capacity` samples of FIFO.
  tVirtualAnalogInput(tVirtualPciBoard& board, tVirtualDmaEngine& dma, u32 capacity);
  ~tVirtualAnalogInput();
  tVirtualAnalogInput(const tVirtualAnalogInput&) = delete;
  tVirtualAnalogInput& operator=(const tVirtualAnalogInput&) = delete;

  // The sample of scan-list channel `channel` (bits 0-5 of its entry) in scan `scan`.
  static u32 sampleValue(u32 channel, u64 scan) { return (channel << 24) | u32(scan & 0xFFFFFF); }

  // The scan list as programmed: the configuration words in order.
  std::vector<u16> scanList();
  bool isArmed();
  bool isRunning();
  // Started, and waiting for the edge of its routed trigger line.
  bool isWaitingForTrigger();
  // Whether a started engine has its sample clock: the armed timer, or a source the board does not model.
  bool hasSampleClock();
  // The lines whose PFI inputs the routed trigger line takes; null for none. Their owner disconnects
  // them before they go.
  void watchLines(tVirtualDigitalLines* lines);
  u64 scansConverted();
  u32 fifoCount();
  void setOverrun(bool overrun);
  // Whether the converter must see its reset pulse after power-up before it converts; it need not by
  // default.
  void setConverterReset(bool needed);
  // The next scan reports an ADC error (status bit 11) instead of converting.
  void injectADCError();
  // The next scan is lost as though the FIFO had been full: it overflows (status bit 10).
  void injectOverflow();
  // A consumer that the board cannot see fill up, such as a client reading the ring a DMA channel runs
  // round, holds the conversion before scan `scans` of the armed acquisition, as a full FIFO does;
  // kNoHold lets it run.
  static constexpr u64 kNoHold = ~u64(0);
  void holdAt(u64 scans);

  bool readRegister(tSpaceId space, u32 offset, u32 width, u32& value) override;
  void writeRegister(tSpaceId space, u32 offset, u32 width, u32 value) override;
  bool isRaised() override;
  u32 statusBits(tSpaceId space, u32 offset, u32 width) override;
  void advance(tVirtualPciBoard& board, u64 tick) override;
  bool advanceMany(tVirtualPciBoard& board, u64 tick, u32 ticks) override;
  u32 pull(u32* elements, u32 count) override;

 private:
  enum class tScanOutcome : u8 { none, sampleClock, overflow, adcError };
  // The sample FIFO: a ring of its capacity, oldest sample first, that drops a sample it has no room
  // for.
  class tSampleFIFO {
   public:
    explicit tSampleFIFO(u32 capacity) : samples_(capacity) {}
    bool empty() const { return count_ == 0; }
    u32 size() const { return count_; }
    void clear() { head_ = count_ = 0; }
    void push(u32 sample) {
      const auto capacity = u32(samples_.size());
      if (count_ == capacity) return;
      u32 at = head_ + count_;
      if (at >= capacity) at -= capacity;
      samples_[at] = sample;
      ++count_;
    }
    // Moves the oldest samples, at most `count`, to `to`; answers how many.
    u32 take(u32* to, u32 count);

   private:
    std::vector<u32> samples_;
    u32 head_ = 0;
    u32 count_ = 0;
  };

  // Starts a waiting engine on the edge of its routed line that the trigger configuration selects.
  void watchTrigger();
  // Called with lock_ held: converts the next scan, or the next `most` at most while they fit into the
  // FIFO and the running engine goes on, and answers the cause they raise; `scans` the scans converted.
  tScanOutcome convertLocked(u32 most, u32& scans);
  // Converts at most `most` scans under one hold of lock_, raises their causes once and lets the DMA
  // channel drain the FIFO; answers the scans converted.
  u32 convertScans(tVirtualPciBoard& board, u32 most);
  // The samples the DMA channel has taken from the FIFO so far.
  u64 pulledByDMA();
  u32 flagsLocked() const;
  bool requestsLocked() const;
  // The running engine has a sample clock: the armed timer, or a source the board does not model.
  bool clockedLocked() const {
    const bool internal = sampleClockSource_ == kTimerSource || sampleClockSource_ == kOtherTimerSource;
    return !internal || (timerSelected_ && timerArmed_);
  }
  // The enable shows the request in the summary bit; the group's gate lets it reach the line.
  bool requestEnabledLocked() const { return (enablesA_ & kDataRequestEnable) != 0; }
  bool groupGatedLocked() const { return (groupEnables_ & kGroupAEnable) != 0; }

  tVirtualDmaEngine& dma_;
  const u32 capacity_;
  std::mutex lock_;  // guards everything below
  std::vector<u16> scanList_;
  tSampleFIFO fifo_;
  bool armed_ = false;
  bool running_ = false;
  bool onDemand_ = false;  // one scan asked for by the on-demand pulse
  bool counted_ = false;
  bool ended_ = false;    // a counted run ended since the last tick's report
  u64 scanCount_ = 0;     // of a counted run, as last loaded
  u64 loadRegister_ = 1;  // the scan count register, plus one
  u64 scansLeft_ = 0;
  u64 scan_ = 0;
  bool overrun_ = false;
  bool adcError_ = false;
  bool converterNeedsReset_ = false;
  bool converterHeld_ = false;   // bit 0 of 0x064 was last written clear
  bool converterReady_ = false;  // reset since power-up, and not held since
  bool timerSelected_ = false;
  bool timerArmed_ = false;
  u32 sampleClockSource_ = 0;
  bool overflowNext_ = false;
  u64 holdAt_ = kNoHold;
  u64 pulled_ = 0;
  i32 dmaChannel_ = -1;
  u32 dataCondition_ = 0;
  u32 enablesA_ = 0;
  u32 groupEnables_ = 0;
  u32 startSource_ = 0;
  bool startOnFallingEdge_ = false;
  u32 triggerLine_ = 0;
  bool waitingForTrigger_ = false;
  // The routed line's level at the last tick, -1 before the first look.
  int lastTriggerLevel_ = -1;
  std::mutex linesLock_;  // guards lines_; taken before lock_
  tVirtualDigitalLines* lines_ = nullptr;
  tBoardMembership membership_;
};

}  // namespace nACQSIM
