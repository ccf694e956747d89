// The timing engines' register sequences on the virtual PCI board, as literal access traces.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "platform/busdv/tBus.h"
#include "platform/kosva/tClock.h"
#include "simulator/pci/tVirtualPciBoard.h"
#include "source/acqrl/zarvo/tZarvoHelper.h"
#include "tests/acqrl/virtualController.h"
#include "tests/support/accessTrace.h"

using nACQRT100::tZarvoHelper;
using namespace nACQTEST;
using nERTRC100::tStatus2;

namespace {

// The two writes to 0x190 that frame a sequence. A trace with one at each end shows that the
// register writes between them went out inside the frame; AI and AO use different bits, so a frame
// of the wrong engine fails the comparison.
const tAccess kAIOpen = w16(0x190, 0x0010), kAIClose = w16(0x190, 0x0100);
const tAccess kAOOpen = w16(0x190, 0x0020), kAOClose = w16(0x190, 0x0200);

// Keeps one board, map and helper for a whole test, so a later call in the same test meets the
// softcopies an earlier one left. The constructor settles the map and clears the log, so a trace
// starts with the test's own accesses.
class tHelperTest : public ::testing::Test {
 protected:
  tHelperTest() {
    settle(map_, status_);
    board_.clearLog();
  }
  ~tHelperTest() override { bus_.unmapAddressSpace(handle_); }

  // Every write register is dirty after construction; write each once so traces show changes only.
  static void settle(nACQRT100::tZarvo& map, tStatus2& status) {
    for (u32 i = 0; i < nACQRT100::tZarvoMap::kRegisterCount; ++i)
      map.flush(nACQRT100::nZarvo::tRegister{i}, 0, &status);
  }

  // Declaration order matters from here on: the bus is built on the board, the handle comes from
  // the bus, and the map takes the bus, the handle and the status. Members are destroyed in
  // reverse after the destructor body, so the unmap there still finds a live bus.
  nACQSIM::tVirtualPciBoard board_;
  nBUSDV100::tBus bus_{board_};
  u32 handle_ = bus_.mapAddressSpace(0, 0, 0, nullptr);
  tStatus2 status_;
  nACQRT100::tZarvo map_{&bus_, handle_, &status_};
  tZarvoHelper helper_{&map_};
};

// One row of the table: run drives a fresh helper, and trace is the complete expected log, with
// order, width, offset and value all significant. The name labels a failure.
struct tSequenceCase {
  const char* name;
  std::function<void(tZarvoHelper&, tStatus2*)> run;
  std::vector<tAccess> trace;
};

}  // namespace

