// The virtual PCI board's core, driven as hardware is: register accesses by address and width.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/busdv/tBus.h"
#include "platform/kosva/tMemBlock.h"
#include "simulator/pci/tVirtualAnalogOutput.h"
#include "simulator/pci/tVirtualDigitalLines.h"
#include "simulator/pci/tVirtualDmaEngine.h"
#include "simulator/pci/tVirtualPciBoard.h"
#include "simulator/tMappedSpace.h"
// The module's declarations of the access functions that the simulator defines.
#include "source/acqrl/mmio.h"

using namespace nACQSIM;

namespace {

class tBoardTest : public ::testing::Test {
 protected:
  u8* at(u32 offset) { return board_.addressSpace(0, 0).base + offset; }
  tAccess w(u32 offset, u8 width, u32 value) {
    return {tSpaceId::controller, tDirection::write, width, offset, value};
  }
  tAccess r(u32 offset, u8 width, u32 value) {
    return {tSpaceId::controller, tDirection::read, width, offset, value};
  }

  tVirtualPciBoard board_;
};

}  // namespace

TEST_F(tBoardTest, ReadAndWriteRegistersAtOneOffsetAreApartAndSoAreWidths) {
  board_.setReadValue(tSpaceId::controller, 0x180, 32, 0x12345678);
  mmioWrite16(at(0x180), 0xBEEF);
  EXPECT_EQ(mmioRead32(at(0x180)), 0x12345678u);
  mmioWrite32(at(0x224), 0x00000000);
  board_.setReadValue(tSpaceId::controller, 0x110, 16, 0x1111);
  board_.setReadValue(tSpaceId::controller, 0x110, 32, 0x22222222);
  EXPECT_EQ(mmioRead16(at(0x110)), 0x1111u);
  EXPECT_EQ(mmioRead32(at(0x110)), 0x22222222u);
  board_.setReadValue(tSpaceId::controller, 0x009, 8, 0xFF);
  EXPECT_EQ(mmioRead8(at(0x009)), 255u);
  mmioWrite8(at(0x009), 0x5A);
  EXPECT_EQ(mmioRead8(at(0x009)), 255u);

  EXPECT_EQ(board_.accessLog(),
            (std::vector<tAccess>{w(0x180, 16, 0xBEEF), r(0x180, 32, 0x12345678), w(0x224, 32, 0),
                                  r(0x110, 16, 0x1111), r(0x110, 32, 0x22222222), r(0x009, 8, 0xFF),
                                  w(0x009, 8, 0x5A), r(0x009, 8, 0xFF)}));
  EXPECT_TRUE(board_.decodeFaults().empty());
  EXPECT_EQ(board_.written(tSpaceId::controller, 0x180, 16), 0xBEEFu);
}

TEST_F(tBoardTest, AccessesThatHitNoRegisterAreDecodeFaults) {
  mmioWrite32(at(0x180), 1);  // a 16-bit write register
  mmioRead16(at(0x176));      // write only
  mmioWrite16(at(0x268), 2);  // an 8-bit run
  mmioWrite8(at(0x26B), 3);   // the run's last register
  mmioRead32(at(0x10C));      // the counter window's 16-bit register
  EXPECT_EQ(board_.decodeFaults(),
            (std::vector<tAccess>{w(0x180, 32, 1), r(0x176, 16, 0), w(0x268, 16, 2), r(0x10C, 32, 0)}));
}

// In a DMA channel window of the bus-interface chip only the channel's registers decode: the operation
// register takes writes, the status reads; the chip's registers outside the windows take any access.
TEST_F(tBoardTest, AChannelWindowOfTheChipDecodesOnlyItsRegisters) {
  const auto chip = [](tDirection direction, u32 offset) {
    return tAccess{tSpaceId::chip, direction, 32, offset, 0};
  };
  board_.write(1, 2, 0x520, 32, 0);  // the descriptor address
  board_.write(1, 2, 0x624, 32, 0);  // no register of channel 1
  (void)board_.read(1, 2, 0x700, 32);
  board_.write(1, 2, 0x73C, 32, 0);
  (void)board_.read(1, 2, 0x83C, 32);
  board_.write(1, 2, 0x0C4, 32, 0);
  board_.write(1, 2, 0x540, 32, 0);
  EXPECT_EQ(board_.decodeFaults(),
            (std::vector<tAccess>{chip(tDirection::write, 0x624), chip(tDirection::read, 0x700),
                                  chip(tDirection::write, 0x73C)}));
}

