// The analog-input timing controller on the virtual PCI board: the trigger block's defaults, the
// start of each timing mode, what commit programs in mode 1, and the end of a counted acquisition
// that stop brings about.
#include <gtest/gtest.h>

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
class tTimingTest : public tZarvoBoard {
 protected:
  tZarvoAITimingControllerPrimitive& timing(i32 mode) {
    primitive_.emplace(&timingDescription_, &ai_, *resources_, status_);
    tAITimingConfig record;
    record.startMode = mode;
    primitive_->configure(record, status_);
    board_.clearLog();
    return *primitive_;
  }
  u32 softcopy(u32 index) { return map().softcopy(nACQRT100::nZarvo::tRegister{index}); }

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
  const std::array<i32, 24> expected{0x7FFF0000, 0, 0, 7, 0, 1, 1, 31, -1, 0, 0, 0,
                                     0,          0, 0, 0, 0, 0, 1, 1,  0,  0, 1, 1};
  EXPECT_EQ(tc.block(), expected);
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
  const tCase cases[] = {{0, -50150, {}},
                         {1, 0, {w16(0x110, 0x0001)}},
                         {2, 0, {w16(0x108, 0x0004)}},
                         {3, 0, {w16(0x108, 0x0001)}}};
  for (const tCase& c : cases) {
    status_.clear();
    tZarvoAITimingControllerPrimitive& tc = timing(c.mode);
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
  EXPECT_EQ(softcopy(3) & 0x083Fu, 0x0800u);
  for (const tAccess& access : log()) {
    EXPECT_NE(access.offset, 0x124u);
    EXPECT_NE(access.offset, 0x128u);
  }
  tc.arm(status_);
  EXPECT_EQ(tc.state(), 3u);
  // The arm command: bits 6, 10, 8 and 12 with the internal sample timer.
  const std::vector<tAccess> trace = log();
  EXPECT_NE(std::find(trace.begin(), trace.end(), w16(0x110, 0x1540)), trace.end());
  tc.disarm(status_);
  tc.uncommit(status_);
  EXPECT_EQ(tc.state(), 1u);
  EXPECT_TRUE(status_.isSuccess());
}

TEST_F(tTimingTest, AnEarlyStopOfACountedAcquisitionWarnsAndEndsItForTheListeners) {
  primitive_.emplace(&timingDescription_, &ai_, *resources_, status_);
  tAITimingConfig record;
  record.startMode = 3;
  record.convertMode = 2;
  record.postTriggerCount = 10;
  record.preTriggerCount = 100;
  primitive_->configure(record, status_);
  tCountingListener data(1);
  primitive_->addDataListener(&data, status_);
  primitive_->commit(status_);
  EXPECT_EQ(primitive_->retrigger(), 1u);
  EXPECT_EQ(bus_.interruptConnectionCount(), 1u);
  primitive_->arm(status_);
  primitive_->start(status_);
  ASSERT_TRUE(status_.isSuccess());
  primitive_->stop(status_);
  EXPECT_EQ(status_.getCode(), 200010);
  EXPECT_EQ(data.primary.load(), 1u);
  EXPECT_EQ(data.deferred.load(), 1u);
  tStatus2 status;
  primitive_->disarm(status);
  primitive_->uncommit(status);
  EXPECT_TRUE(status.isSuccess());
  EXPECT_EQ(bus_.interruptConnectionCount(), 0u);
}
