/*
 * Drives the device FIFO primitive against a simulated USB board and compares the methods and
 * argument bytes the board logs with the life cycle the primitive reports. Commit, arm, disarm and
 * uncommit go out as methods 9, 10, 11 and 12 and move the state between 1, 2 and 3, while clear
 * is method 13 and leaves the state alone. The tests follow a regular walk, then a failing request
 * and its roll-back, then the services that end in an error without reaching the board.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "source/acqpm/zarvo/vantic/tVanticZarvoAIDeviceFIFOPrimitive.h"
#include "tests/acqpm/usbPrimitiveBoard.h"

namespace nTest {
namespace {

using nACQPM::tAIDeviceFIFOConfig;
using nACQPM::tVanticZarvoAIDeviceFIFOPrimitive;
using nSim::tUsbAnswer;

constexpr u16 kFIFO = 0x0311;
constexpr i32 kBoardError = -200361;

const nACQRT100::tAIFIFODescription kDescription{4096, 2, 2};

TEST(VanticAIDeviceFIFOPrimitive, CommitsWithTheSampleWidthAndWalksItsStates) {
  tUsbPrimitiveBoard usb;
  tStatus2 status;
  {
    tVanticZarvoAIDeviceFIFOPrimitive fifo(&kDescription, usb.context, 0, status);
    EXPECT_TRUE(fifo.isValid());
    tAIDeviceFIFOConfig config;  // the sixth word all ones: the description's sample width
    fifo.configure(config, status);
    fifo.commit(status);
    EXPECT_EQ(fifo.lifeCycle(), 2u);
    fifo.arm(status);
    EXPECT_EQ(fifo.lifeCycle(), 3u);
    fifo.clear(status);
    EXPECT_EQ(fifo.lifeCycle(), 3u);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(fifo.getDataCondition(status), 0u);
  }  // destroyed armed: disarm, then uncommit
  EXPECT_EQ(usb.methods(kFIFO), "8 9 10 13 11 12");
  // Entry 0 is the constructor's method 8, so the commit is entry 1. It carries the width as four
  // bytes, most significant first.
  EXPECT_EQ(usb.board.calls()[1].arguments, (std::vector<u8>{0x00, 0x00, 0x00, 0x02}));

  // Destroyed committed: uncommit only; idle: nothing. Simulated: nothing at construction.
  usb.board.clearLog();
  {
    tVanticZarvoAIDeviceFIFOPrimitive committed(&kDescription, usb.context, 1, status);
    tAIDeviceFIFOConfig config;
    // A sixth word that is not all ones wins over the description, so the commit sends 4 and not
    // 2.
    config.words[5] = 4;
    committed.configure(config, status);
    committed.commit(status);
    tVanticZarvoAIDeviceFIFOPrimitive idle(&kDescription, usb.context, 1, status);
  }
  EXPECT_EQ(usb.methods(kFIFO), "9 12");
  EXPECT_EQ(usb.board.calls()[0].arguments, (std::vector<u8>{0x00, 0x00, 0x00, 0x04}));
  tStatus2 failed;
  failed.raise(kBoardError);
  EXPECT_EQ(tVanticZarvoAIDeviceFIFOPrimitive(&kDescription, usb.context, 0, failed).getDataCondition(failed),
            0xFFFFFFFFu);
}

TEST(VanticAIDeviceFIFOPrimitive, AFailedCommitOrArmIsUndoneAndTheStateMovesAnyway) {
  struct tCase {
    u8 failing;
    const char* sent;
    u32 state;
  };
  // When 9 fails, commit undoes itself with 12 and the state is 1; arm then gets a status already
  // in error and sends nothing. When 10 fails, only the arm is undone, by 11, and the state stays
  // at the committed 2.
  for (const tCase& c : {tCase{9, "9 12", 1}, tCase{10, "9 10 11", 2}}) {
    tUsbPrimitiveBoard usb;
    tStatus2 setup;
    tVanticZarvoAIDeviceFIFOPrimitive fifo(&kDescription, usb.context, 1, setup);
    usb.board.answerNext(kFIFO, c.failing, tUsbAnswer::error, kBoardError);
    tStatus2 status;
    fifo.commit(status);
    fifo.arm(status);
    EXPECT_EQ(status.getCode(), kBoardError);
    EXPECT_EQ(usb.methods(kFIFO), c.sent);
    EXPECT_EQ(fifo.lifeCycle(), c.state);
    EXPECT_EQ(usb.freeIds(), 6u);
  }

  // Without a reserver nothing is sent, the states still move and commit rolls back.
  tUsbPrimitiveBoard usb;
  tStatus2 construction;
  construction.raise(kBoardError);
  tVanticZarvoAIDeviceFIFOPrimitive orphan(&kDescription, usb.context, 0, construction);
  tStatus2 refused;
  orphan.commit(refused);
  EXPECT_EQ(refused.getCode(), -50004);
  EXPECT_EQ(orphan.lifeCycle(), 1u);
  tStatus2 disarm;
  // This FIFO was never armed, yet the failing disarm still takes the state from 1 to 2: disarm
  // sets its target state whatever the outcome.
  orphan.disarm(disarm);
  EXPECT_EQ(disarm.getCode(), -50004);
  EXPECT_EQ(orphan.lifeCycle(), 2u);
  EXPECT_TRUE(usb.board.calls().empty());
}

TEST(VanticAIDeviceFIFOPrimitive, RegisterLevelServicesAreRefused) {
  tUsbPrimitiveBoard usb;
  tStatus2 setup;
  tVanticZarvoAIDeviceFIFOPrimitive fifo(&kDescription, usb.context, 1, setup);
  u32 sample = 0;
  const std::function<void(tStatus2&)> refused[] = {
      [&](tStatus2& s) { EXPECT_EQ(fifo.readStatusBit10(s), 0u); },
      [&](tStatus2& s) { EXPECT_EQ(fifo.isEmpty(s), 0u); },
      [&](tStatus2& s) { EXPECT_EQ(fifo.isFull(s), 0u); },
      [&](tStatus2& s) { EXPECT_EQ(fifo.isHalfFull(s), 0u); },
      [&](tStatus2& s) { fifo.enableDataInterrupt(s); },
      [&](tStatus2& s) { fifo.disableDataInterrupt(&s); },
      [&](tStatus2& s) { EXPECT_EQ(fifo.readSamples(&sample, 1, s), 0u); },
      [&](tStatus2& s) { EXPECT_FALSE(fifo.readSample(&sample, s)); },
      [&](tStatus2& s) { fifo.applyConfiguration(s); },
      [&](tStatus2& s) { fifo.enableErrorInterrupt(s); },
      [&](tStatus2& s) { fifo.disableErrorInterrupt(&s); },
      [&](tStatus2& s) { fifo.start(s); },
  };
  // Each service gets a fresh status, so an earlier refusal cannot stand in for one that is
  // missing.
  for (const auto& step : refused) {
    tStatus2 s;
    step(s);
    EXPECT_EQ(s.getCode(), -50256);
  }
  // These two take the status by pointer and must accept null, with nowhere to report the refusal.
  fifo.disableDataInterrupt(nullptr);
  fifo.disableErrorInterrupt(nullptr);
  EXPECT_TRUE(usb.board.calls().empty());
}

}  // namespace
}  // namespace nTest
