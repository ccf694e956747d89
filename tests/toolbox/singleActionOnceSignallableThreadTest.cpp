#include <gtest/gtest.h>

#include <atomic>

#include "platform/kosva/tClock.h"
#include "source/toolbox/tSingleActionOnceSignallableThread.h"

namespace {

using nACQRT100::tSingleActionOnceSignallableThread;
using nERTRC100::tStatus2;
using nKOSVA::tAllocationControl;
using nKOSVA::tClockOverride;
using nKOSVA::tManualClock;

constexpr u64 kNsPerMs = 1000000;

// Counts its runs, and the runs that came without any wake or stop since the arm.
class tCountingWorker final : public tSingleActionOnceSignallableThread {
 public:
  explicit tCountingWorker(tStatus2& status, u32 result = 0, i32 failure = 0)
      : tSingleActionOnceSignallableThread(status), result_(result), failure_(failure) {}
  ~tCountingWorker() override {
    tStatus2 scratch;
    requestExit(scratch);
    destroyThread(scratch);
  }

  std::atomic<u32> runs{0};
  std::atomic<u32> runsThatSawStop{0};
  std::atomic<u32> unsignalledRuns{0};
  std::atomic<bool> signalled{false};

 protected:
  u32 action(tStatus2& status) override {
    runs++;
    if (isStopRequested()) runsThatSawStop++;
    if (!signalled) unsignalledRuns++;
    if (failure_ != 0) status.raise(failure_);
    return result_;
  }

