/*
 * Covers locks and events opened by kind, the manual clock beneath their timeouts, and the atomic
 * counter. Kinds 0, 1 and 4 are locks, 2 and 3 are events, and 5 is refused. A wait or an acquire
 * answers 1 when it succeeds and 0 otherwise, with -50550 in the status for a timeout.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/kosva/tClock.h"
#include "platform/kosva/tSync.h"

namespace {

using namespace nKOSVA;

constexpr u64 kNsPerMs = 1000000;

// Closes the object at the end of the scope, also when an ASSERT leaves the test early.
struct tOpened {
  tSync* sync;
  ~tOpened() { syncClose(sync, nullptr); }
};

tSync* open(u32 kind) {
  i32 status = 0;
  tSync* sync = syncOpen({1, kind, 0}, &status);
  EXPECT_NE(sync, nullptr) << kind;
  EXPECT_EQ(status, 0) << kind;
  return sync;
}

TEST(SyncTest, LocksAreFreeUntilAcquiredAndTimeOutWhileHeld) {
  for (u32 kind : {0u, 1u, 4u}) {
    tManualClock clock;
    tClockOverride useClock(clock);
    tOpened lock{open(kind)};
    ASSERT_TRUE(lock.sync->isLock()) << kind;
    i32 status = 0;
    EXPECT_EQ(lock.sync->acquire(0, &status), 1u) << kind;
    // The lock is not recursive: the thread that holds it times out as well, and the manual clock
    // moves by exactly the 30 ms waited.
    EXPECT_EQ(lock.sync->acquire(30, &status), 0u) << kind;
    EXPECT_EQ(status, -50550) << kind;
    EXPECT_EQ(clock.nowNs(), 30 * kNsPerMs) << kind;
    // A held lock is released under an error status too, so that teardown can unwind.
    lock.sync->release(&status);
    EXPECT_EQ(status, -50550);
    status = 0;
    EXPECT_EQ(lock.sync->acquire(kSyncForever, &status), 1u) << kind;
    lock.sync->release(&status);
    EXPECT_EQ(status, 0) << kind;
  }
}

TEST(SyncTest, EventsStaySetUntilResetExplicitly) {
  for (u32 kind : {2u, 3u}) {
    tManualClock clock;
    tClockOverride useClock(clock);
    tOpened event{open(kind)};
    ASSERT_FALSE(event.sync->isLock()) << kind;
    i32 status = 0;
    EXPECT_EQ(event.sync->wait(10, &status), 0u) << kind;
    EXPECT_EQ(status, -50550) << kind;
    status = 0;
    event.sync->set(&status);
    EXPECT_EQ(event.sync->wait(10, &status), 1u) << kind;
    // A successful wait does not use up the event, so a second one passes too, until reset.
    EXPECT_EQ(event.sync->wait(kSyncForever, &status), 1u) << kind;
    event.sync->reset(&status);
    EXPECT_EQ(event.sync->wait(10, &status), 0u) << kind;
    EXPECT_EQ(status, -50550) << kind;
  }
}

TEST(SyncTest, AWaitEndsWhenAnotherThreadSetsTheEvent) {
  tOpened event{open(2)};
  std::thread setter([&] {
    i32 status = 0;
    event.sync->set(&status);
  });
  i32 status = 0;
  EXPECT_EQ(event.sync->wait(kSyncForever, &status), 1u);
  setter.join();
  EXPECT_EQ(status, 0);
}

// A thread waits 10 s for a poller whose 50 ms wait began after its own: the manual clock must not
// jump past the poller's deadline to the waiter's, or the waiter times out before the poll is made.
TEST(SyncTest, AManualClockEndsWaitsInTheOrderOfTheirDeadlines) {
  // Long enough that the poll's wait begins within the waiter's first idle stretch.
  tManualClock clock(100);
  tClockOverride useClock(clock);
  struct tWaiting {
    std::mutex lock;
    std::condition_variable signal;
    // Mutable because the predicate sees its context as const. Once it is set, the waiter has
    // checked its predicate, so the 50 ms wait below begins after the waiter's.
    mutable std::atomic<bool> entered{false};
    bool polled = false;
  } waiting;
  bool answered = false;
  std::thread waiter([&] {
    std::unique_lock guard(waiting.lock);
    answered = clock.waitFor(
        waiting.signal, guard, 10000 * kNsPerMs,
        [](const void* context) {
          const auto* self = static_cast<const tWaiting*>(context);
          self->entered = true;
          return self->polled;
        },
        &waiting);
  });
  while (!waiting.entered) std::this_thread::yield();
  tOpened period{open(2)};
  i32 status = 0;
  EXPECT_EQ(period.sync->wait(50, &status), 0u);
  EXPECT_EQ(status, -50550);
  {
    // Changed under the waiter's lock, so the change cannot fall between its check of the
    // predicate and its sleep.
    std::scoped_lock guard(waiting.lock);
    waiting.polled = true;
  }
  waiting.signal.notify_all();
  waiter.join();
  EXPECT_TRUE(answered);
  // Had the clock jumped to the waiter's deadline, it would stand at 10000 ms.
  EXPECT_EQ(clock.nowNs(), 50 * kNsPerMs);
}

TEST(SyncTest, AnErrorAtEntryWaitsForNothingAndLeavesTheEventAlone) {
  tOpened event{open(2)};
  i32 status = -7;
  EXPECT_EQ(event.sync->wait(kSyncForever, &status), 0u);
  event.sync->set(&status);
  EXPECT_EQ(status, -7);
  i32 good = 0;
  // Times out because the set above, called with -7, did nothing.
  EXPECT_EQ(event.sync->wait(0, &good), 0u);
  EXPECT_EQ(good, -50550);
  EXPECT_EQ(syncOpen({1, 2, 0}, &status), nullptr);
  EXPECT_EQ(status, -7);
}

TEST(SyncTest, OpeningFailsForAnUnknownKindOrWithoutMemory) {
  const u64 liveBefore = tAllocationControl::liveBlocks();
  i32 status = 0;
  EXPECT_EQ(syncOpen({1, 5, 0}, &status), nullptr);
  EXPECT_EQ(status, -50150);
  status = 0;
  tAllocationControl::failNth(1);
  EXPECT_EQ(syncOpen({1, 4, 0}, &status), nullptr);
  tAllocationControl::reset();
  EXPECT_EQ(status, -50352);
  // The failed openings left no block allocated.
  EXPECT_EQ(tAllocationControl::liveBlocks(), liveBefore);
  syncClose(nullptr, &status);
}

TEST(SyncTest, AtomicCounterAnswersTheNewValue) {
  tSyncAtomicU32 counter(1);
  EXPECT_EQ(counter.increment(), 2u);
  EXPECT_EQ(counter.decrement(), 1u);
  EXPECT_EQ(counter.decrement(), 0u);
  // The counter is unsigned and wraps from 0 to its largest value.
  EXPECT_EQ(counter.decrement(), 0xFFFFFFFFu);
  // The counter holds 0xFFFFFFFF and not 3, so nothing is swapped and the next call still finds
  // that value.
  EXPECT_FALSE(counter.compareAndSwap(3, 4));
  EXPECT_TRUE(counter.compareAndSwap(0xFFFFFFFF, 4));
  EXPECT_EQ(counter.get(), 4u);
}

}  // namespace