TEST_F(tHelperTest, EachSequenceWritesItsTrace) {
  // Some counts reach the registers less one. For the AO interval counter, 5, 10 and 20 go out as
  // 4, 9 and 19; for the AO buffer counters, 8 and 5 go out as 7 and 4. The AI timers take their
  // counts unchanged: 99 is written as 99.
  const tSequenceCase cases[] = {
      {"reset AI",
       [](tZarvoHelper& h, tStatus2* s) { h.resetAITimingEngine(s); },
       {w16(0x190, 0x0001), kAIOpen, w16(0x192, 0), w16(0x104, 0x0080), w16(0x104, 0x0100),
        w16(0x104, 0x0200), w16(0x104, 0x0400), w16(0x104, 0x0800), w16(0x104, 0x1000), w16(0x104, 0x2000),
        w16(0x108, 0), w16(0x118, 0x000C), w16(0x11A, 0), w16(0x1AE, 0), w16(0x178, 0), w16(0x19A, 0),
        w16(0x17C, 0), w16(0x17E, 0), kAIClose}},
      {"AI FIFO mode",
       [](tZarvoHelper& h, tStatus2* s) { h.programAIFIFOMode(1, 2, 1, s); },
       {kAIOpen, w16(0x178, 0x0201), w16(0x19A, 0x0400), kAIClose}},
      {"AI config strobe",
       [](tZarvoHelper& h, tStatus2* s) { h.setAIConfigStrobe(s); },
       {w16(0x110, 0x0004)}},
      {"convert timer",
       [](tZarvoHelper& h, tStatus2* s) { h.loadConvertTimer(99, 99, 0, 6, s); },
       {kAIOpen, w32(0x11C, 99), w32(0x120, 99), kFlush, w16(0x110, 0x0200), kFlush, w16(0x11A, 0x00E0),
        kAIClose}},
      {"sample interval timer",
       [](tZarvoHelper& h, tStatus2* s) { h.loadSampleIntervalTimer(1, 2, 0, 0, s); },
       {kAIOpen, w32(0x12C, 1), w32(0x130, 2), kFlush, w16(0x110, 0x0800), kFlush, w16(0x11A, 0x0300),
        kAIClose}},
      {"divisor",
       [](tZarvoHelper& h, tStatus2* s) { h.loadDivisor(7, s); },
       {kAIOpen, w16(0x180, 7), kFlush, w16(0x110, 0x0080), kFlush, kAIClose}},
      {"AI timing commands",
       [](tZarvoHelper& h, tStatus2* s) { h.strobeAITimingCommands(0, 0, 1, 0, s); },
       {w16(0x110, 0x1440)}},
      {"start strobes",
       [](tZarvoHelper& h, tStatus2* s) {
         // Of these four strobes just the bit 13 one is framed by the open and close writes,
         // although the bit 0 one also has Locked in its name. The second write to 0x108 is 0x0001
         // and not 0x0005, so the earlier 0x0004 is not carried along.
         h.strobeCommandBit0Locked(s);
         h.writeStartStrobe4(s);
         h.writeStartStrobe1(s);
         h.strobeCommandBit13Locked(s);
       },
       {w16(0x110, 0x0001), w16(0x108, 0x0004), w16(0x108, 0x0001), kAIOpen, w16(0x110, 0x2000), kAIClose}},
      {"AO timing modes",
       [](tZarvoHelper& h, tStatus2* s) { h.programAOTimingModes(2, 1, 0, 1, 0, s); },
       {kAOOpen, w16(0x1AC, 0x0002), w16(0x19C, 0x1040), w16(0x18C, 0x0001), kAOClose}},
      {"AO update source",
       [](tZarvoHelper& h, tStatus2* s) { h.programAOUpdateSource(5, 1, 0, 0, 1, 1, 1, s); },
       {kAOOpen, w16(0x14C, 0x0001), w16(0x186, 0x6005), w16(0x18C, 0x0800), kAOClose}},
      {"AO interval counter",
       [](tZarvoHelper& h, tStatus2* s) { h.loadAOIntervalCounter(0, 10, 20, 5, s); },
       {kAOOpen, w32(0x158, 4), w16(0x112, 0x0020), w32(0x160, 9), w16(0x112, 0x0080), w32(0x160, 19),
        kAOClose}},
      {"AO interval counter, mode 1",
       [](tZarvoHelper& h, tStatus2* s) { h.loadAOIntervalCounter(1, 10, 20, 5, s); },
       {kAOOpen, w16(0x14C, 0x0002), w32(0x158, 4), w16(0x112, 0x0020), w32(0x160, 9), w16(0x112, 0x0080),
        kAOClose}},
      {"AO interval counter, no second",
       [](tZarvoHelper& h, tStatus2* s) { h.loadAOIntervalCounter(0, 10, 0, 5, s); },
       {kAOOpen, w32(0x158, 4), w16(0x112, 0x0020), w32(0x160, 9), w16(0x112, 0x0080), kAOClose}},
      {"AO buffer counters, equal counts",
       [](tZarvoHelper& h, tStatus2* s) { h.loadAOBufferCounters(3, 1, 2, 0, 3, 1, 3, s); },
       {kAOOpen, w16(0x10A, 0x0800), w16(0x14C, 0x1890), w32(0x150, 2), w16(0x112, 0x0200), w32(0x154, 2),
        kAOClose}},
      {"AO buffer counters",
       [](tZarvoHelper& h, tStatus2* s) { h.loadAOBufferCounters(0, 0, 0, 0, 5, 0, 8, s); },
       {kAOOpen, w32(0x150, 7), w16(0x112, 0x0200), w32(0x150, 4), w32(0x154, 7), kAOClose}},
      {"AO trigger mode twice",
       [](tZarvoHelper& h, tStatus2* s) {
         h.programAOTriggerMode(1, 0, 1, s);
         // The repeat still opens and closes the frame, but 0x18C already holds 0x0028, so no
         // register write appears between the two.
         h.programAOTriggerMode(1, 0, 1, s);
       },
       {kAOOpen, w16(0x18C, 0x0028), kAOClose, kAOOpen, kAOClose}},
      {"AO FIFO mode",
       [](tZarvoHelper& h, tStatus2* s) { h.programAOFIFOMode(1, 3, s); },
       {kAOOpen, w16(0x14C, 0x0020), w16(0x1AC, 0x00C0), kAOClose}},
      {"AO FIFO control",
       [](tZarvoHelper& h, tStatus2* s) { h.programAOFIFOControl(3, 1, s); },
       {kAOOpen, w16(0x14E, 0xE000), kAOClose}},
      {"R22 bit 13",
       [](tZarvoHelper& h, tStatus2* s) { EXPECT_EQ(h.strobeRegister22Bit13(s), 0); },
       {kAOOpen, w16(0x112, 0x2000), kAOClose}},
      {"timing-engine step without the wait",
       [](tZarvoHelper& h, tStatus2* s) { h.waitForRegisterBits(1, 0, s); },
       {w16(0x112, 0x0540)}},
  };
  for (const tSequenceCase& test : cases) {
    // A new controller per row: softcopies left by an earlier row would suppress writes of
    // unchanged values and make a trace depend on the order of the table.
    nACQTEST::tVirtualController controller;
    controller.settle();
    tZarvoHelper helper(&controller.map);
    test.run(helper, &controller.status);
    EXPECT_EQ(controller.board.accessLog(), test.trace) << test.name;
    EXPECT_TRUE(controller.status.isSuccess()) << test.name;
    EXPECT_TRUE(controller.board.decodeFaults().empty()) << test.name;
  }
}