TEST_F(tBoardTest, BracketsNestAndMayStayOpen) {
  mmioWrite16(at(0x190), 0x0010);
  mmioWrite16(at(0x190), 0x0010);
  mmioWrite16(at(0x190), 0x0020);
  mmioWrite16(at(0x190), 0x0100);
  EXPECT_EQ(board_.bracketDepth(tEngine::analogInput), 1u);
  EXPECT_EQ(board_.bracketDepth(tEngine::analogOutput), 1u);
  mmioWrite16(at(0x190), 0x0300);
  mmioWrite16(at(0x190), 0x0200);
  EXPECT_EQ(board_.bracketDepth(tEngine::analogInput), 0u);
  EXPECT_EQ(board_.bracketDepth(tEngine::analogOutput), 0u);
}

TEST_F(tBoardTest, TheLineStaysRaisedWhileAnEnabledCauseStands) {
  board_.raiseCause(tCause::a6);
  EXPECT_FALSE(board_.isInterruptRaised());
  EXPECT_EQ(mmioRead16(at(0x104)), 0x0040u);  // shown, not enabled: no summary
  EXPECT_EQ(mmioRead16(at(0x136)), 0x8000u) << "the end of the acquisition, also in the second status";
  mmioWrite16(at(0x192), 0x0001);
  EXPECT_EQ(mmioRead16(at(0x104)), 0x8040u);
  EXPECT_FALSE(board_.isInterruptRaised());  // group A is not enabled
  mmioWrite16(at(0x176), 0x0800);
  EXPECT_TRUE(board_.isInterruptRaised());
  mmioWrite16(at(0x104), 0x0200);  // another cause's acknowledge
  EXPECT_TRUE(board_.isInterruptRaised());
  mmioWrite16(at(0x104), 0x0100);
  EXPECT_FALSE(board_.isInterruptRaised());
  EXPECT_FALSE(board_.isCauseStanding(tCause::a6));
  EXPECT_EQ(mmioRead16(at(0x136)), 0u);
}

TEST_F(tBoardTest, CausesOfEveryGroupFollowTheirOwnEnables) {
  struct tCase {
    tCause cause;
    std::vector<std::pair<u32, u32>> enable;  // (offset, 16-bit value) written before, then strobes
    u32 strobe;                               // command register value, 0 for none
    u32 ackOffset, ackWidth, ackValue;
  };
  const tCase cases[] = {
      {tCause::b7, {{0x196, 0x0001}, {0x176, 0x8000}}, 0, 0x106, 16, 0x0100},
      {tCause::counter0, {{0x1B8, 0x0005}, {0x176, 0x0800}}, 0, 0x104, 16, 0x8000},
      {tCause::command20, {}, 0x0100, 0x224, 32, 0x8000},
  };
  for (const tCase& test : cases) {
    tVirtualPciBoard board;
    u8* base = board.addressSpace(0, 0).base;
    board.raiseCause(test.cause);
    for (const auto& [offset, value] : test.enable) mmioWrite16(base + offset, static_cast<u16>(value));
    if (test.strobe != 0) {
      mmioWrite8(base + 0x088, 0x01);
      mmioWrite32(base + 0x224, test.strobe);
    }
    EXPECT_TRUE(board.isInterruptRaised()) << static_cast<int>(test.cause);
    if (test.ackWidth == 32) mmioWrite32(base + test.ackOffset, test.ackValue);
    if (test.ackWidth == 16) mmioWrite16(base + test.ackOffset, static_cast<u16>(test.ackValue));
    EXPECT_FALSE(board.isInterruptRaised()) << static_cast<int>(test.cause);
  }

  u8* base = board_.addressSpace(0, 0).base;
  board_.raiseChange(0x4, 0);
  mmioWrite32(base + 0x248, 0xFF);
  EXPECT_TRUE(board_.isInterruptRaised());
  EXPECT_EQ(mmioRead32(base + 0x240), 0x4u);
  mmioWrite32(base + 0x250, 0xFFFFFFFF);
  EXPECT_FALSE(board_.isInterruptRaised());
}

