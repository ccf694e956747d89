// The time-out record of the immediate transfers: when a wait is over in each of its modes.
#include <gtest/gtest.h>

#include "platform/kosva/tClock.h"
#include "source/acqpm/tTimeout.h"

namespace {

using nACQPM::tTimeout;
using nERTRC100::tStatus2;

// Starts a time-out in each mode and asks hasExpired at once, after a 20 ms step of the manual
// clock, and with a failed status.
TEST(TimeoutTest, EachModeSaysWhenTheWaitIsOverAndAnErrorEndsEveryWait) {
  nKOSVA::tManualClock clock;
  nKOSVA::tClockOverride useClock(clock);
  struct tCase {
    u32 value;  // in ms
    u32 mode;
    bool expiredAtOnce;
    bool expiredAfter20ms;
  };
  for (const tCase c :
       {tCase{0, 0, true, true}, tCase{0xFFFFFFFF, 1, false, false}, tCase{10, 2, false, true}}) {
    tTimeout timeout;
    tStatus2 status;
    timeout.start(c.value, nKOSVA::kTimeUnitMilliseconds, status);
    timeout.restartMeasurement(status);
    ASSERT_TRUE(status.isSuccess());
    EXPECT_EQ(timeout.mode(), c.mode);
    EXPECT_EQ(timeout.hasExpired(status), c.expiredAtOnce) << c.mode;
    // 20 ms is past the 10 ms of mode 2, the one case whose answer changes.
    clock.advanceNs(20000000);
    EXPECT_EQ(timeout.hasExpired(status), c.expiredAfter20ms) << c.mode;
    EXPECT_TRUE(status.isSuccess());
    // In mode 1 the error alone ends the wait; its code stays -7.
    tStatus2 failed(-7);
    EXPECT_TRUE(timeout.hasExpired(failed)) << c.mode;
    EXPECT_EQ(failed.getCode(), -7);
  }
}

}  // namespace
