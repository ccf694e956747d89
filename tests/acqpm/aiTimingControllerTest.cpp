// The analog-input timing controller on the virtual PCI board: the trigger block's defaults, the
// start of each timing mode, what commit programs in mode 1, and the end of a counted acquisition
// that stop brings about.
#include <gtest/gtest.h>

#include "platform/kosva/memory.h"
#include "platform/kosva/socketListener.h"
#include "source/acqpm/zarvo/ai/tZarvoAITimingControllerPrimitive.h"
#include "tests/acqpm/zarvoBoard.h"

using nACQPM::tZarvoAITimingControllerPrimitive;
using nACQRT100::tAITimingConfig;
using nACQSIM::tAccess;
using nACQTEST::tCountingListener;
using nACQTEST::tZarvoBoard;
using nACQTEST::w16;
using nERTRC100::tStatus2;

namespace {
// Holds one primitive at a time together with the board it writes to. Tests call timing() to build
// it, then drive commit, arm, start, stop, disarm and uncommit themselves and compare the board's
// log. status_ is shared by every step, so a test that expects an error or a warning clears it or
// goes on with a fresh status.
class tTimingTest : public tZarvoBoard {
 protected:
  // Replaces any earlier primitive, so a reference from a previous call dangles after the next
  // one. The log is cleared last: what a test reads from it starts after construction and
  // configure.
  tZarvoAITimingControllerPrimitive& timing(const tAITimingConfig& record) {
    primitive_.emplace(&timingDescription_, &ai_, *resources_, status_);
    primitive_->configure(record, status_);
    board_.clearLog();
    return *primitive_;
  }
  tZarvoAITimingControllerPrimitive& timing(i32 mode) {
    tAITimingConfig record;
    record.startMode = mode;
    return timing(record);
  }
  u32 softcopy(u32 index) { return map().softcopy(nACQRT100::nZarvo::tRegister{index}); }
  // A counted acquisition in mode 3 whose end `data` hears, committed.
  void commitCounted(tCountingListener& data) {
    // The listener is added before commit, which connects the interrupt. The primitive belongs to
    // the fixture and outlives a listener local to a test, so the tests uncommit before they
    // return.
    tAITimingConfig record;
    record.startMode = 3;
    record.convertMode = 2;
    record.postTriggerCount = 10;
    record.preTriggerCount = 100;
    timing(record).addDataListener(&data, status_);
    primitive_->commit(status_);
  }

  // The primitive gets the addresses of both descriptions; declared before it, they are destroyed
  // after it.
  nACQRT100::tAITimingDescription timingDescription_;
  nACQRT100::tAIDescription ai_;
  std::optional<tZarvoAITimingControllerPrimitive> primitive_;
};
}  // namespace

TEST_F(tTimingTest, TheTriggerBlockTakesItsDefaults) {
  tZarvoAITimingControllerPrimitive& tc = timing(3);
  std::array<i32, 24> block = nACQRT100::tAITriggerBlock{}.words;
  block[0] = 0x7FFF0000;
  block[1] = 5;
  block[7] = 31;
  block[3] = 7;
  tc.setTriggerBlock(block, status_);
  EXPECT_EQ(tc.sampleClockKind(), 1u);
  // Word 1 went in as 5 and comes back as 0, while words 0, 3 and 7 keep the values given.
  const std::array<i32, 24> expected{0x7FFF0000, 0, 0, 7, 0, 1, 1, 31, -1, 0, 0, 0,
                                     0,          0, 0, 0, 0, 0, 1, 1,  0,  0, 1, 1};
  EXPECT_EQ(tc.block(), expected);
  // The edits add to the block above, so words 3 and 7 still hold 7 and 31. Word 0 moves the clock
  // kind from 1 to 2, and 31 in word 16 turns word 17 from 0 to 1 and word 18 from 1 to 0.
  block[0] = 12;
  block[1] = -1;
  block[16] = 31;
  tc.setTriggerBlock(block, status_);
  EXPECT_EQ(tc.sampleClockKind(), 2u);
  EXPECT_EQ(tc.block()[1], 0);
  EXPECT_EQ(tc.block()[17], 1);
  EXPECT_EQ(tc.block()[18], 0);
  EXPECT_TRUE(status_.isSuccess());
}

