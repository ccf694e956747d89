#include <gtest/gtest.h>

#include "platform/kosva/executionLevel.h"
#include "platform/kosva/tClock.h"
#include "source/toolbox/tDeadlineTimer.h"

namespace {

using nACQRT100::tDeadlineTimer;
using nKOSVA::tClockOverride;
using nKOSVA::tExecutionLevel;
using nKOSVA::tExecutionLevelScope;
using nKOSVA::tManualClock;
using nKOSVA::tTimerTimebasePrecise;
using nKOSVA::tTimerTimeWasterSpin;

// The efficient timebase counts 1 ms steps, the precise one 100 ns steps.
tDeadlineTimer preciseTimer() {
  return tDeadlineTimer(tTimerTimebasePrecise::instance(), tTimerTimeWasterSpin::instance());
}

tDeadlineTimer startedTimer(bool precise, u64 duration, i32 unit) {
  tDeadlineTimer timer = precise ? preciseTimer() : tDeadlineTimer();
  i32 code = 0;
  timer.setTimeout(duration, unit, &code);
  timer.start(&code);
  EXPECT_EQ(code, 0);
  return timer;
}

TEST(DeadlineTimerTest, TimeoutIsOneStepMoreThanTheDurationInTheTimebaseUnit) {
  struct tCase {
    bool precise;
    u64 duration;
    i32 unit;
    u64 timeout;
    i32 timeoutUnit;
  } cases[] = {
      {false, 10, 3, 11, 3},
      {false, 2, 4, 2001, 3},
      {false, 1500, 2, 3, 3},  // finer unit, and 1 ms is a whole step: one step more
      {true, 10, 2, 10100, 1},
      {true, 1050, 0, 101, 1},                               // 1 ns is no whole multiple of 100 ns
      {true, 250, 0, 200, 1},                                // 0 ns is
      {true, 0xFFFFFFFFFFFFFFFF, 1, 0xFFFFFFFFFFFFFFFF, 1},  // the sum overflows
  };
  for (const tCase& each : cases) {
    tDeadlineTimer timer = each.precise ? preciseTimer() : tDeadlineTimer();
    i32 code = 0;
    timer.setTimeout(each.duration, each.unit, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(timer.getTimeout(), each.timeout) << each.duration << " in unit " << each.unit;
    EXPECT_EQ(timer.getTimeoutUnit(), each.timeoutUnit);
    EXPECT_TRUE(timer.isTimeoutSet());
    EXPECT_FALSE(timer.isRunning());
  }
}

TEST(DeadlineTimerTest, RunningTimerRefusesATimeoutAndASecondStart) {
  tManualClock clock;
  tClockOverride useClock(clock);
  tDeadlineTimer timer = startedTimer(false, 10, 3);
  i32 code = 0;
  timer.setTimeout(500, 3, &code);
  EXPECT_EQ(code, -50006);
  EXPECT_EQ(timer.getTimeout(), 11u);
  code = 0;
  timer.start(&code);
  EXPECT_EQ(code, -50006);
  timer.setTimeout(500, 3, nullptr);
  EXPECT_EQ(timer.getTimeout(), 11u);

  timer.reset();
  code = 0;
  timer.setTimeout(500, 7, &code);
  EXPECT_EQ(code, -50005);
  EXPECT_EQ(timer.getTimeout(), 11u);
}

TEST(DeadlineTimerTest, ElapsedTimeCountsFromTheStartAndAccumulates) {
  tManualClock clock;
  tClockOverride useClock(clock);
  tDeadlineTimer timer = preciseTimer();
  i32 code = 0;
  EXPECT_EQ(timer.getElapsedTime(1, &code), 0u);
  clock.advanceNs(5000);
  timer.start(&code);
  clock.advanceNs(2350);
  EXPECT_EQ(timer.getElapsedTime(1, &code), 2300u);
  EXPECT_EQ(timer.getElapsedTime(2, &code), 2u);
  EXPECT_EQ(timer.getElapsedTime(0, &code), 2300000u);
  EXPECT_EQ(code, 0);
  code = -1;
  EXPECT_EQ(timer.getElapsedTime(1, &code), 0u);
}

// A clock that a test can turn back.
class tBackwardsClock final : public nKOSVA::iClock {
 public:
  u64 nowNs() override { return now; }
  void sleepNs(u64 duration) override { now += duration; }
  bool waitFor(std::condition_variable&, std::unique_lock<std::mutex>&, u64, bool (*ready)(const void*),
               const void* context) override {
    return ready(context);
  }
  u64 now = 10000000;
};

TEST(DeadlineTimerTest, ATimebaseThatWentBackCountsNothingAndWarns) {
  tBackwardsClock clock;
  tClockOverride useClock(clock);
  tDeadlineTimer timer;
  i32 code = 0;
  timer.start(&code);
  clock.now -= 3000000;
  EXPECT_EQ(timer.getElapsedTime(3, &code), 0u);
  EXPECT_EQ(code, 50202);
  code = 7;
  timer.getElapsedTime(3, &code);
  EXPECT_EQ(code, 7);
}

// Stopping keeps what ran, warns of a clock that went back, and refuses a stopped timer with -50006
// unless an error is already there.
TEST(DeadlineTimerTest, StopKeepsTheRunningTimeAndRefusesAStoppedTimer) {
  tBackwardsClock clock;
  tClockOverride useClock(clock);
  tDeadlineTimer timer;
  i32 code = 0;
  timer.start(&code);
  clock.now += 4000000;
  timer.stop(&code);
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(timer.isRunning());
  clock.now += 9000000;
  EXPECT_EQ(timer.getElapsedTime(3, &code), 4u);
  timer.start(&code);
  clock.now += 2000000;
  timer.stop(&code);
  EXPECT_EQ(timer.getElapsedTime(3, &code), 6u) << "a later start runs on";
  struct tCase {
    i32 held;
    i32 after;
  };
  for (const tCase c : {tCase{0, -50006}, tCase{50202, -50006}, tCase{-7, -7}}) {
    code = c.held;
    timer.stop(&code);
    EXPECT_EQ(code, c.after) << c.held;
  }
  timer.stop(nullptr);
  // Running back: nothing is added, a good status warns, a warning or an error stays.
  for (const tCase c : {tCase{0, 50202}, tCase{7, 7}, tCase{-7, -7}}) {
    code = 0;
    timer.start(&code);
    clock.now -= 1000000;
    code = c.held;
    timer.stop(&code);
    EXPECT_EQ(code, c.after) << c.held;
    EXPECT_FALSE(timer.isRunning());
  }
  code = 0;
  EXPECT_EQ(timer.getElapsedTime(3, &code), 6u);
}

TEST(DeadlineTimerTest, SleepUntilExpiredSleepsOutTheTimeout) {
  struct tCase {
    bool precise;
    u64 duration;
    i32 unit;
    u64 sleptAtLeastNs, sleptAtMostNs;
  } cases[] = {{false, 10, 3, 11000000, 11000000}, {true, 10, 2, 10100, 10200}};
  for (const tCase& each : cases) {
    tManualClock clock;
    tClockOverride useClock(clock);
    tDeadlineTimer timer = startedTimer(each.precise, each.duration, each.unit);
    i32 code = 0;
    EXPECT_EQ(timer.sleepUntilExpired(&code), 1u);
    EXPECT_EQ(code, 0);
    EXPECT_GE(clock.nowNs(), each.sleptAtLeastNs);
    EXPECT_LE(clock.nowNs(), each.sleptAtMostNs);

    // Once expired it answers at once.
    const u64 expiredAt = clock.nowNs();
    EXPECT_EQ(timer.sleepUntilExpired(nullptr), 1u);
    EXPECT_EQ(clock.nowNs(), expiredAt);
  }
}

TEST(DeadlineTimerTest, SleepUntilExpiredRefusals) {
  tManualClock clock;
  tClockOverride useClock(clock);
  tDeadlineTimer never;
  i32 code = 0;
  never.setTimeout(10, 3, &code);
  EXPECT_EQ(never.sleepUntilExpired(&code), 0u);
  EXPECT_EQ(code, -50104);
  EXPECT_EQ(never.sleepUntilExpired(nullptr), 0u);

  struct tCase {
    tExecutionLevel level;
    bool precise;
  } refusals[] = {{tExecutionLevel::deferred, false}, {tExecutionLevel::interrupt, true}};
  for (const tCase& each : refusals) {
    tDeadlineTimer timer = startedTimer(each.precise, 10, 3);
    code = 0;
    tExecutionLevelScope raised(each.level);
    EXPECT_EQ(timer.sleepUntilExpired(&code), 0u);
    EXPECT_EQ(code, -50006);
  }
  EXPECT_EQ(clock.nowNs(), 0u);

  // The spinning waster still waits on the deferred path; an error at entry waits for nothing.
  tDeadlineTimer spinning = startedTimer(true, 10, 2);
  code = -1;
  EXPECT_EQ(spinning.sleepUntilExpired(&code), 0u);
  EXPECT_EQ(clock.nowNs(), 0u);
  code = 0;
  tExecutionLevelScope deferred(tExecutionLevel::deferred);
  EXPECT_EQ(spinning.sleepUntilExpired(&code), 1u);
  EXPECT_EQ(code, 0);
}

TEST(DeadlineTimerTest, WaitForPicksTheTimebaseByTheUnit) {
  struct tCase {
    u64 duration;
    i32 unit;
    u64 atLeastNs, atMostNs;
  } cases[] = {{10, 3, 11000000, 11000000}, {10, 2, 10100, 10200}, {2, 4, 2001000000, 2001000000}};
  for (const tCase& each : cases) {
    tManualClock clock;
    tClockOverride useClock(clock);
    tDeadlineTimer::waitFor(each.duration, each.unit);
    EXPECT_GE(clock.nowNs(), each.atLeastNs) << each.duration << " in unit " << each.unit;
    EXPECT_LE(clock.nowNs(), each.atMostNs);
  }
}

}  // namespace