TEST_F(tBoardTest, InjectedReadsComeFirstThenTheRegisterReadsAsBefore) {
  board_.setReadValue(tSpaceId::controller, 0x084, 16, 0x0000);
  board_.injectReads(tSpaceId::controller, 0x084, 16, {0x0001, 0x0001});
  EXPECT_EQ(mmioRead16(at(0x084)), 1u);
  EXPECT_EQ(mmioRead16(at(0x084)), 1u);
  EXPECT_EQ(mmioRead16(at(0x084)), 0u);
}

TEST_F(tBoardTest, AnAddressOutsideEveryBoardIsAStrayAccess) {
  const u64 before = tMappedSpace::strayAccesses();
  u32 elsewhere = 0;
  EXPECT_EQ(mmioRead32(&elsewhere), 0xFFFFFFFFu);
  EXPECT_EQ(tMappedSpace::strayAccesses(), before + 1);
}

namespace {
class tCounting final : public iBoardFunction {
 public:
  void advance(tVirtualPciBoard&, u64 tick) override {
    last = tick;
    ++ticks;
  }
  bool isIdle() override { return idle; }
  u64 last = 0;
  u64 ticks = 0;
  bool idle = false;
};
}  // namespace

TEST_F(tBoardTest, TheClockStepsItsFunctionsAndStandsStillWhenStalled) {
  tCounting function;
  tBoardMembership membership(board_, nullptr, &function);
  board_.step(3);
  EXPECT_EQ(function.last, 3u);
  board_.stall(true);
  board_.step(5);
  EXPECT_EQ(board_.now(), 3u);
  board_.stall(false);
  board_.step(1);
  EXPECT_EQ(function.last, 4u);
}

TEST_F(tBoardTest, AFreeRoundAdvancesAFunctionTickByTickUntilItIsIdle) {
  tCounting function;
  tBoardMembership membership(board_, nullptr, &function);
  EXPECT_FALSE(board_.stepAtOnce(4)) << "it moved no samples";
  EXPECT_EQ(function.last, 4u);
  EXPECT_EQ(function.ticks, 4u);
  function.idle = true;
  board_.stepAtOnce(6);
  EXPECT_EQ(function.ticks, 5u) << "an idle function is advanced once";
  EXPECT_EQ(board_.now(), 10u) << "the board's time moved by the whole round";
  board_.stall(true);
  board_.stepAtOnce(6);
  EXPECT_EQ(board_.now(), 10u);
}

namespace {
// A part of the board that holds one register, raises the line and counts the ticks it sees.
class tPart final : public iRegisterModel, public iBoardFunction {
 public:
  explicit tPart(tVirtualPciBoard& board) : membership_(board, this, this) {}
  bool readRegister(tSpaceId space, u32 offset, u32, u32& value) override {
    if (space != tSpaceId::controller || offset != 0x180) return false;
    value = 0x5A5A;
    return true;
  }
  void writeRegister(tSpaceId, u32, u32, u32) override {}
  bool isRaised() override { return true; }
  void advance(tVirtualPciBoard&, u64) override { ticks.fetch_add(1); }
  std::atomic<u64> ticks{0};

 private:
  tBoardMembership membership_;
};
}  // namespace