// On the second load 0x11A first drops from 0x00E0 to 0x0060, then the strobe 0x0200 goes out,
// then bit 0x0080 returns. The first load starts with that bit clear, so it has nothing to drop.
// The second value, at 0x120, is unchanged and is not written again, while 0x11C is.
TEST_F(tHelperTest, TheConvertTimerRewritesItsFirstLoadButNotAnUnchangedSecond) {
  helper_.loadConvertTimer(99, 99, 0, 6, &status_);
  EXPECT_EQ(map_.softcopy(nACQRT100::nZarvo::kR9), 0u);
  EXPECT_EQ(map_.softcopy(nACQRT100::nZarvo::kR0), 0u);
  board_.clearLog();
  helper_.loadConvertTimer(99, 99, 0, 6, &status_);
  EXPECT_EQ(board_.accessLog(),
            (std::vector<tAccess>{kAIOpen, w32(0x11C, 99), w16(0x11A, 0x0060), kFlush, w16(0x110, 0x0200),
                                  kFlush, w16(0x11A, 0x00E0), kAIClose}));
}

TEST_F(tHelperTest, TheStartModeSelectsOneOfTwoBits) {
  struct tCase {
    i32 mode;
    u32 r58, r2;
  };
  // The map is shared by the three rows, so their order carries meaning: mode 1 must clear the R58
  // bit that mode 2 set, and mode 3 must clear the R2 bit that mode 1 set.
  for (const tCase test : {tCase{2, 0x0002, 0x0000}, tCase{1, 0x0000, 0x2000}, tCase{3, 0x0000, 0x0000}}) {
    helper_.programAIStartMode(test.mode, &status_);
    EXPECT_EQ(map_.softcopy(nACQRT100::nZarvo::kR58), test.r58) << test.mode;
    EXPECT_EQ(map_.softcopy(nACQRT100::nZarvo::kR2), test.r2) << test.mode;
  }
}

// The log was cleared at construction, so an empty log covers reads as well as writes: the wait
// does not even start polling. The error code passed in must also come out unchanged.
TEST_F(tHelperTest, AnErrorOnEntryWritesNothing) {
  tStatus2 failed;
  failed.raise(-50150);
  helper_.resetAITimingEngine(&failed);
  helper_.loadAOIntervalCounter(0, 10, 20, 5, &failed);
  helper_.strobeCommandBit0Locked(&failed);
  helper_.waitForRegisterBits(1, 1, &failed);
  EXPECT_TRUE(board_.accessLog().empty());
  EXPECT_EQ(failed.getCode(), -50150);
}

