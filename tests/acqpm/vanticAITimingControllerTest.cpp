/*
 * Drives the analog-input timing controller primitive through its life cycle on a simulated board
 * and compares the requests and observer changes it causes. Both appear in one text: 313.16 is a
 * request, +313/1 adds an observer for event 1, and -313/1:6 removes it while six request ids are
 * free. That text keeps growing during a test, so a later check repeats or skips what came before.
 * A counting listener shows how many passes one event caused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/acqpm/zarvo/vantic/tVanticZarvoAITimingControllerPrimitive.h"
#include "tests/acqpm/usbPrimitiveBoard.h"

namespace nTest {
namespace {

using nACQPM::tVanticZarvoAITimingControllerPrimitive;
using nSim::tUsbAnswer;
using nSim::tUsbReply;
using nSim::tUsbRequest;

constexpr u16 kTiming = 0x0313;
constexpr i32 kBoardError = -200361;

// Counts the two kinds of call an event makes. handleInterrupt answers 2, and the armed test then
// sees handleDeferred called just as often.
class tCountingListener final : public nACQPM::iPrimitiveListener {
 public:
  u32 handleInterrupt(nACQPM::tPrimitive*, tStatus2&) override {
    ++primary;
    return 2;
  }
  void handleDeferred(nACQPM::tPrimitive*, tStatus2&) override { ++deferred; }
  u32 primary = 0;
  u32 deferred = 0;
};

const nACQRT100::tAITimingDescription kTimingDescription{};
const nACQRT100::tAIDescription kAI{};

using tTimingBoard = tUsbEventBoard;

nACQRT100::tAITimingConfig record(i32 listenerKind, i32 convertMode = 1) {
  nACQRT100::tAITimingConfig config;
  config.listenerKind = listenerKind;
  config.convertMode = convertMode;
  return config;
}

// Most significant byte first: a count of 3 becomes 0, 0, 0, 3.
std::vector<u8> countPayload(u32 count) {
  return {static_cast<u8>(count >> 24), static_cast<u8>(count >> 16), static_cast<u8>(count >> 8),
          static_cast<u8>(count)};
}

// The configuration takes 59 argument bytes behind a six-byte header, 65 in all. A limit of 65
// therefore lets it go whole as method 9, while 64 splits it into methods 16 and 17 with 24 and 35
// bytes, and both halves carry the same id.
TEST(VanticAITimingController, CommitSendsTheConfigurationWholeOrInHalvesUnderOneId) {
  struct tCase {
    u32 limit;
    const char* sent;
  };
  for (const tCase& c : {tCase{64, "8 16 17 11 12 14 15"}, tCase{65, "8 9 11 12 14 15"}}) {
    tTimingBoard usb;
    tStatus2 status;
    tVanticZarvoAITimingControllerPrimitive timing(&kTimingDescription, &kAI, usb.context, 0, c.limit,
                                                   status);
    timing.configure(record(0), status);
    timing.commit(status);
    EXPECT_EQ(timing.state(), 2u);
    EXPECT_EQ(timing.countersLoaded(), 1u);
    timing.arm(status);
    EXPECT_EQ(timing.state(), 3u);
    EXPECT_EQ(timing.countersLoaded(), 0u);
    timing.start(status);
    timing.disarm(status);
    timing.uncommit(status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(timing.state(), 1u);
    EXPECT_EQ(usb.methods(kTiming), c.sent) << c.limit;
    // Entry 0 is method 8, sent by the constructor, so the configuration starts at entry 1.
    const auto log = usb.board.calls();
    if (c.limit == 64) {
      EXPECT_EQ(log[1].arguments.size(), 24u);
      EXPECT_EQ(log[2].arguments.size(), 35u);
      EXPECT_EQ(log[1].vtid, log[2].vtid);
    } else {
      EXPECT_EQ(log[1].arguments.size(), 59u);
    }
    EXPECT_EQ(usb.events.sequence(), trace(usb.board));  // no active listener: nothing observed
  }
  tTimingBoard usb;
  tStatus2 status;
  // A nonzero fourth argument keeps the constructor from sending method 8.
  tVanticZarvoAITimingControllerPrimitive quiet(&kTimingDescription, &kAI, usb.context, 1, 64, status);
  EXPECT_TRUE(usb.board.calls().empty());
}

TEST(VanticAITimingController, AFailedCommitIsUndoneOnceAndKeepsTheFirstError) {
  tTimingBoard usb;
  tStatus2 setup;
  tVanticZarvoAITimingControllerPrimitive timing(&kTimingDescription, &kAI, usb.context, 1, 64, setup);
  timing.configure(record(1), setup);
  // Both the first half and the undo are made to fail. The undo's -50150 must not replace the
  // first error, and the second half, method 17, is not sent at all.
  usb.board.answerNext(kTiming, 16, tUsbAnswer::error, kBoardError);
  usb.board.answerNext(kTiming, 15, tUsbAnswer::error, -50150);
  tStatus2 status;
  timing.commit(status);
  EXPECT_EQ(status.getCode(), kBoardError);
  EXPECT_EQ(usb.methods(kTiming), "16 15");
  EXPECT_EQ(timing.state(), 1u);
  // The failed request added no counter, so nothing was observed.
  EXPECT_EQ(usb.events.sequence(), "313.16 313.15 ");

  // The second add of a pair fails: the first is taken back by the undo, and a retry works.
  // The observers go before method 15 goes out, and no id is out while they go.
  usb.events.failAdd = 2;
  tStatus2 second;
  timing.commit(second);
  EXPECT_EQ(second.getCode(), -50352);
  EXPECT_EQ(usb.events.sequence(), "313.16 313.15 313.16 313.17 +313/1 -313/1:6 313.15 ");
  EXPECT_EQ(timing.startEventsRegistered(), 0u);
  tStatus2 retry;
  timing.commit(retry);
  EXPECT_EQ(retry.getCode(), 0);
  // Uncommit removes the observers in reverse order, event 3 before event 1, and then sends method
  // 15.
  timing.uncommit(retry);
  EXPECT_EQ(usb.events.sequence(),
            "313.16 313.15 313.16 313.17 +313/1 -313/1:6 313.15 "
            "313.16 313.17 +313/1 +313/3 -313/3:6 -313/1:6 313.15 ");
  EXPECT_EQ(retry.getCode(), 0);
}

TEST(VanticAITimingController, EventsRunTheirListenerPassesOnlyWhileArmed) {
  tTimingBoard usb;
  tStatus2 status;
  // Declared outside the inner block, so the listeners outlive the controller that was given their
  // addresses.
  tCountingListener start;
  tCountingListener sample;
  std::size_t before = 0;
  {
    tVanticZarvoAITimingControllerPrimitive timing(&kTimingDescription, &kAI, usb.context, 1, 65, status);
    timing.configure(record(0), status);
    timing.addStartListener(&start, status, 1);
    timing.addSampleClockListener(&sample, status);
    timing.commit(status);
    EXPECT_EQ(usb.events.sequence(), "313.9 +313/1 +313/3 +313/2 +313/4 ");
    const std::vector<u8> three = countPayload(3);
    EXPECT_EQ(timing.onEvent(kTiming, 0, 1, 0, three, status), 1u);
    EXPECT_EQ(start.primary, 0u);  // not armed

    timing.arm(status);
    EXPECT_EQ(usb.board.calls().back().arguments, (std::vector<u8>{0, 0, 1, 1}));
    timing.onEvent(kTiming, 0, 1, 0, three, status);
    EXPECT_EQ(start.primary, 3u);
    EXPECT_EQ(start.deferred, 3u);
    // Neither a count of 0 nor a payload shorter than four bytes runs a pass, so the sample
    // listener is still at 0 afterwards.
    timing.onEvent(kTiming, 0, 2, 0, countPayload(0), status);
    const u8 shortPayload[] = {0, 0, 1};
    timing.onEvent(kTiming, 0, 2, 0, shortPayload, status);
    EXPECT_EQ(sample.primary, 0u);
    timing.onEvent(kTiming, 0, 2, 0, countPayload(2), status);
    EXPECT_EQ(sample.primary, 2u);
    EXPECT_EQ(status.getCode(), 0);
    tStatus2 failed;
    failed.raise(kBoardError);
    // With an error already in the status the event is not handled: 0 comes back and the count
    // stays at 3.
    EXPECT_EQ(timing.onEvent(kTiming, 0, 1, 0, three, failed), 0u);
    EXPECT_EQ(start.primary, 3u);
    usb.board.clearLog();
    before = usb.events.sequence().size();
  }  // destroyed committed and armed: what is registered is taken back, with no request
  EXPECT_EQ(usb.events.sequence().substr(before), "-313/4:6 -313/2:6 -313/3:6 -313/1:6 ");
}

TEST(VanticAITimingController, StopWarnsOfAnEarlyStopOnlyWhenTheRecordAsksAndNothingElseWasRaised) {
  struct tCase {
    i32 convertMode;
    i32 before;
    i32 after;
  };
  // The board answers each stop with 1 as its first value. The row with convertMode 2 and no
  // earlier code gains the warning 200010; an earlier 209802 stays as it is, and convertMode 1
  // raises nothing.
  for (const tCase& c : {tCase{2, 0, 200010}, tCase{2, 209802, 209802}, tCase{1, 0, 0}}) {
    tTimingBoard usb;
    usb.board.onMethod(kTiming, 13,
                       [](const tUsbRequest&, tUsbReply& reply) { reply.u8Value(1).u8Value(1); });
    tStatus2 status;
    tVanticZarvoAITimingControllerPrimitive timing(&kTimingDescription, &kAI, usb.context, 1, 65, status);
    timing.configure(record(0, c.convertMode), status);
    timing.commit(status);
    timing.arm(status);
    if (c.before != 0) status.raise(c.before);
    timing.stop(status);
    EXPECT_EQ(status.getCode(), c.after) << c.convertMode;
    // The second value of the stop reply sets this back to 1 after arm had cleared it, also when a
    // warning was already present.
    EXPECT_EQ(timing.countersLoaded(), 1u);
  }
  tTimingBoard usb;
  tStatus2 status;
  tVanticZarvoAITimingControllerPrimitive timing(&kTimingDescription, &kAI, usb.context, 1, 65, status);
  timing.enableStartTriggerInterrupt(status);
  EXPECT_EQ(status.getCode(), -50256);
  EXPECT_STREQ(status.getFile(), "tVanticZarvoAITimingControllerPrimitive");
}

}  // namespace
}  // namespace nTest
