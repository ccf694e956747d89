// The wait for the next sample clock, polled on the converter's flag and by the timing controller's
// start-trigger event: on time, late, timed out and cancelled; and its subscription and event across
// commit and uncommit.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/kosva/tClock.h"
#include "source/acqpm/ai/tBaseAI_WFNSCPrimitive.h"
#include "source/acqpm/zarvo/ai/tZarvoAITimingControllerPrimitive.h"
#include "source/acqpm/zarvo/ai/tZarvoAI_ADCPrimitive.h"
#include "tests/acqpm/fakeTimingEvents.h"
#include "tests/acqpm/zarvoBoard.h"

using nACQPM::tBaseAI_WFNSCPrimitive;
using nACQPM::tZarvoAI_ADCPrimitive;
using nACQSIM::tAccess;
using nACQSIM::tSpaceId;
using nACQTEST::r16;
using nACQTEST::tTimingEvents;
using nACQTEST::tZarvoBoard;
using nACQTEST::w16;
using nERTRC100::tStatus2;

namespace {

class tWFNSCTest : public tZarvoBoard {
 protected:
  tWFNSCTest() { board_.clearLog(); }
  ~tWFNSCTest() override { stopTicking(); }

  tBaseAI_WFNSCPrimitive& committedAndArmed(u32 polling, u32 warmup) {
    wait_.pollingWait = polling;
    wait_.warmupSampleCount = warmup;
    wait_.commit(status_);
    wait_.arm(status_);
    EXPECT_TRUE(status_.isSuccess());
    board_.clearLog();
    return wait_;
  }
  void setFlag(u32 value) { board_.setReadValue(tSpaceId::controller, 0x104, 16, value); }
  // Moves the manual clock on from another thread while a polled wait spins.
  void tickClock() {
    ticker_ = std::thread([this] {
      while (!stopTicker_.load()) {
        clock_.advanceNs(1'000'000);
        std::this_thread::yield();
      }
    });
  }
  void stopTicking() {
    stopTicker_ = true;
    if (ticker_.joinable()) ticker_.join();
  }

