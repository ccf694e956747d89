/*
 * Checks the converter primitive's requests to class 0x0310 on a simulated board: methods 8, 9, 10
 * and 11 for commit, arm, disarm and uncommit, and 12 for the initialization in the constructor.
 * Failures are queued on the board per method; the log then shows whether an undo followed, and
 * the status shows which error survived. Operations the primitive does not offer must raise an
 * error without sending a request.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "source/acqpm/zarvo/vantic/tVanticZarvoAI_ADCPrimitive.h"
#include "tests/acqpm/usbPrimitiveBoard.h"

namespace nTest {
namespace {

using nACQPM::tVanticZarvoAI_ADCPrimitive;
using nSim::tUsbAnswer;

constexpr u16 kADC = 0x0310;
constexpr i32 kBoardError = -200361;

const nACQRT100::tAIDescription kDescription{};

TEST(VanticAI_ADCPrimitive, InitializesOnlyWhenAskedAndTheDeviceInitializesTheBoard) {
  struct tCase {
    u32 skipInit;
    u32 initializesBoard;
    const char* sent;
  };
  // Method 12 needs both skipInit 0 and initializesBoard 1; each of the other two rows breaks one
  // condition and sends nothing.
  for (const tCase& c : {tCase{0, 1, "12"}, tCase{1, 1, ""}, tCase{0, 0, ""}}) {
    tUsbPrimitiveBoard usb;
    usb.context.initializesBoard = c.initializesBoard;
    tStatus2 status;
    tVanticZarvoAI_ADCPrimitive adc(&kDescription, usb.context, c.skipInit, status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(usb.methods(kADC), c.sent) << c.skipInit << c.initializesBoard;
  }
  // A failed initialization stays in the status and is not undone.
  tUsbPrimitiveBoard usb;
  usb.board.answerNext(kADC, 12, tUsbAnswer::error, kBoardError);
  tStatus2 status;
  tVanticZarvoAI_ADCPrimitive adc(&kDescription, usb.context, 0, status);
  EXPECT_EQ(status.getCode(), kBoardError);
  EXPECT_EQ(usb.methods(kADC), "12");
}

TEST(VanticAI_ADCPrimitive, EachLifeCycleStepIsItsMethodAndAFailedCommitOrArmIsUndone) {
  tUsbPrimitiveBoard usb;
  tStatus2 status;
  // skipInit is 1 here, so the log starts with commit's own method 8.
  tVanticZarvoAI_ADCPrimitive adc(&kDescription, usb.context, 1, status);
  adc.commit(status);
  adc.arm(status);
  adc.disarm(status);
  adc.uncommit(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(usb.methods(kADC), "8 9 10 11");
  EXPECT_EQ(usb.board.calls()[0].arguments, std::vector<u8>{});
  EXPECT_EQ(usb.freeIds(), 6u);

  struct tCase {
    u8 failing;
    u8 undo;  // 0: none
    std::function<void(tVanticZarvoAI_ADCPrimitive&, tStatus2&)> step;
    const char* sent;
  };
  // Commit undoes itself with uncommit's method and arm with disarm's. Disarm and uncommit have no
  // undo, so they send just their own request even when it fails.
  const tCase cases[] = {
      {8, 11, [](auto& p, tStatus2& s) { p.commit(s); }, "8 11"},
      {9, 10, [](auto& p, tStatus2& s) { p.arm(s); }, "9 10"},
      {10, 0, [](auto& p, tStatus2& s) { p.disarm(s); }, "10"},
      {11, 0, [](auto& p, tStatus2& s) { p.uncommit(s); }, "11"},
  };
  for (const tCase& c : cases) {
    usb.board.clearLog();
    // The undo fails too: the first error is the one reported.
    usb.board.answerNext(kADC, c.failing, tUsbAnswer::error, kBoardError);
    if (c.undo != 0) usb.board.answerNext(kADC, c.undo, tUsbAnswer::error, -50150);
    tStatus2 failing;
    // One primitive goes through all the rows, so each failure must leave it able to send the next
    // row's step.
    c.step(adc, failing);
    EXPECT_EQ(failing.getCode(), kBoardError) << int(c.failing);
    EXPECT_EQ(usb.methods(kADC), c.sent) << int(c.failing);
    EXPECT_EQ(usb.freeIds(), 6u);
  }
}

TEST(VanticAI_ADCPrimitive, AnErrorAtEntrySendsNothingAndAMissingReserverIsRefused) {
  tUsbPrimitiveBoard usb;
  tStatus2 status;
  tVanticZarvoAI_ADCPrimitive adc(&kDescription, usb.context, 1, status);
  // The four steps share a status that already holds an error, and each returns before it reaches
  // the board.
  tStatus2 failed;
  failed.raise(kBoardError);
  adc.commit(failed);
  adc.arm(failed);
  adc.disarm(failed);
  adc.uncommit(failed);
  EXPECT_TRUE(usb.board.calls().empty());

  // Made under an error, the primitive has no reserver: each firmware step answers -50004.
  tStatus2 construction;
  construction.raise(kBoardError);
  // The error is in the status before the constructor runs, so no method 12 goes out although
  // skipInit is 0.
  tVanticZarvoAI_ADCPrimitive orphan(&kDescription, usb.context, 0, construction);
  for (auto step : {&tVanticZarvoAI_ADCPrimitive::commit, &tVanticZarvoAI_ADCPrimitive::arm,
                    &tVanticZarvoAI_ADCPrimitive::disarm, &tVanticZarvoAI_ADCPrimitive::uncommit}) {
    tStatus2 refused;
    (orphan.*step)(refused);
    EXPECT_EQ(refused.getCode(), -50004);
    EXPECT_EQ(std::string(refused.getFile()), "tAutoVTIDReserver");
  }
  EXPECT_TRUE(usb.board.calls().empty());

  // Without a dispatcher the firmware object refuses with its own file.
  usb.context.dispatcher = nullptr;
  // With skipInit 1 the constructor has nothing to send, so it is the commit that meets the null
  // dispatcher.
  tStatus2 noDispatcher;
  tVanticZarvoAI_ADCPrimitive lone(&kDescription, usb.context, 1, noDispatcher);
  lone.commit(noDispatcher);
  EXPECT_EQ(noDispatcher.getCode(), -50004);
  EXPECT_NE(std::string(noDispatcher.getFile()).find("tAI_ADC"), std::string::npos);
  EXPECT_EQ(usb.freeIds(), 6u);
}

TEST(VanticAI_ADCPrimitive, StatusBitsInterruptsStartAndStopAreRefusedWithoutARequest) {
  tUsbPrimitiveBoard usb;
  tStatus2 status;
  tVanticZarvoAI_ADCPrimitive adc(&kDescription, usb.context, 1, status);
  const std::function<void(tStatus2&)> refused[] = {
      [&](tStatus2& s) { EXPECT_EQ(adc.readStatusBit11(s), 0u); },
      [&](tStatus2& s) { adc.acknowledgeStatusBit11(&s); },
      [&](tStatus2& s) { EXPECT_EQ(adc.isStatusBit5Set(&s), 0u); },
      [&](tStatus2& s) { adc.enableInterrupt(s); },
      [&](tStatus2& s) { adc.disableInterrupt(&s); },
  };
  for (const auto& step : refused) {
    tStatus2 s;
    step(s);
    EXPECT_EQ(s.getCode(), -50256);
    EXPECT_EQ(std::string(s.getFile()), "tVanticZarvoAI_ADCPrimitive");
    // The second run, under an earlier error, checks that neither its code nor the file it came
    // from is replaced.
    tStatus2 earlier;
    earlier.raise(kBoardError);
    step(earlier);
    EXPECT_EQ(earlier.getCode(), kBoardError);
    EXPECT_STRNE(earlier.getFile(), "tVanticZarvoAI_ADCPrimitive");
  }
  for (auto step : {&tVanticZarvoAI_ADCPrimitive::start, &tVanticZarvoAI_ADCPrimitive::stop}) {
    tStatus2 s;
    (adc.*step)(s);
    EXPECT_EQ(s.getCode(), -50256);
  }
  // disableInterrupt takes its status by pointer and accepts null; the call then has nowhere to
  // report and still sends nothing.
  adc.disableInterrupt(nullptr);
  EXPECT_TRUE(usb.board.calls().empty());
}

}  // namespace
}  // namespace nTest
