#include <gtest/gtest.h>

#include <vector>

#include "platform/kosva/tMemBlock.h"
#include "simulator/pci/tVirtualAnalogInput.h"
#include "simulator/pci/tVirtualDigitalLines.h"

namespace {

using namespace nACQSIM;
using tInput = tVirtualAnalogInput;

constexpr u32 kKind = tVirtualPciBoard::kControllerKind, kIndex = tVirtualPciBoard::kControllerIndex;

class VirtualAnalogInput : public ::testing::Test {
 protected:
  void write(u32 offset, u32 width, u32 value) { board_.write(kKind, kIndex, offset, width, value); }
  u32 read(u32 offset, u32 width) { return board_.read(kKind, kIndex, offset, width); }
  // Programs channels 3, 0 and 5 and a counted run of `scans` on the sample-interval timer, then arms
  // with the timer, as the module does.
  void program(u32 scans) {
    write(tInput::kScanListClear, 16, 1);
    for (const u32 channel : {3u, 0u, 5u}) write(tInput::kScanListEntry, 16, 0x4000 | (4u << 9) | channel);
    write(tInput::kFIFOClear, 16, 1);
    write(tInput::kTriggerConfig, 16, tInput::kSampleTimerBit);
    write(tInput::kScanCount, 32, scans - 1);
    write(tInput::kTimingCommand, 16, tInput::kLoadPulseBit);
    write(tInput::kTimingCommand, 16, tInput::kArmBits | tInput::kArmTimerBits);
  }
  std::vector<u32> drain() {
    std::vector<u32> samples;
    while ((read(tInput::kStatus, 16) & tInput::kEmptyBit) == 0)
      samples.push_back(read(tInput::kFIFOData, 32));
    return samples;
  }

