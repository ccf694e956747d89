#include <gtest/gtest.h>

#include <vector>

#include "platform/kosva/tMemBlock.h"
#include "simulator/pci/tVirtualAnalogInput.h"

namespace {

using namespace nACQSIM;
using tInput = tVirtualAnalogInput;

constexpr u32 kKind = tVirtualPciBoard::kControllerKind, kIndex = tVirtualPciBoard::kControllerIndex;

class VirtualAnalogInput : public ::testing::Test {
 protected:
  void write(u32 offset, u32 width, u32 value) { board_.write(kKind, kIndex, offset, width, value); }
  u32 read(u32 offset, u32 width) { return board_.read(kKind, kIndex, offset, width); }
  // Programs channels 3, 0 and 5 and a counted run of `scans`, then arms, as the module does.
  void program(u32 scans) {
    write(tInput::kScanListClear, 16, 1);
    for (const u32 channel : {3u, 0u, 5u}) write(tInput::kScanListEntry, 16, 0x4000 | (4u << 9) | channel);
    write(tInput::kFIFOClear, 16, 1);
    write(tInput::kScanCount, 32, scans - 1);
    write(tInput::kTimingCommand, 16, tInput::kLoadPulseBit);
    write(tInput::kTimingCommand, 16, tInput::kArmBits);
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
  write(tInput::kScanCount, 32, 1);
  write(tInput::kTimingCommand, 16, tInput::kArmBits);
  write(tInput::kTimingStart, 16, 1);
  board_.step(5);
  EXPECT_EQ(input_.scansConverted(), 5u);
  EXPECT_TRUE(input_.isRunning()) << "no count was loaded";
  write(tInput::kTimingCommand, 16, tInput::kHaltBit);
  write(tInput::kFIFOClear, 16, 1);
  write(tInput::kTimingCommand, 16, tInput::kLoadPulseBit);
  write(tInput::kTimingCommand, 16, tInput::kArmBits);
  write(tInput::kTimingStart, 16, 1);
  board_.step(5);
  EXPECT_EQ(input_.scansConverted(), 2u) << "the arm counts afresh";
  EXPECT_FALSE(input_.isRunning());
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
