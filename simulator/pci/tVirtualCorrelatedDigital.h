#pragma once
// The correlated digital FIFOs of the virtual board: an input FIFO that samples port 0 on each tick
// of the board's clock while it runs, and an output FIFO that drives port 0 with one word each tick
// while it runs. The two share the sample clock: when both run, a tick moves a word out and samples
// the lines in the same clock, so the input reads back exactly what the output drove. The clock waits
// for the consumer and the producer: it does not tick while the input FIFO is full, nor while the
// running output FIFO is empty or, with its data request enabled, holds its last word. The words are
// 32 bits wide on every board; the lines of port 0 that the connector lacks drive nothing and read 0.
//
// With the input instrument on, the lines that the output does not drive change at every sample
// clock to inputPattern(sample), the samples counted from the input FIFO's start. Status and command
// share 0x224; the DMA select's low nibble routes the input FIFO to a DMA channel, its high nibble
// routes a channel that writes the board into the output FIFO, a word an element. The error and stop
// conditions are latched until acknowledged or cleared; a word pushed into a full output FIFO is lost
// and latches its error.
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "simulator/pci/tVirtualDigitalLines.h"
#include "simulator/pci/tVirtualDmaEngine.h"

namespace nACQSIM {

class tVirtualCorrelatedDigital final : public iRegisterModel,
                                        public iBoardFunction,
                                        public iDmaSource,
                                        public iDmaSink {
 public:
  static constexpr u32 kDMASelect = 0x007;  // 8-bit write
  static constexpr u32 kData = 0x220;       // 32-bit: read pops the input FIFO, write pushes the output FIFO
  static constexpr u32 kStatusCommand = 0x224;
  static constexpr u32 kInputConfig = 0x228;
  static constexpr u32 kOutputConfig = 0x22C;
  // Latched conditions a test can raise: input stop and error, output error and flag 4.
  enum class tCondition : u8 { inputStop, inputError, outputError, outputFlag4 };

  // Joins the board as a register model and a function of its clock; `depth` words per FIFO.
  tVirtualCorrelatedDigital(tVirtualPciBoard& board, tVirtualDigitalLines& lines, tVirtualDmaEngine& dma,
                            u32 depth);
  ~tVirtualCorrelatedDigital();
  tVirtualCorrelatedDigital(const tVirtualCorrelatedDigital&) = delete;
  tVirtualCorrelatedDigital& operator=(const tVirtualCorrelatedDigital&) = delete;

  static u32 inputPattern(u64 sample) { return u32(sample & 0xFFFF) | (u32(~sample & 0xFFFF) << 16); }

  void setInputInstrument(bool on);
  void raiseCondition(tCondition condition);
  // Every word the output drove, in order.
  std::vector<u32> outputWords();
  u32 inputCount();
  // The samples the input took since it was last started.
  u64 inputSamples();
  u32 outputCount();
  bool isInputRunning();
  bool isOutputRunning();

  bool readRegister(tSpaceId space, u32 offset, u32 width, u32& value) override;
  void writeRegister(tSpaceId space, u32 offset, u32 width, u32 value) override;
  bool isRaised() override { return false; }
  void advance(tVirtualPciBoard& board, u64 tick) override;
  bool isIdle() override;
  u32 pull(u32* elements, u32 count) override;
  // Takes words while the output FIFO has room; a full FIFO makes the channel wait.
  u32 push(const u32* elements, u32 count) override;

 private:
  u32 statusLocked() const;
  void driveLocked(u32 word);

  tVirtualDigitalLines& lines_;
  tVirtualDmaEngine& dma_;
  const u32 depth_;
  std::mutex lock_;  // guards everything below
  std::deque<u32> input_;
  std::deque<u32> output_;
  std::vector<u32> driven_;
  bool inputRunning_ = false;
  bool outputRunning_ = false;
  bool instrument_ = false;
  bool driving_ = false;
  u32 lastWord_ = 0;
  u64 inputSamples_ = 0;
  u32 inputConfig_ = 0;
  u32 outputConfig_ = 0;
  bool outputDataRequestEnabled_ = false;
  bool latched_[4] = {false, false, false, false};
  bool newlyLatched_[4] = {false, false, false, false};
  i32 dmaChannel_ = -1;        // of the input FIFO
  i32 outputDmaChannel_ = -1;  // of the output FIFO
  tBoardMembership membership_;
};

}  // namespace nACQSIM