  tVirtualPciBoard board_;
  tVirtualDmaEngine dma_{board_};
  tInput input_{board_, dma_, 8};
};

TEST_F(VirtualAnalogInput, ConvertsTheProgrammedScanListOnlyOnceArmedAndStarted) {
  program(2);
  board_.step(3);
  EXPECT_EQ(input_.scansConverted(), 0u) << "armed, not started";
  EXPECT_FALSE(board_.isCauseStanding(tCause::a5));
  EXPECT_EQ(input_.scanList(), (std::vector<u16>{0x4803, 0x4800, 0x4805}));
  write(tInput::kTimingStart, 16, 1);
  board_.step(5);
  EXPECT_EQ(drain(),
            (std::vector<u32>{0x03000000, 0x00000000, 0x05000000, 0x03000001, 0x00000001, 0x05000001}));
  EXPECT_FALSE(input_.isRunning()) << "the count of scans ends the run";
  EXPECT_TRUE(board_.isCauseStanding(tCause::a6)) << "the end of the acquisition";
  EXPECT_TRUE(board_.isCauseStanding(tCause::a4));
  EXPECT_TRUE(board_.isCauseStanding(tCause::a5)) << "the sample clock's flag";
  write(tInput::kStatus, 16, 0x800);
  EXPECT_FALSE(board_.isCauseStanding(tCause::a5));
}

// The scan count register is a load register: an acquisition is counted only once the load pulse
// took the count into the scan counter.
TEST_F(VirtualAnalogInput, TheScanCountCountsOnlyOnceTheLoadPulseTookIt) {
  write(tInput::kScanListClear, 16, 1);
  write(tInput::kScanListEntry, 16, 0x4000);
  write(tInput::kTriggerConfig, 16, tInput::kSampleTimerBit);
  write(tInput::kScanCount, 32, 1);
  write(tInput::kTimingCommand, 16, tInput::kArmBits | tInput::kArmTimerBits);
  write(tInput::kTimingStart, 16, 1);
  board_.step(5);
  EXPECT_EQ(input_.scansConverted(), 5u);
  EXPECT_TRUE(input_.isRunning()) << "no count was loaded";
  write(tInput::kTimingCommand, 16, tInput::kHaltBit);
  write(tInput::kFIFOClear, 16, 1);
  write(tInput::kTimingCommand, 16, tInput::kLoadPulseBit);
  write(tInput::kTimingCommand, 16, tInput::kArmBits | tInput::kArmTimerBits);
  write(tInput::kTimingStart, 16, 1);
  board_.step(5);
  EXPECT_EQ(input_.scansConverted(), 2u) << "the arm counts afresh";
  EXPECT_FALSE(input_.isRunning());
}

// On its internal sample clock a started engine scans only while the trigger configuration selects
// the sample-interval timer and the arm armed the timer with bits 8 and 12; another source's clock is
// not modelled, and a scan asked for on demand needs no timer.
TEST_F(VirtualAnalogInput,
       TheInternalSampleClockScansOnlyOnTheTimerTheTriggerConfigurationSelectsAndTheArmArmed) {
  struct tCase {
    u32 triggerConfig;  // 0x118
    u32 source;         // bits 0-4 of 0x17C
    u32 arm;            // 0x110
    u64 scans;          // of 4 ticks
  };
  const tCase cases[] = {
      {0x000C, 0, 0x1540, 4}, {0x0008, 18, 0x1540, 4}, {0x0004, 0, 0x1540, 0}, {0x0008, 0, 0x0D40, 0},
      {0x0008, 0, 0x0540, 0}, {0x0008, 0, 0x1440, 0},  {0x0000, 2, 0x0440, 4},
  };
  for (const tCase& test : cases) {
    SCOPED_TRACE(test.arm);
    write(tInput::kTimingCommand, 16, tInput::kHaltBit);
    write(tInput::kScanListClear, 16, 1);
    write(tInput::kScanListEntry, 16, 0x4000);
    write(tInput::kFIFOClear, 16, 1);
    write(tInput::kTriggerConfig, 16, test.triggerConfig);
    write(tInput::kSampleClock, 16, test.source);
    write(tInput::kTimingCommand, 16, test.arm);
    write(tInput::kTimingStart, 16, 1);
    board_.step(4);
    EXPECT_EQ(input_.scansConverted(), test.scans);
    EXPECT_TRUE(input_.isRunning()) << "started, and waiting for its clock if it has none";
  }
  // A halt disarms the timer with the engine: an arm without the timer bits does not run on it, but
  // takes a scan on demand.
  write(tInput::kTimingCommand, 16, tInput::kHaltBit);
  write(tInput::kSampleClock, 16, 0);
  write(tInput::kTriggerConfig, 16, tInput::kSampleTimerBit);
  write(tInput::kTimingCommand, 16, tInput::kArmBits | tInput::kArmTimerBits);
  write(tInput::kTimingCommand, 16, tInput::kHaltBit);
  write(tInput::kTimingCommand, 16, tInput::kArmBits);
  write(tInput::kTimingStart, 16, 1);
  board_.step(4);
  EXPECT_EQ(input_.scansConverted(), 0u);
  write(tInput::kTimingCommand, 16, tInput::kOnDemandBit);
  board_.step(2);
  EXPECT_EQ(input_.scansConverted(), 1u) << "the on-demand scan";
}

// A converter that must be reset after power-up is held in reset while bit 0 of 0x064 is clear, and
// converts only once the bit is set after being cleared; until then a scan reports the ADC error.
TEST_F(VirtualAnalogInput, AConverterThatMustBeResetConvertsOnlyAfterItsResetPulse) {
  struct tCase {
    bool needsReset;
    std::vector<u32> resets;  // written to 0x064 in turn
    u64 scans;                // of 3 ticks
  };
  const tCase cases[] = {
      {false, {}, 3},
      {true, {}, 0},
      {true, {0x01}, 0},
      {true, {0x00}, 0},
      {true, {0x00, 0x01}, 3},
      {true, {0x00, 0x01, 0x00}, 0},
      {true, {0x00, 0x01, 0x01}, 3},
  };
  for (const tCase& test : cases) {
    SCOPED_TRACE(::testing::PrintToString(test.resets));
    tVirtualPciBoard board;
    tVirtualDmaEngine dma{board};
    tInput input{board, dma, 8};
    input.setConverterReset(test.needsReset);
    for (const u32 value : test.resets) board.write(kKind, kIndex, tInput::kConverterReset, 8, value);
    board.write(kKind, kIndex, tInput::kScanListEntry, 16, 0x4000);
    board.write(kKind, kIndex, tInput::kTriggerConfig, 16, tInput::kSampleTimerBit);
    board.write(kKind, kIndex, tInput::kTimingCommand, 16, tInput::kArmBits | tInput::kArmTimerBits);
    board.write(kKind, kIndex, tInput::kTimingStart, 16, 1);
    board.step(3);
    EXPECT_EQ(input.scansConverted(), test.scans);
    EXPECT_EQ(board.isCauseStanding(tCause::a11), test.scans == 0) << "the ADC error";
    EXPECT_EQ(input.isRunning(), test.scans != 0) << "the error stops the engine";
  }
}

// With the routed trigger line as its start source (bits 11-15 of 0x118 = 1), a started engine waits
// for the edge of the PFI line that 0x1A2 routes to it that bit 5 of 0x118 selects: rising while it is
// clear, falling while it is set. The other edge does not start it.
TEST_F(VirtualAnalogInput, ARoutedStartTriggerStartsTheEngineOnlyOnTheEdgeTheTriggerConfigurationSelects) {
  struct tCase {
    u32 triggerConfig;  // 0x118
    u32 levels[3];      // PFI 3, before the start and after each tick
  };
  const tCase cases[] = {
      {0x0808, {1, 0, 1}},
      {0x0828, {0, 1, 0}},
  };
  for (const tCase& test : cases) {
    SCOPED_TRACE(test.triggerConfig);
    tVirtualPciBoard board;
    tVirtualDmaEngine dma{board};
    tVirtualDigitalLines lines{board};
    tInput input{board, dma, 8};
    input.watchLines(&lines);
    board.write(kKind, kIndex, tInput::kScanListEntry, 16, 0x4000);
    board.write(kKind, kIndex, tInput::kTriggerConfig, 16, test.triggerConfig);
    board.write(kKind, kIndex, tInput::kTriggerLine, 16, 0x0030);
    board.write(kKind, kIndex, tInput::kTimingCommand, 16, tInput::kArmBits | tInput::kArmTimerBits);
    lines.drivePFI(test.levels[0] << 3);
    board.write(kKind, kIndex, tInput::kTimingStart, 16, 1);
    board.step(2);
    lines.drivePFI(test.levels[1] << 3 | 1u << 2);
    board.step(2);
    EXPECT_TRUE(input.isWaitingForTrigger()) << "the other edge, and another line";
    EXPECT_EQ(input.scansConverted(), 0u);
    lines.drivePFI(test.levels[2] << 3);
    board.step(3);
    EXPECT_FALSE(input.isWaitingForTrigger());
    EXPECT_EQ(input.scansConverted(), 3u);
    input.watchLines(nullptr);
  }
}

TEST_F(VirtualAnalogInput, WaitsForTheConsumerUnlessOverrunThenOverflows) {
  program(100);
  write(tInput::kTimingStart, 16, 4);
  board_.step(10);
  EXPECT_EQ(input_.scansConverted(), 2u) << "a third scan does not fit into 8 samples";
  EXPECT_EQ(read(tInput::kStatus, 16) & (tInput::kHalfFullBit | tInput::kFullBit | tInput::kOverflowBit),
            tInput::kHalfFullBit);
  board_.stall(true);
  drain();
  board_.step(4);
  EXPECT_EQ(input_.scansConverted(), 2u) << "a stalled clock converts nothing";
  board_.stall(false);
  input_.setOverrun(true);
  board_.step(4);
  EXPECT_EQ(read(tInput::kStatus, 16) & (tInput::kFullBit | tInput::kOverflowBit),
            tInput::kFullBit | tInput::kOverflowBit);
  const std::vector<u32> kept = drain();
  EXPECT_EQ(kept.size(), 8u);
  EXPECT_EQ(std::vector<u32>(kept.begin() + 6, kept.end()), (std::vector<u32>{0x03000004, 0x00000004}))
      << "scan 4 lost its third sample and scan 5 all";
}

TEST_F(VirtualAnalogInput, AnInjectedOverflowLosesOneScanWithItsFlagAndTheRunGoesOn) {
  program(10);
  write(tInput::kTimingStart, 16, 1);
  board_.step(1);
  input_.injectOverflow();
  board_.step(2);
  EXPECT_EQ(input_.scansConverted(), 3u);
  EXPECT_TRUE(board_.isCauseStanding(tCause::a10));
  EXPECT_EQ(drain(),
            (std::vector<u32>{0x03000000, 0x00000000, 0x05000000, 0x03000002, 0x00000002, 0x05000002}))
      << "scan 1 is lost";
}

TEST_F(VirtualAnalogInput, AnADCErrorStopsTheRunWithItsFlag) {
  program(10);
  write(tInput::kTimingStart, 16, 1);
  board_.step(1);
  input_.injectADCError();
  board_.step(3);
  EXPECT_EQ(input_.scansConverted(), 1u);
  EXPECT_TRUE(board_.isCauseStanding(tCause::a11));
  EXPECT_NE(read(tInput::kStatus, 16) & 0x0800, 0u);
}

// The FIFO's data request follows the FIFO against the condition selected in bits 6-7 of 0x1AE: it
// stands while the condition holds, shows in the summary bit once enabled, reaches the line only
// through the group's gate, and falls with the read that takes the FIFO below the condition.
TEST_F(VirtualAnalogInput, TheDataRequestStandsWhileTheFIFOMeetsItsConditionAndFallsWithTheReads) {
  struct tCase {
    u32 condition;    // bits 6-7 of 0x1AE
    u32 readsToFall;  // of the 6 samples two scans leave in the FIFO of 8
  };
  const tCase cases[] = {{0, 6}, {3, 6}, {1, 3}};
  for (const tCase& test : cases) {
    SCOPED_TRACE(test.condition);
    write(tInput::kFIFOClear, 16, 1);
    write(tInput::kDataCondition, 16, test.condition << 6);
    write(tInput::kEnablesA, 16, 0);
    write(tInput::kGroupEnables, 16, 0);
    program(2);
    write(tInput::kTimingStart, 16, 1);
    board_.step(3);
    EXPECT_EQ(read(tInput::kStatus, 16) & tInput::kSummaryBit, 0u) << "not enabled";
    write(tInput::kEnablesA, 16, 0x0080);
    EXPECT_EQ(read(tInput::kStatus, 16) & tInput::kSummaryBit, tInput::kSummaryBit);
    EXPECT_FALSE(board_.isInterruptRaised()) << "group A is not gated";
    write(tInput::kGroupEnables, 16, 0x0800);
    EXPECT_TRUE(board_.isInterruptRaised());
    for (u32 n = 1; n < test.readsToFall; ++n) read(tInput::kFIFOData, 32);
    EXPECT_TRUE(board_.isInterruptRaised()) << "one read before it falls";
    read(tInput::kFIFOData, 32);
    EXPECT_FALSE(board_.isInterruptRaised());
    EXPECT_EQ(read(tInput::kStatus, 16) & tInput::kSummaryBit, 0u);
  }
  // Full asks for the whole FIFO, which two scans of three do not fill.
  write(tInput::kFIFOClear, 16, 1);
  write(tInput::kDataCondition, 16, 2u << 6);
  program(2);
  write(tInput::kTimingStart, 16, 1);
  board_.step(3);
  EXPECT_FALSE(board_.isInterruptRaised());
  EXPECT_FALSE(board_.isCauseStanding(tCause::a7)) << "data raise no cause of another source";
}

TEST_F(VirtualAnalogInput, AFreeRoundConvertsWhatTheFIFOTakesAndTheRestWaits) {
  program(100);
  write(tInput::kTimingStart, 16, 1);
  EXPECT_TRUE(board_.stepAtOnce(10));
  EXPECT_EQ(input_.scansConverted(), 2u) << "a third scan does not fit into 8 samples";
  EXPECT_TRUE(board_.isCauseStanding(tCause::a5));
  EXPECT_FALSE(board_.stepAtOnce(10)) << "a full FIFO moves nothing";
  EXPECT_EQ(drain(),
            (std::vector<u32>{0x03000000, 0x00000000, 0x05000000, 0x03000001, 0x00000001, 0x05000001}));
  EXPECT_TRUE(board_.stepAtOnce(1));
  EXPECT_EQ(input_.scansConverted(), 3u) << "no more scans than the round's ticks";
  EXPECT_FALSE(board_.isCauseStanding(tCause::a10));
}

// Channel 3 running round a ring of one block of two scans, and the FIFO selected to it.
class VirtualAnalogInputByDMA : public VirtualAnalogInput {
 protected:
  void SetUp() override {
    i32 status = 0;
    block_.allocate(24, nKOSVA::kMemBlockForDMA, 8, &status);
    descriptor_.allocate(12, nKOSVA::kMemBlockForDMA, 8, &status);
    ASSERT_EQ(status, 0);
    auto* words = reinterpret_cast<u32*>(descriptor_.getPointer());
    words[0] = 24;
    words[1] = u32(block_.getPhysicalAddress());
    words[2] = u32(descriptor_.getPhysicalAddress());
    const u32 window = tVirtualDmaEngine::kFirstWindow + 3 * tVirtualDmaEngine::kWindowStride;
    // Both sides of the channel and its descriptor fetch move 4-byte words (width code 3 in bits
    // 8-9); the device side reads the FIFO port of channel 3, port 7 in bits 16-18.
    board_.write(tVirtualPciBoard::kChipKind, tVirtualPciBoard::kChipIndex, window + 0x0C, 32, 0x300);
    board_.write(tVirtualPciBoard::kChipKind, tVirtualPciBoard::kChipIndex, window + 0x14, 32, 0x70300);
    board_.write(tVirtualPciBoard::kChipKind, tVirtualPciBoard::kChipIndex, window + 0x1C, 32, 0x300);
    board_.write(tVirtualPciBoard::kChipKind, tVirtualPciBoard::kChipIndex, window + 0x20, 32,
                 u32(descriptor_.getPhysicalAddress()));
    board_.write(tVirtualPciBoard::kChipKind, tVirtualPciBoard::kChipIndex, window, 32, 1);
  }
  std::vector<u32> ring() const {
    const auto* samples = reinterpret_cast<const u32*>(block_.getPointer());
    return {samples, samples + 6};
  }