TEST_F(tBoardTest, APartLeavesTheBoardWhenItGoes) {
  u64 ticks = 0;
  {
    tPart part(board_);
    EXPECT_TRUE(board_.isInterruptRaised());
    EXPECT_EQ(mmioRead32(at(0x180)), 0x5A5Au);
    board_.step(2);
    ticks = part.ticks;
  }
  EXPECT_EQ(ticks, 2u);
  EXPECT_FALSE(board_.isInterruptRaised());
  EXPECT_EQ(mmioRead32(at(0x180)), 0u);
  board_.step(1);
  EXPECT_EQ(board_.now(), 3u);
}

// The line asks for its level and the clock ticks on threads of their own, as a bench's do, while parts
// come and go: none is asked or advanced once it has gone.
TEST_F(tBoardTest, PartsComeAndGoWhileTheLineAndTheClockRun) {
  std::atomic<bool> running{true};
  std::thread line([&] {
    while (running) (void)board_.isInterruptRaised();
  });
  std::thread clock([&] {
    while (running) board_.step(1);
  });
  for (u32 i = 0; i < 2000; ++i) {
    auto part = std::make_unique<tPart>(board_);
    (void)mmioRead32(at(0x180));
  }
  running = false;
  line.join();
  clock.join();
  EXPECT_FALSE(board_.isInterruptRaised());
}

// A connector with fewer lines has nothing on the others: what the controller drives there reads 0, and
// what outside drives there neither shows nor raises a change.
TEST_F(tBoardTest, LinesTheConnectorLacksReadZeroAndRaiseNoChange) {
  tVirtualDigitalLines lines(board_);
  lines.setLines(2, 8);
  for (u32 select = 0x1D0; select <= 0x1DA; select += 2) mmioWrite16(at(select), 0x4210);
  mmioWrite16(at(0x172), 0xFFFF);
  mmioWrite16(at(0x1DE), 0xA5A5);
  EXPECT_EQ(mmioRead16(at(0x1DC)), 0x00A5u);
  EXPECT_EQ(lines.pfiLevels(), 0x00A5u);
  mmioWrite32(at(0x240), 0xFFFFFFFF);
  lines.drivePort0(0x0000000C);
  EXPECT_EQ(mmioRead32(at(0x024)), 0u);
  EXPECT_EQ(mmioRead32(at(0x240)), 0u);
  lines.drivePort0(0x0000000D);
  EXPECT_EQ(lines.port0Levels(), 0x1u);
  EXPECT_EQ(mmioRead32(at(0x240)), 0x1u);
}

// A PFI output drives its value only while its output select (five bits a line, three lines a
// register from 0x1D0) is the static value 16; on a board without port 0 the output-only lines 6 to 9
// drive only while the output-lines enable (0x267) is set.
TEST_F(tBoardTest, APFIOutputDrivesItsValueOnlyWithTheStaticSelect) {
  tVirtualDigitalLines lines(board_);
  mmioWrite16(at(0x172), 0x00FF);
  mmioWrite16(at(0x1DE), 0x00FF);
  mmioWrite16(at(0x1D0), 0x4210);
  mmioWrite16(at(0x1D2), 0x0070);
  EXPECT_EQ(mmioRead16(at(0x1DC)), 0x000Fu);
  mmioWrite16(at(0x1D2), 0x4210);
  mmioWrite16(at(0x1D4), 0x0210);
  EXPECT_EQ(mmioRead16(at(0x1DC)), 0x00FFu);
  EXPECT_EQ(lines.pfiLevels(), 0x00FFu);

  lines.setLines(0, 10);
  mmioWrite16(at(0x172), 0x03C0);
  mmioWrite16(at(0x1DE), 0x03C0);
  mmioWrite16(at(0x1D4), 0x4210);
  mmioWrite16(at(0x1D6), 0x4210);
  EXPECT_EQ(mmioRead16(at(0x1DC)), 0u);
  mmioWrite8(at(0x267), 1);
  EXPECT_EQ(mmioRead16(at(0x1DC)), 0x03C0u);
  mmioWrite8(at(0x267), 0);
  EXPECT_EQ(lines.pfiLevels(), 0u);
}