TEST_F(tTimingTest, EachTimingModeStartsItsOwnWayAndNoModeRefusesToStart) {
  struct tCase {
    i32 mode;
    i32 code;
    std::vector<tAccess> trace;
  };
  // Mode 0 fails with -50150 and must not touch a register; the other modes make exactly one write
  // each.
  const tCase cases[] = {{0, -50150, {}},
                         {1, 0, {w16(0x110, 0x0001)}},
                         {2, 0, {w16(0x108, 0x0004)}},
                         {3, 0, {w16(0x108, 0x0001)}}};
  for (const tCase& c : cases) {
    // The error of mode 0 would otherwise be carried into the construction of the next case.
    status_.clear();
    tZarvoAITimingControllerPrimitive& tc = timing(c.mode);
    // Start is called without commit or arm, so the trace holds its own access alone.
    tc.start(status_);
    EXPECT_EQ(status_.getCode(), c.code) << c.mode;
    EXPECT_EQ(log(), c.trace) << c.mode;
  }
  // Stop outside mode 3 does nothing at all.
  status_.clear();
  tZarvoAITimingControllerPrimitive& tc = timing(2);
  tc.stop(status_);
  EXPECT_TRUE(log().empty());
}

TEST_F(tTimingTest, CommitInModeOneProgramsTheFixedInternalClocks) {
  tZarvoAITimingControllerPrimitive& tc = timing(1);
  tc.commit(status_);
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_EQ(tc.state(), 2u);
  EXPECT_EQ(softcopy(14), 0x3060u);  // 0x17C: bits 5, 6, 12 and 13
  // The mask keeps bits 0 to 5 and bit 11; of these only bit 11 (0x0800) may be set.
  EXPECT_EQ(softcopy(3) & 0x083Fu, 0x0800u);
  // Read before arm, so the log covers commit alone: it must access neither offset.
  for (const tAccess& access : log()) {
    EXPECT_NE(access.offset, 0x124u);
    EXPECT_NE(access.offset, 0x128u);
  }
  tc.arm(status_);
  EXPECT_EQ(tc.state(), 3u);
  // The arm command: bits 6, 10, 8 and 12 with the internal sample timer.
  const std::vector<tAccess> trace = log();
  // Searched for rather than compared whole, because the log still holds the accesses of commit.
  // 0x1540 is 0x1000 + 0x0400 + 0x0100 + 0x0040.
  EXPECT_NE(std::find(trace.begin(), trace.end(), w16(0x110, 0x1540)), trace.end());
  tc.disarm(status_);
  tc.uncommit(status_);
  EXPECT_EQ(tc.state(), 1u);
  EXPECT_TRUE(status_.isSuccess());
}

TEST_F(tTimingTest, AnEarlyStopOfACountedAcquisitionWarnsAndEndsItForTheListeners) {
  tCountingListener data(1);
  commitCounted(data);
  EXPECT_EQ(primitive_->retrigger(), 1u);
  EXPECT_EQ(bus_.interruptConnectionCount(), 1u);
  primitive_->arm(status_);
  primitive_->start(status_);
  ASSERT_TRUE(status_.isSuccess());
  primitive_->stop(status_);
  EXPECT_EQ(status_.getCode(), 200010);
  // No cause was raised on the board, so both calls come from stop itself.
  EXPECT_EQ(data.primary.load(), 1u);
  EXPECT_EQ(data.deferred.load(), 1u);
  // status_ keeps the warning of stop; a fresh status shows that the teardown adds nothing.
  tStatus2 status;
  primitive_->disarm(status);
  primitive_->uncommit(status);
  EXPECT_TRUE(status.isSuccess());
  EXPECT_EQ(bus_.interruptConnectionCount(), 0u);
}

// The last acquisition was halted as it ended, and its end stood when its interrupt was disabled: arm
// acknowledges it before it enables the interrupt, so that the listeners hear only this run's end.
TEST_F(tTimingTest, AnEndTheLastAcquisitionLeftStandingIsAcknowledgedBeforeArmEnablesItsInterrupt) {
  tCountingListener data(1);
  commitCounted(data);
  // Raised between commit and arm, while the interrupt is connected but not yet enabled.
  board_.raiseCause(nACQSIM::tCause::a6);
  board_.clearLog();
  primitive_->arm(status_);
  primitive_->start(status_);
  ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
  const std::vector<tAccess> trace = log();
  // If the acknowledgement were missing, this would be the end iterator, which is not less than a
  // found enable, so the comparison below fails then too.
  const auto acknowledged = std::find(trace.begin(), trace.end(), w16(0x104, 0x0100));
  const auto enabled = std::find_if(trace.begin(), trace.end(), [](const tAccess& access) {
    return access.offset == 0x192 && (access.value & 0x0001) != 0;
  });
  ASSERT_NE(enabled, trace.end());
  EXPECT_LT(acknowledged, enabled) << "the end is acknowledged before its interrupt is enabled";
  EXPECT_FALSE(board_.isCauseStanding(nACQSIM::tCause::a6));
  EXPECT_EQ(data.primary.load(), 0u);
  // This acquisition's own end is heard.
  board_.raiseCause(nACQSIM::tCause::a6);
  EXPECT_TRUE(tCountingListener::reaches(data.primary, 1));
  // One status passes through stop, disarm and uncommit: after an end that was heard, stop must
  // not warn as it does when it comes early.
  tStatus2 status;
  primitive_->stop(status);
  primitive_->disarm(status);
  primitive_->uncommit(status);
  EXPECT_TRUE(status.isSuccess()) << status.getCode();
}