  nKOSVA::tManualClock clock_;
  nKOSVA::tClockOverride override_{clock_};
  nACQRT100::tAIDescription ai_;
  tZarvoAI_ADCPrimitive adc_{&ai_, *resources_, status_};
  tTimingEvents timing_;
  tBaseAI_WFNSCPrimitive wait_{timing_, adc_};
  std::thread ticker_;
  std::atomic<bool> stopTicker_{false};
};

const tAccess kAcknowledge = w16(0x104, 0x800);

TEST_F(tWFNSCTest, PolledWarmUpWaitsForTheFlagAndAcknowledgesBeforeAndAfter) {
  committedAndArmed(1, 2);
  board_.injectReads(tSpaceId::controller, 0x104, 16, {0, 0, 0x20});
  EXPECT_EQ(wait_.waitPolled(status_), 1u);
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_EQ(wait_.waitCount(), 1u);
  EXPECT_EQ(log(), (std::vector<tAccess>{kAcknowledge, r16(0x104, 0), r16(0x104, 0), r16(0x104, 0x20),
                                         kAcknowledge}));
  // A flag left from before the wait is cleared first, so it is not taken for the next clock.
  setFlag(0x20);
  EXPECT_EQ(wait_.waitPolled(status_), 1u);
  EXPECT_EQ(wait_.waitCount(), 2u);
}

TEST_F(tWFNSCTest, PolledWaitWithoutASampleClockTimesOutInEitherPhase) {
  committedAndArmed(1, 1);
  wait_.setTimeout(5, status_);
  setFlag(0);
  tickClock();
  EXPECT_EQ(wait_.waitPolled(status_), 0u);
  EXPECT_EQ(status_.getCode(), -200474);
  EXPECT_EQ(status_.getLine(), 0);  // stored bare, without a raise record
  tStatus2 lateness;
  EXPECT_EQ(wait_.waitPolled(lateness), 0u);
  EXPECT_EQ(lateness.getCode(), -200474);
  EXPECT_EQ(wait_.waitCount(), 1u);  // the count stops after the warm-up
}

TEST_F(tWFNSCTest, PolledLateClockIsReportedAsTheSettingsAsk) {
  struct tCase {
    u32 lateIsWarning, waitWhenLate, timeout;
    i32 before, expected;
    std::vector<tAccess> trace;
  };
  const std::vector<tCase> cases = {
      // Late, still waits for the next clock.
      {0, 1, 10000, 0, -209802, {r16(0x104, 0x20), kAcknowledge, r16(0x104, 0x20), kAcknowledge}},
      {1, 1, 10000, 0, 209802, {r16(0x104, 0x20), kAcknowledge, r16(0x104, 0x20), kAcknowledge}},
      // A warning already present stays.
      {1, 1, 10000, 50202, 50202, {r16(0x104, 0x20), kAcknowledge, r16(0x104, 0x20), kAcknowledge}},
      // Late and told not to wait: back at once.
      {0, 0, 10000, 0, -209802, {r16(0x104, 0x20), kAcknowledge, kAcknowledge}},
      // No time-out: no polling at all.
      {0, 1, 0, 0, -209802, {r16(0x104, 0x20), kAcknowledge, kAcknowledge}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lateIsWarning << c.waitWhenLate << " " << c.timeout);
    tStatus2 status;
    tBaseAI_WFNSCPrimitive wait(timing_, adc_);
    wait.warmupSampleCount = 0;
    wait.lateIsWarning = c.lateIsWarning;
    wait.waitWhenLate = c.waitWhenLate;
    wait.setTimeout(c.timeout, status);
    wait.commit(status);
    wait.arm(status);
    setFlag(0x20);
    board_.clearLog();
    if (c.before != 0) status.setCode(c.before);
    wait.waitPolled(status);
    EXPECT_EQ(status.getCode(), c.expected);
    EXPECT_EQ(log(), c.trace);
  }
  // Not late with no time-out: nothing but the two reads of the flag's state.
  tStatus2 status;
  tBaseAI_WFNSCPrimitive wait(timing_, adc_);
  wait.warmupSampleCount = 0;
  wait.setTimeout(0, status);
  setFlag(0);
  board_.clearLog();
  EXPECT_EQ(wait.waitPolled(status), 0u);
  EXPECT_TRUE(status.isSuccess());
  EXPECT_EQ(log(), (std::vector<tAccess>{r16(0x104, 0), kAcknowledge}));
}

TEST_F(tWFNSCTest, CancelEndsAPolledWaitWithoutAnErrorAndArmClearsIt) {
  committedAndArmed(1, 1);
  setFlag(0);
  wait_.setTimeout(0xFFFFFFFF, status_);
  std::thread canceller([this] { wait_.requestCancel(); });
  EXPECT_EQ(wait_.waitPolled(status_), 1u);
  canceller.join();
  EXPECT_TRUE(status_.isSuccess());
  wait_.arm(status_);
  wait_.setTimeout(5, status_);
  tickClock();
  EXPECT_EQ(wait_.waitPolled(status_), 0u);
  EXPECT_EQ(status_.getCode(), -200474);
}

TEST_F(tWFNSCTest, EventWaitOnTimeLateTimedOutAndCancelled) {
  committedAndArmed(0, 1);
  wait_.setTimeout(0xFFFFFFFF, status_);
  // On time: the trigger comes while the caller waits. The first wait enables the interrupt.
  std::thread trigger([this] {
    while (timing_.enables == 0) std::this_thread::yield();
    timing_.trigger();
  });
  EXPECT_EQ(wait_.waitForEvent(status_), 1u);
  trigger.join();
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_EQ(timing_.enables, 1u);

  // Two triggers while the caller was busy: late, and still waits for the next one.
  timing_.trigger();
  timing_.trigger();
  tStatus2 late;
  // The event is still set from the two early triggers; a third, once the wait has caught up with
  // them, is what ends it.
  std::thread next([this] {
    while (wait_.consumedGeneration() != 3) std::this_thread::yield();
    timing_.trigger();
  });
  EXPECT_EQ(wait_.waitForEvent(late), 1u);
  next.join();
  EXPECT_EQ(late.getCode(), -209802);
  EXPECT_EQ(wait_.consumedGeneration(), 4u);

  // Timed out: no trigger within the time-out.
  wait_.setTimeout(50, status_);
  tStatus2 timedOut;
  EXPECT_EQ(wait_.waitForEvent(timedOut), 0u);
  EXPECT_EQ(timedOut.getCode(), -200474);

  // Cancelled: ends the wait at its wake-up, with no error.
  wait_.setTimeout(0xFFFFFFFF, status_);
  std::thread canceller([this] { wait_.requestCancel(); });
  tStatus2 cancelled;
  EXPECT_EQ(wait_.waitForEvent(cancelled), 1u);
  canceller.join();
  EXPECT_TRUE(cancelled.isSuccess());
  EXPECT_EQ(timing_.enables, 1u);
}

// On the board's own timing controller: arm leaves the start-trigger source off, since the wait's
// subscription asks for no counting; the first wait enables it, and the board's start trigger, already
// standing, is what ends that wait.
TEST_F(tWFNSCTest, EventWaitOnTheBoardsTimingControllerEnablesTheStartTriggerSource) {
  nACQRT100::tAITimingDescription description;
  nACQPM::tZarvoAITimingControllerPrimitive controller(&description, &ai_, *resources_, status_);
  nACQRT100::tAITimingConfig record;
  record.startMode = 2;
  controller.configure(record, status_);
  tBaseAI_WFNSCPrimitive wait(controller, adc_);
  wait.pollingWait = 0;
  wait.warmupSampleCount = 1;
  wait.commit(status_);
  controller.commit(status_);
  controller.arm(status_);
  wait.arm(status_);
  ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
  const auto enablesStartTrigger = [](const tAccess& access) {
    return access.offset == 0x192 && (access.value & 0x0008) != 0;
  };
  std::vector<tAccess> trace = log();
  EXPECT_EQ(std::find_if(trace.begin(), trace.end(), enablesStartTrigger), trace.end());

  board_.raiseCause(nACQSIM::tCause::a5);
  board_.clearLog();
  wait.setTimeout(10000, status_);
  EXPECT_EQ(wait.waitForEvent(status_), 1u);
  EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
  EXPECT_EQ(wait.consumedGeneration(), 1u);
  trace = log();
  EXPECT_NE(std::find_if(trace.begin(), trace.end(), enablesStartTrigger), trace.end());

  wait.disarm(status_);
  controller.disarm(status_);
  controller.uncommit(status_);
  wait.uncommit(status_);
  EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
  EXPECT_EQ(bus_.interruptConnectionCount(), 0u);
}

TEST_F(tWFNSCTest, EventWaitLateAndToldNotToWaitReturnsAtOnce) {
  committedAndArmed(0, 0);
  wait_.waitWhenLate = 0;
  wait_.lateIsWarning = 1;
  timing_.trigger();
  EXPECT_EQ(wait_.waitForEvent(status_), 0u);
  EXPECT_EQ(status_.getCode(), 209802);
}

TEST_F(tWFNSCTest, EventModeSubscribesAtCommitAndUncommitUndoesEverything) {
  wait_.pollingWait = 0;
  wait_.commit(status_);
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_EQ(wait_.lifeCycle(), 4u);
  ASSERT_EQ(timing_.startList.entries().size(), 1u);
  EXPECT_EQ(timing_.startList.entries()[0].qualifier, 0u);
  EXPECT_NE(wait_.wakeUpEvent(), nullptr);
  // Asks for no deferred pass.
  EXPECT_EQ(timing_.startList.notifyPrimary(nullptr), 1u);
  wait_.uncommit(status_);
  EXPECT_FALSE(timing_.startList.hasActive());
  EXPECT_EQ(wait_.wakeUpEvent(), nullptr);
  EXPECT_EQ(wait_.lifeCycle(), 2u);

  // A refused subscription, and an event that cannot be opened, leave nothing behind.
  timing_.failAdd = -50352;
  tStatus2 refused;
  wait_.commit(refused);
  EXPECT_EQ(refused.getCode(), -50352);
  timing_.failAdd = 0;
  EXPECT_FALSE(timing_.startList.hasActive());
  EXPECT_EQ(wait_.lifeCycle(), 2u);
  tStatus2 noEvent;
  nKOSVA::tAllocationControl::failNth(1);
  wait_.commit(noEvent);
  nKOSVA::tAllocationControl::reset();
  EXPECT_EQ(noEvent.getCode(), -50150);
  EXPECT_FALSE(timing_.startList.hasActive());
  EXPECT_EQ(wait_.wakeUpEvent(), nullptr);
  EXPECT_EQ(wait_.lifeCycle(), 2u);
}

TEST_F(tWFNSCTest, StartStopAndTheDeferredPassAreRefused) {
  tStatus2 start, stop, deferred;
  wait_.start(start);
  wait_.stop(stop);
  wait_.handleDeferred(nullptr, deferred);
  EXPECT_EQ(start.getCode(), -50256);
  EXPECT_EQ(stop.getCode(), -50256);
  EXPECT_EQ(deferred.getCode(), -50256);
}

}  // namespace

namespace {

class tWFNSCOnTheTimingControllerTest : public tZarvoBoard {
 protected:
  nACQRT100::tAITimingDescription timingDescription_;
  nACQRT100::tAIDescription ai_;
  tZarvoAI_ADCPrimitive adc_{&ai_, *resources_, status_};
  nACQPM::tZarvoAITimingControllerPrimitive timing_{&timingDescription_, &ai_, *resources_, status_};
};

TEST_F(tWFNSCOnTheTimingControllerTest, TheSubscriptionAndItsRemovalEachAskForAFreshCommit) {
  tBaseAI_WFNSCPrimitive wait(timing_, adc_);
  wait.pollingWait = 0;
  timing_.commit(status_);
  ASSERT_EQ(timing_.state(), 2u);
  wait.commit(status_);
  EXPECT_EQ(timing_.state(), 1u);
  timing_.commit(status_);
  ASSERT_EQ(timing_.state(), 2u);
  wait.uncommit(status_);
  EXPECT_EQ(timing_.state(), 1u);
  EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
  timing_.uncommit(status_);
}

}  // namespace