// The output clock starts only from a halt: a second start of a generation that was not halted is
// refused and recorded beside the accesses that hit no register; after a halt a start is taken again.
TEST_F(tBoardTest, AStartOfTheOutputClockThatWasNotHaltedIsRefused) {
  tVirtualAnalogOutput output(board_, 16, nullptr);
  mmioWrite16(at(0x10A), 0x0001);
  EXPECT_TRUE(board_.decodeFaults().empty());
  mmioWrite16(at(0x10A), 0x0021);
  EXPECT_EQ(board_.decodeFaults(), (std::vector<tAccess>{w(0x10A, 16, 0x0021)}));
  mmioWrite16(at(0x112), 0x2000);
  mmioWrite16(at(0x10A), 0x0001);
  EXPECT_EQ(board_.decodeFaults().size(), 1u);
}

// A register whose every bit is known takes no write that sets another: the analog input's command has
// bits 0, 2 and 5 to 13, the analog output's arm options bits 4, 5, 6, 10 and 12, the control flags bits
// 0 to 5 and 11, the brackets bits 0, 1, 4, 5, 8 and 9; the enables of group A bits 0 to 8, of group B
// bits 0 to 6 and 8 to 10, of group C bits 0 to 3; the group gates bits 11 and 15, the command group's
// gate bit 0; the correlated-digital command bits 0 to 17 and 19, its input configuration bits 0 to 5
// and 9 to 13, its output configuration bits 0 to 5 and 8 to 13. Each row writes every bit the register
// has, then one bit it lacks.
TEST_F(tBoardTest, AWriteOfABitTheRegisterLacksIsRefused) {
  struct tRow {
    u32 offset;
    u8 width;
    u32 taken;
    u32 refused;
  };
  constexpr tRow kRows[] = {
      {0x19C, 16, 0x1470, 0x0830}, {0x18C, 16, 0x083F, 0x0040}, {0x190, 16, 0x0333, 0x0040},
      {0x192, 16, 0x01FF, 0x0200}, {0x196, 16, 0x077F, 0x0080}, {0x0A0, 8, 0x0F, 0x10},
      {0x176, 16, 0x8800, 0x0400}, {0x088, 8, 0x01, 0x02},      {0x224, 32, 0x000BFFFF, 0x00040000},
      {0x228, 32, 0x3E3F, 0x0100}, {0x22C, 32, 0x3F3F, 0x0080}, {0x110, 16, 0x3FE5, 0x0010},
  };
  std::vector<tAccess> refused;
  for (const tRow& row : kRows) {
    board_.write(0, 0, row.offset, row.width, row.taken);
    board_.write(0, 0, row.offset, row.width, row.refused);
    refused.push_back(w(row.offset, row.width, row.refused));
  }
  mmioWrite16(at(0x17C), 0xFFFF);
  EXPECT_EQ(board_.decodeFaults(), refused);
}

// A DMA channel moves 4-byte elements only and fetches its descriptors as 4-byte words: a start while
// its memory side, device side or descriptor fetch is set for another width (bits 8-9, code 3 for 4
// bytes) is refused.
TEST_F(tBoardTest, ADMAChannelSetForAnotherWidthRefusesToStart) {
  tVirtualDmaEngine dma(board_);
  const auto chip = [&](u32 offset, u32 value) { board_.write(1, 2, offset, 32, value); };
  chip(0x50C, 0x0300);
  chip(0x514, 0x0200);
  chip(0x51C, 0x0300);
  chip(0x500, 1);
  chip(0x514, 0x0300);
  chip(0x51C, 0x0200);
  chip(0x500, 1);
  chip(0x51C, 0x0300);
  chip(0x500, 1);
  EXPECT_EQ(board_.decodeFaults(), (std::vector<tAccess>{{tSpaceId::chip, tDirection::write, 32, 0x500, 1},
                                                         {tSpaceId::chip, tDirection::write, 32, 0x500, 1}}));
}

