#include <gtest/gtest.h>

#include "source/toolbox/tParameterBlockValidateHelper.h"
#include "source/toolbox/tSupervisorStateTracker.h"

namespace {

using nACQRT100::tParameterBlockValidateHelper;
using nACQRT100::tSupervisorEventGuard;
using nACQRT100::tSupervisorStateTracker;
using nERTRC100::tStatus2;

enum : u32 { kC = 1, kA = 2, kS = 4, kT = 8, kD = 16, kU = 32 };

void setFlags(tSupervisorStateTracker& tracker, u32 flags) {
  tStatus2 status;
  tracker.setCommitFlag(flags & kC, status);
  tracker.setArmFlag(flags & kA, status);
  tracker.setStartFlag(flags & kS, status);
  tracker.setStopFlag(flags & kT, status);
  tracker.setDisarmFlag(flags & kD, status);
  tracker.setUncommitFlag(flags & kU, status);
}

// Drives the tracker up by its forward steps until it reaches `state`.
void driveTo(tSupervisorStateTracker& tracker, i32 state) {
  const u32 steps[] = {4096, 4097, 4098, 4099, 1, 4100, 2};
  for (u32 code : steps) {
    if (tracker.getState() >= state) break;
    tracker.handleEvent(code, tStatus2());
  }
  ASSERT_EQ(tracker.getState(), state);
}

TEST(SupervisorStateTrackerTest, FreshTrackerIsAtZeroAndFlagsNothing) {
  tSupervisorStateTracker tracker;
  tStatus2 status;
  EXPECT_EQ(tracker.getState(), 0);
  for (u32 code : {1u, 2u, 3u, 4u, 4100u, 4101u, 4102u, 0u})
    EXPECT_EQ(tracker.isControlCodeFlagged(code, status), 0u);
}

TEST(SupervisorStateTrackerTest, EventsMoveTheStateByCodeFlagsAndStatus) {
  struct tCase {
    i32 from;
    u32 flags;
    u32 code;
    i32 statusCode;
    i32 expected;
  } cases[] = {
      {0, 0, 4096, 0, 10},        {10, 0, 4097, 0, 20},  {20, 0, 4098, 0, 30},  {30, 0, 4099, 0, 40},
      {40, 0, 1, 7, 50},          {40, 0, 1, -5, 40},    {50, 0, 4100, 0, 60},  {60, 0, 2, 0, 70},
      {60, 0, 2, -5, 60},         {20, 0, 4098, -5, 20}, {70, kA, 3, -5, 60},   {70, kD, 3, 0, 60},
      {70, kC, 3, 0, 50},         {70, kU, 3, -5, 50},   {70, 0, 3, 0, 40},     {60, kC | kA, 4101, -5, 50},
      {60, kA | kD, 4101, 0, 40}, {50, 0, 4, -5, 40},    {40, 0, 4102, -5, 30}, {30, 0, 4103, -5, 20},
      {20, 0, 4104, -5, 10},      {30, 0, 4105, 0, 30},  {70, 0, 4105, -5, 40}, {40, 0, 4105, 0, 40},
      {40, 0, 5, 0, 40},          {40, 0, 257, 0, 40},   {70, 0, 0, -5, 70},
  };
  for (const tCase& each : cases) {
    tSupervisorStateTracker tracker;
    setFlags(tracker, each.flags);
    driveTo(tracker, each.from);
    tracker.handleEvent(each.code, tStatus2(each.statusCode));
    EXPECT_EQ(tracker.getState(), each.expected)
        << "from " << each.from << " code " << each.code << " status " << each.statusCode;
  }
}

TEST(SupervisorStateTrackerTest, SettersSetAndClearTheirCodesFlagOnlyWithAGoodStatus) {
  using tSetter = void (tSupervisorStateTracker::*)(u32, tStatus2&);
  struct tCase {
    tSetter setter;
    u32 code;
  } cases[] = {
      {&tSupervisorStateTracker::setCommitFlag, 1},    {&tSupervisorStateTracker::setArmFlag, 4100},
      {&tSupervisorStateTracker::setStartFlag, 2},     {&tSupervisorStateTracker::setStopFlag, 3},
      {&tSupervisorStateTracker::setDisarmFlag, 4101}, {&tSupervisorStateTracker::setUncommitFlag, 4}};
  for (const tCase& each : cases) {
    tSupervisorStateTracker tracker;
    tStatus2 good(3);
    tStatus2 failed(-1);
    (tracker.*each.setter)(1, failed);
    EXPECT_EQ(tracker.isControlCodeFlagged(each.code, good), 0u) << each.code;
    (tracker.*each.setter)(7, good);
    EXPECT_EQ(tracker.isControlCodeFlagged(each.code, good), 1u) << each.code;
    for (u32 other : {1u, 2u, 3u, 4u, 4100u, 4101u}) {
      if (other != each.code) {
        EXPECT_EQ(tracker.isControlCodeFlagged(other, good), 0u) << other;
      }
    }
    (tracker.*each.setter)(0, failed);
    EXPECT_EQ(tracker.isControlCodeFlagged(each.code, good), 1u) << each.code;
    (tracker.*each.setter)(0, good);
    EXPECT_EQ(tracker.isControlCodeFlagged(each.code, good), 0u) << each.code;
    EXPECT_EQ(good.getCode(), 3);
  }
  tSupervisorStateTracker all;
  setFlags(all, kC | kA | kS | kT | kD | kU);
  tStatus2 status;
  EXPECT_EQ(all.isControlCodeFlagged(5, status), 0u);
  EXPECT_EQ(all.isControlCodeFlagged(4102, status), 0u);
}

// A tracker that answers a flag of its own and records what its guard hands it.
class tRecordingTracker : public tSupervisorStateTracker {
 public:
  u32 getStartFlag(tStatus2&) override { return 1; }
  void beginEvent(u32 code, tStatus2&) override { begun.push_back(code); }
  void handleEvent(u32 code, const tStatus2& status) override {
    handled.emplace_back(code, status.getCode());
    tSupervisorStateTracker::handleEvent(code, status);
  }
  std::vector<u32> begun;
  std::vector<std::pair<u32, i32>> handled;
};

TEST(SupervisorStateTrackerTest, FlaggedCodesAreAskedThroughTheGetters) {
  tRecordingTracker tracker;
  tStatus2 status;
  EXPECT_EQ(tracker.isControlCodeFlagged(2, status), 1u);
  EXPECT_EQ(tracker.isControlCodeFlagged(1, status), 0u);
}

TEST(SupervisorEventGuardTest, BeginsOnlyWithAGoodStatusAndAlwaysHandsOverTheFinalStatus) {
  tRecordingTracker tracker;
  {
    tStatus2 status(4);
    tSupervisorEventGuard guard(&tracker, 4096, status);
    status.raise(-7);
  }
  {
    tStatus2 status(-1);
    tSupervisorEventGuard guard(&tracker, 4103, status);
  }
  EXPECT_EQ(tracker.begun, std::vector<u32>{4096});
  EXPECT_EQ(tracker.handled, (std::vector<std::pair<u32, i32>>{{4096, -7}, {4103, -1}}));
  EXPECT_EQ(tracker.getState(), 20);
}

TEST(SupervisorEventGuardTest, OnlyLifeCycleCodesMoveTheStateFromControl) {
  for (u32 code : {1u, 2u, 3u, 4u, 4100u, 4101u}) EXPECT_EQ(nACQRT100::controlEventOf(code), code);
  for (u32 code : {0u, 5u, 257u, 4096u, 4099u, 4102u, 4103u, 4104u, 4105u}) {
    EXPECT_EQ(nACQRT100::controlEventOf(code), 0u) << code;
  }
}

TEST(ParameterBlockValidateHelperTest, MergesTheBlocksErrorsAndTurnsAShortBlockIntoInvalidRequest) {
  struct tCase {
    i32 present, block, expected;
  } cases[] = {{0, 88800, -50150}, {0, 1, 0},          {0, 0, 0},    {0, -1, -1},
               {5, -1, -1},        {5, 88800, -50150}, {-3, -1, -3}, {-3, 88800, -3}};
  for (const tCase& each : cases) {
    tStatus2 status(each.present);
    tParameterBlockValidateHelper::mergeBlockStatus(tStatus2(each.block), status);
    EXPECT_EQ(status.getCode(), each.expected) << each.present << " + " << each.block;
  }
  tStatus2 status;
  tParameterBlockValidateHelper::validate(nullptr, status);
  EXPECT_EQ(status.getCode(), -50004);
  tStatus2 failed(-2);
  tParameterBlockValidateHelper::validate(nullptr, failed);
  EXPECT_EQ(failed.getCode(), -2);
}

}  // namespace