TEST_F(tHelperTest, TheAOResetLeavesEveryTimingRegisterAtItsResetValue) {
  // Gives register 26 a nonzero softcopy, so finding 0 there later proves that the reset changed
  // it. The set itself puts nothing in the log, since the trace must still begin with the open
  // write.
  map_.set(nACQRT100::tZarvoMap::whole(nACQRT100::tZarvoMap::reg(26)), 0x1234, &status_);
  helper_.resetAOTimingEngine(&status_);
  const std::vector<tAccess> trace = board_.accessLog();
  ASSERT_GE(trace.size(), 4u);
  EXPECT_EQ(trace[0], kAOOpen);
  // Here the reset bit 0x0002 is written after the open write, whereas the AI reset writes its
  // 0x0001 to the same offset before opening.
  EXPECT_EQ(trace[1], w16(0x190, 0x0002));
  EXPECT_EQ(trace[2], w16(0x112, 0x2000));
  EXPECT_EQ(trace[3], w16(0x19C, 0));
  EXPECT_EQ(trace[4], w16(0x112, 0));
  EXPECT_EQ(trace.back(), kAOClose);
  for (const u32 index : {21u, 22u, 23u, 24u, 25u, 26u, 28u, 31u}) {
    EXPECT_EQ(map_.softcopy(nACQRT100::nZarvo::tRegister{index}), 0u) << index;
  }
  for (u32 index = 121; index <= 140; ++index)
    EXPECT_EQ(map_.softcopy(nACQRT100::nZarvo::tRegister{index}), 0u);
  // Register 27 is missing from the list above because the reset leaves it at 0x0010, not 0.
  EXPECT_EQ(map_.softcopy(nACQRT100::nZarvo::tRegister{27}), 0x0010u);
  // A default thread id stands for no thread, so this checks that the reset has released group 4.
  EXPECT_EQ(map_.lockGroup(4)->owner.load(), std::thread::id{});
  EXPECT_TRUE(status_.isSuccess());
}

TEST_F(tHelperTest, TheAOResetGivesBackOnlyTheLockItTook) {
  // The caller holds group 4 and enters with an error: the reset takes nothing, so it gives nothing
  // back either.
  const u32 held = map_.acquireGroups(1u << 4, &status_);
  tStatus2 failed;
  failed.raise(-50150);
  helper_.resetAOTimingEngine(&failed);
  // A release inside the reset would have cleared this owner while the caller still relied on the
  // lock.
  EXPECT_EQ(map_.lockGroup(4)->owner.load(), std::this_thread::get_id());
  map_.releaseGroups(held);
}

TEST_F(tHelperTest, TheTimingEngineStepWaitsForItsBusyBitOrTimesOut) {
  // While the override is in scope, time moves just when the test advances it, so the first wait
  // cannot time out however slowly the test runs.
  nKOSVA::tManualClock clock;
  nKOSVA::tClockOverride use(clock);
  // Two reads return the busy bit 0x0020 and the third returns 0, which ends the poll. The command
  // 0x0540 may follow only after that clear read.
  board_.injectReads(tSpaceId::controller, 0x13A, 16, {0x0020, 0x0020});
  helper_.waitForRegisterBits(1, 1, &status_);
  EXPECT_EQ(board_.accessLog(),
            (std::vector<tAccess>{w16(0x18C, 0x0004), w16(0x18C, 0x0000), r16(0x13A, 0x0020),
                                  r16(0x13A, 0x0020), r16(0x13A, 0x0000), w16(0x112, 0x0540)}));
  EXPECT_TRUE(status_.isSuccess());
  // Register 22 was just written with 0x0540, yet its softcopy is 0: the command bits are not
  // remembered, so a later identical command is not mistaken for an unchanged value.
  EXPECT_EQ(map_.softcopy(nACQRT100::nZarvo::tRegister{22}), 0u);

  // A standing value, unlike the injected reads, never runs out, so the bit stays set until the
  // step gives up.
  board_.setReadValue(tSpaceId::controller, 0x13A, 16, 0x0020);
  board_.clearLog();
  // The step blocks the main thread, so a second thread has to move the clock. Five accesses are
  // more than the two writes to 0x18C that precede the poll, so the step is already reading when
  // the time jumps by 5 ms.
  std::thread time([&] {
    // Ends: the step keeps reading while the bit stays set.
    while (board_.accessLog().size() < 5) std::this_thread::yield();
    clock.advanceNs(5'000'000);
  });
  helper_.waitForRegisterBits(1, 1, &status_);
  time.join();
  EXPECT_EQ(status_.getCode(), -50400);
  // After a timeout the command to 0x112 must be left out, because the engine never reported that
  // it was ready.
  for (const tAccess& access : board_.accessLog()) EXPECT_NE(access.offset, 0x112u);
}