// The operation register of a channel takes its four words, start, stop, acknowledge and latch, each
// alone; any other word, a sum of two of them too, is refused.
TEST_F(tBoardTest, ADMAChannelsOperationRegisterTakesOnlyItsFourWords) {
  tVirtualDmaEngine dma(board_);
  const auto chip = [&](u32 offset, u32 value) { board_.write(1, 2, offset, 32, value); };
  for (const u32 config : {0x60C, 0x614, 0x61C}) chip(config, 0x0300);
  for (const u32 taken : {1u, 4u, 32u, 0x80000000u}) chip(0x600, taken);
  EXPECT_TRUE(board_.decodeFaults().empty());
  std::vector<tAccess> refused;
  for (const u32 word : {0u, 2u, 8u, 16u, 33u, 0x40000000u, 0x80000004u}) {
    chip(0x600, word);
    refused.push_back({tSpaceId::chip, tDirection::write, 32, 0x600, word});
  }
  EXPECT_EQ(board_.decodeFaults(), refused);
}

// A channel's interrupt is enabled by all four enable bits of its control register together and stays
// so, through a stop and an abort, until its disable bit.
TEST_F(tBoardTest, ADMAChannelsInterruptStaysEnabledUntilItsDisableBit) {
  tVirtualDmaEngine dma(board_);
  const auto chip = [&](u32 offset, u32 value) { board_.write(1, 2, offset, 32, value); };
  chip(0x704, 0x81080000);
  EXPECT_FALSE(dma.isInterruptEnabled(2));
  chip(0x704, 0x81090000);
  EXPECT_TRUE(dma.isInterruptEnabled(2));
  EXPECT_FALSE(dma.isInterruptEnabled(1));
  chip(0x700, 4);
  chip(0x704, 0x40000000);
  EXPECT_TRUE(dma.isInterruptEnabled(2));
  chip(0x704, 0x00040000);
  EXPECT_FALSE(dma.isInterruptEnabled(2));
}

// A generation takes its scans from the FIFO only when the arm options said so as its clock started;
// otherwise its updates leave the FIFO as it is and the DACs at what their value registers hold.
TEST_F(tBoardTest, TheOutputClockTakesTheFIFOOnlyWhenArmedForIt) {
  tVirtualAnalogOutput output(board_, 16, nullptr);
  mmioWrite8(at(0x0C2), 0);
  mmioWrite16(at(0x14C), 0x0700);
  mmioWrite32(at(0x160), 1);
  mmioWrite16(at(0x112), 0x0080);
  mmioWrite32(at(0x0A4), 11);
  mmioWrite32(at(0x0A4), 22);
  mmioWrite16(at(0x19C), 0x0030);
  mmioWrite16(at(0x10A), 0x0001);
  board_.step(4);
  EXPECT_EQ(output.updates(), 2u);
  EXPECT_EQ(output.fifoCount(), 2u);
  EXPECT_TRUE(output.outputs(0).empty());

  mmioWrite16(at(0x112), 0x2000);
  mmioWrite16(at(0x19C), 0x0430);
  mmioWrite16(at(0x10A), 0x0001);
  board_.step(4);
  EXPECT_EQ(output.outputs(0), (std::vector<i32>{11, 22}));
  EXPECT_EQ(output.fifoCount(), 0u);
  EXPECT_TRUE(board_.decodeFaults().empty());
}

// The update clock ticks from the interval timer, update source 28 in bits 6-10 of the mode register;
// a generation started on any other source (24 here) makes no update until the source is the timer.
TEST_F(tBoardTest, TheOutputClockUpdatesOnlyFromTheIntervalTimer) {
  tVirtualAnalogOutput output(board_, 16, nullptr);
  mmioWrite8(at(0x0C2), 0);
  mmioWrite16(at(0x14C), 0x0620);
  mmioWrite16(at(0x10A), 0x0001);
  board_.step(3);
  EXPECT_EQ(output.updates(), 0u);
  EXPECT_TRUE(output.isRunning());
  mmioWrite16(at(0x14C), 0x0720);
  board_.step(3);
  EXPECT_EQ(output.updates(), 3u);
  EXPECT_TRUE(board_.decodeFaults().empty());
}