  nKOSVA::tMemBlockReferenceBase block_, descriptor_;
};

TEST_F(VirtualAnalogInputByDMA, AFreeRoundConvertsAsLongAsTheChannelDrainsTheFIFO) {
  program(20);
  write(tInput::kDMASelect, 8, 8);  // the select code of channel 3
  write(tInput::kTimingStart, 16, 1);
  EXPECT_TRUE(board_.stepAtOnce(11));
  EXPECT_EQ(input_.scansConverted(), 11u) << "the FIFO of 8 samples held 33 in turn";
  EXPECT_EQ(dma_.getBlocksDone(3), 5u);
  EXPECT_EQ(input_.fifoCount(), 0u);
  EXPECT_EQ(ring(),
            (std::vector<u32>{0x0300000A, 0x0000000A, 0x0500000A, 0x03000009, 0x00000009, 0x05000009}))
      << "the last scan begins the sixth block";
  EXPECT_TRUE(board_.stepAtOnce(100));
  EXPECT_EQ(input_.scansConverted(), 20u) << "the count ends the run within a round";
  EXPECT_FALSE(input_.isRunning());
  EXPECT_TRUE(board_.isCauseStanding(tCause::a6));
}

TEST_F(VirtualAnalogInputByDMA, TheSelectedDMAChannelDrainsTheFIFOIntoHostMemory) {
  program(2);
  write(tInput::kDMASelect, 8, 8);  // the select code of channel 3
  write(tInput::kTimingStart, 16, 1);
  board_.step(3);
  EXPECT_EQ(ring(),
            (std::vector<u32>{0x03000000, 0x00000000, 0x05000000, 0x03000001, 0x00000001, 0x05000001}));
  EXPECT_EQ(input_.fifoCount(), 0u);
  EXPECT_EQ(dma_.getBlocksDone(3), 1u);
  // The transfer count reads what the last latch took: nothing before one, the block's 24 bytes after.
  const u32 window = tVirtualDmaEngine::kFirstWindow + 3 * tVirtualDmaEngine::kWindowStride;
  EXPECT_EQ(board_.read(tVirtualPciBoard::kChipKind, tVirtualPciBoard::kChipIndex, window + 0x18, 32), 0u);
  board_.write(tVirtualPciBoard::kChipKind, tVirtualPciBoard::kChipIndex, window, 32, 0x80000000);
  EXPECT_EQ(board_.read(tVirtualPciBoard::kChipKind, tVirtualPciBoard::kChipIndex, window + 0x18, 32), 24u);
  write(tInput::kDMASelect, 8, 0);
  write(tInput::kTimingCommand, 16, tInput::kHaltBit);
  EXPECT_FALSE(input_.isArmed());
}

// The channel's device side reaches the FIFO's port only when its configuration names it: set for
// channel 0's port 4, channel 3 moves nothing, and once set for port 7 it drains the FIFO.
TEST_F(VirtualAnalogInputByDMA, TheChannelMovesNothingWhileItsDeviceSideNamesAnotherPort) {
  const u32 deviceConfig = tVirtualDmaEngine::kFirstWindow + 3 * tVirtualDmaEngine::kWindowStride + 0x14;
  board_.write(tVirtualPciBoard::kChipKind, tVirtualPciBoard::kChipIndex, deviceConfig, 32, 0x40300);
  program(2);
  write(tInput::kDMASelect, 8, 8);
  write(tInput::kTimingStart, 16, 1);
  board_.step(3);
  EXPECT_EQ(input_.fifoCount(), 6u);
  EXPECT_EQ(dma_.getBlocksDone(3), 0u);
  board_.write(tVirtualPciBoard::kChipKind, tVirtualPciBoard::kChipIndex, deviceConfig, 32, 0x70300);
  board_.step(1);
  EXPECT_EQ(input_.fifoCount(), 0u);
  EXPECT_EQ(dma_.getBlocksDone(3), 1u);
}

}  // namespace