 private:
  u32 result_;
  i32 failure_;
};

// Waits that succeed get plenty of real time to see their signal on a loaded machine; a wait that
// times out costs that much real time, not its 5000 ms.
constexpr u32 kPatientIdleMs = 400;

void wake(tCountingWorker& worker) {
  worker.signalled = true;
  tStatus2 status;
  worker.wake(status);
  EXPECT_EQ(status.getCode(), 0);
}

void stop(tCountingWorker& worker) {
  worker.signalled = true;
  tStatus2 status;
  worker.requestStop(status);
  EXPECT_EQ(status.getCode(), 0);
}

// Starts the worker and runs its first arm's action on a wake.
void startAndRunOnce(tCountingWorker& worker, tStatus2& status) {
  worker.createThread(status);
  worker.signalAction(status);
  wake(worker);
  EXPECT_EQ(worker.waitForActionDone(5000, status), 1u);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(worker.runs, 1u);
}

TEST(SingleActionOnceSignallableThreadTest, RunsOncePerArmAndDropsWakesAfterTheRun) {
  tManualClock clock(kPatientIdleMs);
  tClockOverride useClock(clock);
  tStatus2 status;
  tCountingWorker worker(status);
  startAndRunOnce(worker, status);

  // After the run, neither a wake nor a stop runs the action again, not even once the next arm comes.
  worker.wake(status);
  worker.requestStop(status);
  worker.wake(status);
  worker.signalled = false;
  worker.signalAction(status);
  EXPECT_EQ(worker.waitForActionDone(5000, status), 0u);
  EXPECT_EQ(status.getCode(), -224606);
  EXPECT_EQ(worker.runs, 1u);

  status.clear();
  wake(worker);
  EXPECT_EQ(worker.waitForActionDone(5000, status), 1u);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(worker.runs, 2u);
  EXPECT_EQ(worker.unsignalledRuns, 0u);
}

// A wake after the run is kept by an arm that keeps wakes, whether the worker set it aside already or
// it still stands: that arm's action runs without a further wake. With nothing kept, such an arm
// runs nothing.
TEST(SingleActionOnceSignallableThreadTest, AnArmKeepingWakesRunsTheWakeThatCameAfterTheLastRun) {
  tManualClock clock(kPatientIdleMs);
  tClockOverride useClock(clock);
  tStatus2 status;
  tCountingWorker worker(status);
  startAndRunOnce(worker, status);

  wake(worker);
  worker.armKeepingWake(status);
  EXPECT_EQ(worker.waitForActionDone(5000, status), 1u);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(worker.runs, 2u);

  worker.signalled = false;
  worker.armKeepingWake(status);
  EXPECT_EQ(worker.waitForActionDone(5000, status), 0u);
  EXPECT_EQ(status.getCode(), -224606);
  EXPECT_EQ(worker.runs, 2u);
}

// A stop ends the run: a wake that came after its action had run, whether the worker set it aside
// already or it still stands, is that run's and does not run the next arm's action; a wake between the
// stop and the arm still does.
TEST(SingleActionOnceSignallableThreadTest, AWakeOfARunThatWasStoppedIsNotKeptForTheNextArm) {
  tManualClock clock(kPatientIdleMs);
  tClockOverride useClock(clock);
  tStatus2 status;
  tCountingWorker worker(status);
  startAndRunOnce(worker, status);
  wake(worker);
  stop(worker);
  EXPECT_EQ(worker.waitForActionDone(5000, status), 0u) << "stopped";
  worker.armKeepingWake(status);
  EXPECT_EQ(worker.waitForActionDone(5000, status), 0u);
  EXPECT_EQ(status.getCode(), -224606) << "nothing ran";
  EXPECT_EQ(worker.runs, 1u);

  status.clear();
  stop(worker);
  wake(worker);
  worker.armKeepingWake(status);
  EXPECT_EQ(worker.waitForActionDone(5000, status), 1u);
  EXPECT_EQ(worker.runs, 2u);
}

TEST(SingleActionOnceSignallableThreadTest, StopBeforeAnyWakeRunsTheActionOnceAndJudgesItsResult) {
  struct tCase {
    u32 result, answer;
  } cases[] = {{0, 0}, {7, 1}};
  for (const tCase& each : cases) {
    tManualClock clock(kPatientIdleMs);
    tClockOverride useClock(clock);
    tStatus2 status;
    tCountingWorker worker(status, each.result);
    worker.createThread(status);
    worker.signalAction(status);
    stop(worker);
    EXPECT_EQ(worker.waitForActionDone(5000, status), each.answer) << each.result;
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(worker.runs, 1u);
    EXPECT_EQ(worker.runsThatSawStop, 1u);
  }
}

TEST(SingleActionOnceSignallableThreadTest, WaitWithNothingSignalledTimesOutAfter5000WhateverItIsGiven) {
  tManualClock clock;
  tClockOverride useClock(clock);
  tStatus2 status;
  tCountingWorker worker(status, 1);
  worker.createThread(status);
  worker.signalAction(status);
  EXPECT_EQ(worker.waitForActionDone(10, status), 0u);
  EXPECT_EQ(status.getCode(), -224606);
  EXPECT_EQ(clock.nowNs(), 5000 * kNsPerMs);
  EXPECT_EQ(worker.runs, 0u);
}

TEST(SingleActionOnceSignallableThreadTest, ExitReleasesTheWaiterWithoutRunningTheAction) {
  tManualClock clock(kPatientIdleMs);
  tClockOverride useClock(clock);
  tStatus2 status;
  tCountingWorker worker(status, 0);
  worker.createThread(status);
  worker.signalAction(status);
  worker.requestExit(status);
  EXPECT_EQ(worker.waitForActionDone(5000, status), 0u);
  EXPECT_EQ(status.getCode(), 0);
  worker.destroyThread(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(worker.runs, 0u);
  EXPECT_EQ(clock.nowNs(), 0u);
}

TEST(SingleActionOnceSignallableThreadTest, AnErrorFromTheActionEndsTheWorker) {
  tManualClock clock(kPatientIdleMs);
  tClockOverride useClock(clock);
  tStatus2 status;
  tCountingWorker worker(status, 0, -50150);
  worker.createThread(status);
  worker.signalAction(status);
  wake(worker);
  // The run is announced; its error stays with the worker.
  EXPECT_EQ(worker.waitForActionDone(5000, status), 1u);
  EXPECT_EQ(status.getCode(), 0);
  worker.signalAction(status);
  wake(worker);
  EXPECT_EQ(worker.waitForActionDone(5000, status), 0u);
  EXPECT_EQ(status.getCode(), -224606);
  EXPECT_EQ(worker.runs, 1u);
  tStatus2 teardown;
  worker.destroyThread(teardown);
  EXPECT_EQ(teardown.getCode(), 0);
}

TEST(SingleActionOnceSignallableThreadTest, DestroyWithoutAWorkerReportsTheMissingObject) {
  tStatus2 status;
  tCountingWorker worker(status);
  worker.destroyThread(status);
  EXPECT_EQ(status.getCode(), -50004);

  tStatus2 second;
  worker.createThread(second);
  worker.requestExit(second);
  worker.destroyThread(second);
  EXPECT_EQ(second.getCode(), 0);
  worker.destroyThread(second);
  EXPECT_EQ(second.getCode(), -50004);
}

TEST(SingleActionOnceSignallableThreadTest, ASyncObjectThatCannotBeOpenedFailsConstructionAndLaterCalls) {
  const u64 liveBefore = tAllocationControl::liveBlocks();
  for (u64 failing = 1; failing <= 3; ++failing) {
    tAllocationControl::failNth(failing);
    {
      tStatus2 status;
      tCountingWorker worker(status);
      tAllocationControl::reset();
      EXPECT_EQ(status.getCode(), -50150) << failing;
      tStatus2 later;
      worker.createThread(later);
      EXPECT_EQ(later.getCode(), -50004);
      tStatus2 teardown;
      worker.requestExit(teardown);
      EXPECT_EQ(teardown.getCode(), -50004);
    }
    EXPECT_EQ(tAllocationControl::liveBlocks(), liveBefore) << failing;
  }

  tStatus2 failed(-1);
  tCountingWorker untouched(failed);
  EXPECT_EQ(failed.getCode(), -1);
  EXPECT_EQ(failed.getFile(), nullptr);
}

TEST(SingleActionOnceSignallableThreadTest, AFailedThreadCreationLeavesNoWorker) {
  const u64 liveBefore = tAllocationControl::liveBlocks();
  for (u64 failing = 1; failing <= 2; ++failing) {
    {
      tStatus2 status;
      tCountingWorker worker(status);
      tAllocationControl::failNth(failing);
      worker.createThread(status);
      tAllocationControl::reset();
      EXPECT_EQ(status.getCode(), -50352) << failing;
      tStatus2 teardown;
      worker.destroyThread(teardown);
      EXPECT_EQ(teardown.getCode(), -50004);
    }
    EXPECT_EQ(tAllocationControl::liveBlocks(), liveBefore) << failing;
  }
}

// An owner committed twice asks for its worker twice: the worker it has is kept and still runs the
// arm, and one exit and destroy end it without leaving a thread behind.
TEST(SingleActionOnceSignallableThreadTest, ASecondCreationKeepsTheWorkerThatIsRunning) {
  const u64 liveBefore = tAllocationControl::liveBlocks();
  {
    tStatus2 status;
    tCountingWorker worker(status);
    worker.createThread(status);
    worker.createThread(status);
    worker.signalAction(status);
    wake(worker);
    EXPECT_EQ(worker.waitForActionDone(5000, status), 1u);
    EXPECT_EQ(worker.runs, 1u);
    worker.requestExit(status);
    worker.destroyThread(status);
    EXPECT_EQ(status.getCode(), 0);
    tStatus2 again;
    worker.destroyThread(again);
    EXPECT_EQ(again.getCode(), -50004);
  }
  EXPECT_EQ(tAllocationControl::liveBlocks(), liveBefore);
}

// Each arm is woken and stopped from two threads at once, then woken again after its run, just
// before the next arm; every arm must see exactly one run, and none without a signal.
TEST(SingleActionOnceSignallableThreadTest, ExactlyOneRunPerArmUnderRacingWakeAndStop) {
  tManualClock clock(2000);
  tClockOverride useClock(clock);
  tStatus2 status;
  tCountingWorker worker(status, 1);
  worker.createThread(status);
  constexpr u32 kArms = 500;
  for (u32 arm = 1; arm <= kArms && !HasFailure(); ++arm) {
    worker.signalled = false;
    worker.signalAction(status);
    ASSERT_EQ(worker.runs, arm - 1);
    std::thread waker([&] {
      for (int i = 0; i < 3; ++i) wake(worker);
    });
    std::thread stopper([&] {
      stop(worker);
      wake(worker);
    });
    waker.join();
    stopper.join();
    EXPECT_EQ(worker.waitForActionDone(5000, status), 1u);
    ASSERT_EQ(status.getCode(), 0) << arm;
    EXPECT_EQ(worker.runs, arm);
    worker.wake(status);
  }
  tStatus2 teardown;
  worker.requestExit(teardown);
  worker.destroyThread(teardown);
  EXPECT_EQ(teardown.getCode(), 0);
  EXPECT_EQ(worker.runs, kArms);
  EXPECT_EQ(worker.unsignalledRuns, 0u);
  EXPECT_EQ(clock.nowNs(), 0u);
}

}  // namespace
