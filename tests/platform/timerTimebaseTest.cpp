/*
 * Tests unit conversion, the two timebases and the two time wasters against a manual clock, so the
 * expected values are exact and do not depend on real time. Execution levels decide which waster
 * may wait, and a level applies only to the thread that raised it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/kosva/executionLevel.h"
#include "platform/kosva/tClock.h"
#include "platform/kosva/tTimerTimebase.h"

namespace {

using namespace nKOSVA;

// The table has seven columns per source unit and holds the ratio of two units, the same in both
// directions. convert has to choose between multiplying and dividing: 2 of unit 4 become 2000 of
// unit 3, while 1500 of unit 2 are cut down to 1 of unit 3.
TEST(TimerTimebaseTest, ConversionTableAndRule) {
  struct tEntry {
    i32 from, to;
    u64 entry;
  } entries[] = {{3, 0, 1000000000}, {0, 3, 1000000000},       {6, 4, 3600}, {5, 6, 60},
                 {4, 4, 1},          {6, 0, 3600000000000000}, {2, 1, 1000}, {4, 5, 60}};
  for (const tEntry& each : entries) {
    EXPECT_EQ(tTimerUtility::conversionTable[each.from * 7 + each.to], each.entry)
        << each.from << "," << each.to;
  }
  struct tConversion {
    u64 value;
    i32 from, to;
    u64 result;
  } conversions[] = {{2, 4, 3, 2000}, {1500, 2, 3, 1}, {1, 6, 5, 60}, {59, 4, 5, 0}, {7, 3, 3, 7}};
  for (const tConversion& each : conversions) {
    EXPECT_EQ(tTimerUtility::convert(each.value, each.from, each.to), each.result);
  }
  EXPECT_TRUE(tTimerUtility::isValidUnit(6));
  EXPECT_FALSE(tTimerUtility::isValidUnit(7));
  EXPECT_FALSE(tTimerUtility::isValidUnit(-1));
}

TEST(TimerTimebaseTest, TimebasesCountThePlatformClock) {
  tManualClock clock;
  tClockOverride useClock(clock);
  // The odd 50 ns show the rounding down: the efficient timebase sees 2 whole milliseconds, the
  // precise one 25000 steps of 100 ns, which it reports as 2500000 ns.
  clock.advanceNs(2500050);
  const iTimerTimebase& efficient = tTimerTimebaseEfficient::instance();
  const iTimerTimebase& precise = tTimerTimebasePrecise::instance();
  EXPECT_EQ(efficient.getCounterValue(), 2u);
  EXPECT_EQ(efficient.getCurrentTime(), 2u);
  EXPECT_EQ(efficient.getResolutionUnit(), 3);
  EXPECT_EQ(precise.getCounterValue(), 25000u);
  EXPECT_EQ(precise.getCurrentTime(), 2500000u);
  EXPECT_EQ(precise.getResolutionUnit(), 1);
}

TEST(TimerTimebaseTest, TimeWastersWaitInTheirUnitWhereTheLevelAllows) {
  tManualClock clock;
  tClockOverride useClock(clock);
  const iTimerTimeWaster& sleeping = tTimerTimeWasterSleep::instance();
  const iTimerTimeWaster& spinning = tTimerTimeWasterSpin::instance();
  sleeping.waste(3);
  EXPECT_EQ(clock.nowNs(), 3000000u);
  // Adds 7 microseconds to the 3 milliseconds already passed.
  spinning.waste(7);
  EXPECT_EQ(clock.nowNs(), 3007000u);
  EXPECT_EQ(sleeping.getResolutionUnit(), 3);
  EXPECT_EQ(spinning.getResolutionUnit(), 2);

  struct tCase {
    tExecutionLevel level;
    bool sleeps, spins;
  } cases[] = {{tExecutionLevel::passive, true, true},
               {tExecutionLevel::deferred, false, true},
               {tExecutionLevel::interrupt, false, false}};
  for (const tCase& each : cases) {
    // Ends with each round, so the level is back to passive for the check after the loop.
    tExecutionLevelScope scope(each.level);
    EXPECT_EQ(sleeping.canSleepNow(), each.sleeps);
    EXPECT_EQ(spinning.canSleepNow(), each.spins);
  }
  EXPECT_TRUE(sleeping.canSleepNow());

  // The level belongs to the thread that raised it.
  tExecutionLevelScope raised(tExecutionLevel::interrupt);
  bool otherThreadSleeps = false;
  // This thread is at interrupt level now, yet the new one starts at passive and may sleep.
  std::thread other([&] { otherThreadSleeps = sleeping.canSleepNow(); });
  other.join();
  EXPECT_TRUE(otherThreadSleeps);
}

}  // namespace
