/*
 * Drives an analog trigger primitive over a virtual USB board and checks which method numbers the
 * board logs, their argument bytes and the primitive's state. Commit programs the trigger with
 * method 8, start arms it with 10, and 9 resets it. Answers queued with answerNext make chosen
 * requests fail, which shows what state and which requests follow an error.
 */
#include <gtest/gtest.h>

#include <vector>

#include "source/acqpm/zarvo/vantic/tVanticZarvoAnalogTriggerPrimitive.h"
#include "tests/acqpm/usbPrimitiveBoard.h"

namespace nTest {
namespace {

using nACQPM::tVanticZarvoAnalogTriggerPrimitive;
using nSim::tUsbAnswer;

constexpr u16 kTrigger = 0x0303;
constexpr i32 kBoardError = -200361;

const nACQRT100::tAnalogTriggerDescription kDescription{nullptr, 0, 2};

// Words fill indices from 0, so a shorter list such as {1} rewrites only the first and leaves the
// others as they were.
void setWords(tVanticZarvoAnalogTriggerPrimitive& trigger, std::initializer_list<u32> words) {
  u32 index = 0;
  for (u32 word : words) {
    trigger.setParameter(index++, word);
    trigger.parametersChanged();
  }
}

TEST(VanticAnalogTriggerPrimitive, ProgramsArmsAndResetsWithTheEncodedWords) {
  struct tCase {
    std::initializer_list<u32> words;
    std::vector<u8> program;  // method 8's arguments
    u8 armOption;
  };
  // Multi-byte values go out high byte first, and the third word is cut to 16 bits: 0x12345 is
  // sent as 23 45.
  const tCase cases[] = {
      {{3, 2, 0x1234, 0x0010, 0, 0}, {0x00, 0x00, 0x00, 0x02, 0x12, 0x34, 0x00, 0x10, 0x02, 0x02}, 0},
      {{0, 4, 0x12345, 1, 9, 9}, {0x00, 0x00, 0x00, 0x02, 0x23, 0x45, 0x00, 0x01, 0x01, 0x06}, 1},
      {{7, 5, 0, 0, 0, 0}, {0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00}, 0},
      {{1, 3, 0, 0, 0, 0}, {0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04}, 1},
      {{2, 1, 0, 0, 0, 0}, {0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01}, 0},
  };
  for (const tCase& c : cases) {
    // A fresh board for each case keeps the log to that case's four requests; declared first, it
    // also outlives the trigger that uses it.
    tUsbPrimitiveBoard usb;
    tStatus2 status;
    tVanticZarvoAnalogTriggerPrimitive trigger(usb.context, &kDescription, 0, status);
    EXPECT_EQ(trigger.lifeState(), 1u);
    setWords(trigger, c.words);
    trigger.commit(status);
    EXPECT_EQ(trigger.lifeState(), 2u);
    trigger.start(status);
    trigger.uncommit(status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(trigger.lifeState(), 1u);
    // The first 9 comes from construction, the last from uncommit.
    EXPECT_EQ(usb.methods(kTrigger), "9 8 10 9");
    const auto log = usb.board.calls();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1].arguments, c.program);
    EXPECT_EQ(log[2].arguments, std::vector<u8>{c.armOption});
    EXPECT_EQ(log[0].arguments, std::vector<u8>{});
  }
}

TEST(VanticAnalogTriggerPrimitive, AFailedProgramIsResetAndOnlyAProgrammedTriggerIsResetAtCancelOrEnd) {
  tUsbPrimitiveBoard usb;
  {
    tStatus2 status;
    tVanticZarvoAnalogTriggerPrimitive trigger(usb.context, &kDescription, 1, status);
    EXPECT_TRUE(usb.board.calls().empty());  // simulated: no reset at construction
    usb.board.answerNext(kTrigger, 8, tUsbAnswer::error, kBoardError);
    usb.board.answerNext(kTrigger, 9, tUsbAnswer::error, -50150);
    trigger.commit(status);
    // The program's error is kept; the -50150 of the failed reset after it does not replace it.
    EXPECT_EQ(status.getCode(), kBoardError);
    EXPECT_EQ(trigger.lifeState(), 1u);
    EXPECT_EQ(usb.methods(kTrigger), "8 9");

    usb.board.clearLog();
    trigger.stopIfCommitted();  // not programmed
    EXPECT_TRUE(usb.board.calls().empty());
    tStatus2 fresh;
    trigger.commit(fresh);
    trigger.stopIfCommitted();
    EXPECT_EQ(usb.methods(kTrigger), "8 9");

    // A changed word counts as not programmed; a programmed one is reset at destruction.
    trigger.commit(fresh);
    setWords(trigger, {1});
    EXPECT_EQ(trigger.lifeState(), 1u);
    trigger.commit(fresh);
    usb.board.clearLog();
    usb.board.answerNext(kTrigger, 10, tUsbAnswer::error, kBoardError);
    tStatus2 arm;
    trigger.start(arm);
    EXPECT_EQ(arm.getCode(), kBoardError);
    EXPECT_EQ(trigger.lifeState(), 2u);  // arm has no undo
  }
  // The refused arm left the trigger programmed, so its destructor at the end of the block sent
  // the 9.
  EXPECT_EQ(usb.methods(kTrigger), "10 9");

  // Under an error nothing is sent; without a reserver each request is refused.
  tStatus2 failed;
  failed.raise(kBoardError);
  usb.board.clearLog();
  tVanticZarvoAnalogTriggerPrimitive orphan(usb.context, &kDescription, 0, failed);
  EXPECT_EQ(orphan.lifeState(), 5u);
  // A clean status shows that the refusal comes from the trigger's own state, not from an error
  // passed in.
  tStatus2 refused;
  orphan.start(refused);
  EXPECT_EQ(refused.getCode(), -50004);
  EXPECT_TRUE(usb.board.calls().empty());
}

}  // namespace
}  // namespace nTest