// The buffer count is a load register like the update count: a finite generation of 2 updates a buffer
// ends after one buffer while 0x158 was written without its load strobe (command bit 5), and after the
// two buffers the register holds once the strobe took them. A generation that ended at its count is not
// halted until the halt bit.
TEST_F(tBoardTest, TheBufferCounterTakesItsCountOnlyAtItsLoadStrobe) {
  tVirtualAnalogOutput output(board_, 16, nullptr);
  mmioWrite8(at(0x0C2), 0);
  mmioWrite16(at(0x14C), 0x0720);
  mmioWrite32(at(0x158), 1);
  mmioWrite32(at(0x160), 1);
  mmioWrite16(at(0x112), 0x0080);
  mmioWrite16(at(0x10A), 0x0001);
  board_.step(6);
  EXPECT_EQ(output.updates(), 2u);
  EXPECT_FALSE(output.isRunning());
  EXPECT_FALSE(output.isHalted());

  mmioWrite16(at(0x112), 0x2000);
  EXPECT_TRUE(output.isHalted());
  mmioWrite16(at(0x112), 0x0020);
  mmioWrite16(at(0x10A), 0x0001);
  board_.step(6);
  EXPECT_EQ(output.updates(), 6u);
  EXPECT_FALSE(output.isRunning());
  EXPECT_TRUE(board_.decodeFaults().empty());
}

// A generation of a first buffer of 3 updates and a later one of 2, held after 1 and after 4: the update
// counter counts the buffer's updates left less one down, the buffer counter the buffers after the
// current one, and each reads as its latch bit (command 2 bit 12, bit 10) last took it; after the
// last update the update counter is 0xFFFFFFFF.
TEST_F(tBoardTest, TheOutputCountersReadAsTheirLatchesLastTookThem) {
  tVirtualAnalogOutput output(board_, 16, nullptr);
  const auto latched = [&](u32 latches) {
    mmioWrite16(at(0x10A), latches);
    const std::pair<u32, u32> counters{mmioRead32(at(0x128)), mmioRead32(at(0x124))};
    mmioWrite16(at(0x10A), 0);
    return counters;
  };
  using tCounters = std::pair<u32, u32>;
  mmioWrite8(at(0x0C2), 0);
  mmioWrite16(at(0x14C), 0x0720);
  mmioWrite32(at(0x158), 1);
  mmioWrite32(at(0x160), 2);
  mmioWrite16(at(0x112), 0x00A0);
  mmioWrite32(at(0x160), 1);
  output.holdAt(1);
  mmioWrite16(at(0x10A), 0x0001);
  board_.step(4);
  EXPECT_EQ(output.generated(), 1u);
  EXPECT_EQ(latched(0x0000), (tCounters{0, 0})) << "nothing latched yet";
  EXPECT_EQ(latched(0x1400), (tCounters{1, 1}));

  output.holdAt(4);
  board_.step(6);
  EXPECT_EQ(output.generated(), 4u);
  EXPECT_TRUE(output.isRunning());
  EXPECT_EQ(latched(0x0800), (tCounters{1, 1})) << "bit 11 latches neither";
  EXPECT_EQ(latched(0x0400), (tCounters{1, 0}));
  EXPECT_EQ(latched(0x1000), (tCounters{0, 0}));

  output.holdAt(tVirtualAnalogOutput::kNoHold);
  board_.step(4);
  EXPECT_EQ(output.generated(), 5u);
  EXPECT_FALSE(output.isRunning());
  EXPECT_EQ(latched(0x1400), (tCounters{0xFFFFFFFF, 0}));
  EXPECT_TRUE(board_.decodeFaults().empty());
}