TEST_F(tTimingTest, WhileCommittedWithATagTheSocketAnswersTheModeTheTriggerTypeAndThePreTriggerCount) {
  board_.setProperty(nBUSDV100::kPropertyLocation, 0x1A);
  board_.setProperty(nBUSDV100::kPropertyLocation + 2, 0xC);
  // The name begins with the location properties in lowercase hex: 0x1A gives 1a and 0xC gives c.
  const char* const name = "1a::0::c::tBaseAITimingControllerPrimitive::tLibSocketListener";
  tAITimingConfig record;
  record.socketTag = 0x1122334455667788;
  record.startMode = 3;
  record.convertMode = 2;
  record.preTriggerCount = 500;
  timing(record);
  const u32 sockets = nKOSVA::registeredSocketCount();
  primitive_->commit(status_);
  ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
  EXPECT_EQ(nKOSVA::registeredSocketCount(), sockets + 1);

  struct tCase {
    u64 tag;
    u32 tagSize, outputSize, code;
    u64 reserved;
    i32 answer;
    u32 written;  // the output size written; 0: none
  };
  // All refusals answer -223749, but the size written tells them apart: a wrong tag or request
  // code still gets 12, a wrong tag size, output size or reserved value gets 0.
  const tCase cases[] = {
      {0x1122334455667788, 8, 12, 1, 0, 0, 12},
      {0x1122334455667788, 8, 12, 2, 0, -223749, 12},  // another request still writes the size
      {0x1122334455667789, 8, 12, 1, 0, -223749, 12},
      {0x1122334455667788, 4, 12, 1, 0, -223749, 0},
      {0x1122334455667788, 8, 16, 1, 0, -223749, 0},
      {0x1122334455667788, 8, 12, 1, 1, -223749, 0},
  };
  for (const tCase& c : cases) {
    std::array<u32, 4> output{};
    u32 written = 0;
    i32 answer = 0;
    // True means only that the name was found; a refusal shows in the answer.
    EXPECT_TRUE(nKOSVA::sendSocketRequest(name, &c.tag, c.tagSize, output.data(), c.outputSize, &written,
                                          c.code, c.reserved, &answer));
    EXPECT_EQ(answer, c.answer) << c.code << " " << c.tagSize;
    EXPECT_EQ(written, c.written) << c.code << " " << c.tagSize;
    // The words are startMode, convertMode and preTriggerCount, 12 bytes in all. The fourth stays
    // 0, which shows that nothing is written past them.
    const std::array<u32, 4> values = c.answer == 0 ? std::array<u32, 4>{3, 2, 500, 0} : std::array<u32, 4>{};
    EXPECT_EQ(output, values) << c.code << " " << c.tagSize;
  }
  // A warning the caller holds stays; an error makes the request do nothing.
  std::array<u32, 3> output{};
  u32 written = 0;
  // The answer is also an input: the request reads the status the caller already holds.
  i32 warning = 50202;
  nKOSVA::sendSocketRequest(name, &record.socketTag, 8, output.data(), 12, &written, 1, 0, &warning);
  EXPECT_EQ(warning, 50202);
  EXPECT_EQ(output[2], 500u);
  i32 error = -1;
  // The request before set it to 12, so it is zeroed to show that this one writes nothing.
  written = 0;
  nKOSVA::sendSocketRequest(name, &record.socketTag, 8, output.data(), 12, &written, 1, 0, &error);
  EXPECT_EQ(written, 0u);

  primitive_->uncommit(status_);
  EXPECT_EQ(nKOSVA::registeredSocketCount(), sockets);
  i32 gone = 0;
  EXPECT_FALSE(
      nKOSVA::sendSocketRequest(name, &record.socketTag, 8, output.data(), 12, &written, 1, 0, &gone));
  // The name's block refused: commit fails and undoes itself.
  nKOSVA::tAllocationControl::failNth(1);
  tStatus2 refused;
  primitive_->commit(refused);
  // Lifted at once, so that the later commit can allocate again.
  nKOSVA::tAllocationControl::reset();
  EXPECT_EQ(refused.getCode(), -50352);
  EXPECT_EQ(primitive_->isSocketRegistered(), 0u);
  EXPECT_EQ(primitive_->state(), 1u);
  // Without a tag commit registers nothing.
  record.socketTag = 0;
  // The same primitive is configured again, which the failed commit allows by leaving it in state
  // 1.
  primitive_->configure(record, status_);
  primitive_->commit(status_);
  EXPECT_EQ(primitive_->isSocketRegistered(), 0u);
  primitive_->uncommit(status_);
}