// A scan from the FIFO is as many samples as bits 6-9 of the timebase register say, plus one, and its
// sample k goes to the channel at place k: two samples a scan give channel 1 (place 0) and channel 0
// (place 1) one each; three samples a scan leave the third to no channel.
TEST_F(tBoardTest, AScanTakesTheSamplesTheTimebaseRegisterCounts) {
  tVirtualAnalogOutput output(board_, 16, nullptr);
  const auto generate = [&](u32 timebase, std::initializer_list<u32> samples) {
    mmioWrite16(at(0x1AC), timebase);
    for (const u32 sample : samples) mmioWrite32(at(0x0A4), sample);
    mmioWrite16(at(0x10A), 0x0001);
    board_.step(4);
    mmioWrite16(at(0x112), 0x2000);
  };
  mmioWrite8(at(0x0C2 + 4), 0);
  mmioWrite8(at(0x0C2), 1);
  mmioWrite16(at(0x14C), 0x0720);
  mmioWrite32(at(0x160), 1);
  mmioWrite16(at(0x112), 0x0080);
  mmioWrite16(at(0x19C), 0x0430);
  generate(0x0040, {11, 22, 33, 44});
  EXPECT_EQ(output.outputs(1), (std::vector<i32>{11, 33}));
  EXPECT_EQ(output.outputs(0), (std::vector<i32>{22, 44}));
  generate(0x0080, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(output.outputs(1), (std::vector<i32>{11, 33, 1, 4}));
  EXPECT_EQ(output.outputs(0), (std::vector<i32>{22, 44, 2, 5}));
  EXPECT_EQ(output.fifoCount(), 0u);
  EXPECT_TRUE(board_.decodeFaults().empty());
}

// A descriptor that a started channel cannot follow stops it and is kept, in the order met, with its
// words and what was wrong with it: one in no memory, one of a byte count of 0 or no multiple of 4,
// and one over a block in no memory.
TEST_F(tBoardTest, ADMADescriptorAChannelCannotFollowIsKeptAsAFault) {
  tVirtualDmaEngine dma(board_);
  nKOSVA::tMemBlockReferenceBase descriptors;
  i32 word = 0;
  descriptors.allocate(3 * 12, nKOSVA::kMemBlockForDMA, 8, &word);
  ASSERT_EQ(word, 0);
  const u32 base = u32(descriptors.getPhysicalAddress());
  const u32 entries[9] = {0, base, base, 6, base, base, 16, 0x20, base};
  std::memcpy(descriptors.getPointer(), entries, sizeof entries);
  const auto chip = [&](u32 offset, u32 value) { board_.write(1, 2, offset, 32, value); };
  for (const u32 config : {0x60C, 0x614, 0x61C}) chip(config, 0x0300);
  for (const u32 descriptor : {0x10u, base, base + 12, base + 24}) {
    chip(0x620, descriptor);
    chip(0x600, 1);
    EXPECT_FALSE(dma.isRunning(1));
  }
  EXPECT_EQ(dma.getFaults(1), 4u);
  EXPECT_EQ(dma.faultCount(), 4u);
  const char* kCount = "its byte count is no nonzero multiple of 4";
  EXPECT_EQ(dma.faults(),
            (std::vector<tDmaFault>{{1, 0x10, false, 0, 0, 0, "it lies in no memory"},
                                    {1, base, true, 0, base, base, kCount},
                                    {1, base + 12, true, 6, base, base, kCount},
                                    {1, base + 24, true, 16, 0x20, base, "its block lies in no memory"}}));
  EXPECT_EQ(describeDmaFault(dma.faults()[0]), "DMA channel 1, descriptor 0x00000010: it lies in no memory");
  char expected[160];
  std::snprintf(
      expected, sizeof expected,
      "DMA channel 1, descriptor 0x%08X {0x00000010 bytes at 0x00000020, next 0x%08X}: its block lies "
      "in no memory",
      base + 24, base);
  EXPECT_EQ(describeDmaFault(dma.faults()[3]), expected);
}
