// The counter-chip set of the PCI boards on the virtual board: a counter loaded through the counter
// runtime counts down, and its interrupt passes through the board's interrupt dispatcher to the
// runtime's observers; the DMA tap's select nibbles and request enables.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include "platform/ctrrn/tQuentCounterResource.h"
#include "simulator/pci/tVirtualCounterPair.h"
#include "source/acqrn/zarvo/tZarvoCounterChipSet.h"
#include "tests/acqpm/zarvoBoard.h"

namespace {

using namespace nACQTEST;
using nACQRT100::tZarvoCounterChipSet;
using nCTRRN100::tQuentCounterResource;
using nERTRC100::tStatus2;

// Claims with deferred work until it has been served, as the dispatcher's users must.
class tObserver final : public nCTRRN100::iQuentInterruptObserver, public nCTRRN100::iQuentDeferredObserver {
 public:
  u32 observeInterrupt() override {
    asked.fetch_add(1);
    // This answer is what brings the later observeDeferred call. The tests wait on notified, which
    // comes second, and can then read asked.
    return nCTRRN100::kClaimedDeferred;
  }
  void observeDeferred() override { notified.fetch_add(1); }
  std::atomic<u32> asked{0};
  std::atomic<u32> notified{0};
};

// Builds a chip set on the board's resources and clears the log afterwards, so that expected logs
// start with the test's own accesses.
class ZarvoCounterChipSetTest : public tZarvoBoard {
 protected:
  ZarvoCounterChipSetTest() : set_(5, *resources_, status_) { board_.clearLog(); }

  // Keeps the writes to exactly this offset, in the order they were made. Serving an interrupt may
  // add other accesses to the log, which a comparison of the whole log would trip over.
  std::vector<tAccess> writesTo(u32 offset) {
    std::vector<tAccess> all = log();
    std::erase_if(all, [offset](const tAccess& a) {
      return a.offset != offset || a.direction != nACQSIM::tDirection::write;
    });
    return all;
  }

  nACQSIM::tVirtualCounterPair counters_{board_};
  // Counters hold this by reference: it rises to 1 when an observation starts and is back at 0
  // once it stops.
  nKOSVA::tSyncAtomicU32 outstanding_{0};
  // Declared last and so destroyed first, while the virtual counters and the board's resources
  // still exist.
  tZarvoCounterChipSet set_;
};

TEST_F(ZarvoCounterChipSetTest, ACounterInterruptIsAcknowledgedOnceAndNotifiedOnceDeferred) {
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_TRUE(dispatcher().isConnected());
  tQuentCounterResource counter(outstanding_, 0, *set_.counterAccessor(), *set_.interruptDispatcher(),
                                *set_.dmaTap(), status_);
  EXPECT_EQ(outstanding_.get(), 0u);
  tObserver observer;
  counter.observeInterruptB(observer, &observer, status_);
  EXPECT_EQ(outstanding_.get(), 1u);
  counter.load(3, 7, status_);
  ASSERT_TRUE(status_.isSuccess());
  // The log covers observeInterruptB and load together. The two load values, 3 and 7, go to 0x138
  // and 0x13C before the final write to 0x104, and the count then reads 3, the first of them.
  EXPECT_EQ(log(), (std::vector<tAccess>{w16(0x1B8, 0x0001), w16(0x1B8, 0x0005), w32(0x138, 3), w32(0x13C, 7),
                                         w16(0x104, 0x0020)}));
  EXPECT_EQ(counter.readCount(status_), 3u);
  board_.clearLog();

  // Two steps take the count from 3 to 1, which must not interrupt yet; the third brings it to 0
  // and raises the interrupt.
  board_.step(2);
  EXPECT_EQ(counters_.count(0), 1u);
  EXPECT_EQ(observer.asked.load(), 0u);
  board_.step(1);
  ASSERT_TRUE(tCountingListener::reaches(observer.notified, 1));
  EXPECT_EQ(observer.asked.load(), 1u);
  // The log was cleared after the load, so this single entry proves that the interrupt was
  // acknowledged exactly once.
  EXPECT_EQ(writesTo(0x104), (std::vector<tAccess>{w16(0x104, 0x8000)}));
  EXPECT_FALSE(board_.isCauseStanding(nACQSIM::tCause::counter0));
  EXPECT_EQ(counter.readCount(status_), 0u);

  counter.stopObservingB(status_);
  EXPECT_EQ(outstanding_.get(), 0u);
  EXPECT_EQ(writesTo(0x1B8).back(), w16(0x1B8, 0x0000));
  EXPECT_FALSE(set_.interruptDispatcher()->isArmedB(0));
  // Still 1: stopping the observation must not cause another notification.
  EXPECT_EQ(observer.notified.load(), 1u);
  EXPECT_TRUE(status_.isSuccess());
}

TEST_F(ZarvoCounterChipSetTest, KindAOfCounterOneIsReadAndAcknowledgedThroughTheCounterWindow) {
  tQuentCounterResource counter(outstanding_, 1, *set_.counterAccessor(), *set_.interruptDispatcher(),
                                *set_.dmaTap(), status_);
  tObserver observer;
  counter.observeInterruptA(observer, &observer, status_);
  EXPECT_EQ(log(), (std::vector<tAccess>{w16(0x196, 0x0200)}));
  // The second observation is meant to be refused, so its error goes to a separate status and
  // status_ can still be checked for success at the end.
  tStatus2 twice;
  counter.observeInterruptA(observer, &observer, twice);
  EXPECT_EQ(twice.getCode(), -50103);
  board_.clearLog();
  // The cause is raised directly on the board, so this test needs no loaded counter.
  board_.raiseCause(nACQSIM::tCause::b3);
  ASSERT_TRUE(tCountingListener::reaches(observer.notified, 1));
  // The counter's own acknowledge and the board's go to the same register.
  EXPECT_EQ(writesTo(0x106), (std::vector<tAccess>{w16(0x106, 0x4000), w16(0x106, 0x4000)}));
  // Two acknowledges are written, yet the observer is asked only once.
  EXPECT_EQ(observer.asked.load(), 1u);
  EXPECT_TRUE(status_.isSuccess());
}

TEST_F(ZarvoCounterChipSetTest, TheTapSelectsEachCountersChannelInItsOwnNibble) {
  nACQRT100::tZarvoQuentDMATap& tap = *set_.dmaTap();
  tap.attachChannel(0, 0, status_);
  tap.attachChannel(2, 1, status_);
  // Both counters share the byte at 0x00B. Channel 0 puts code 1 in counter 0's low nibble, giving
  // 0x01; channel 2 puts code 4 in counter 1's high nibble and must keep the low one, giving 0x41.
  EXPECT_EQ(log(),
            (std::vector<tAccess>{w8(0x00B, 0x01), w16(0x1B8, 0x0001), w8(0x00B, 0x41), w16(0x1BA, 0x0001)}));
  board_.clearLog();
  // Channel 15 selects code 0, as a detach does; the request stays enabled.
  tap.attachChannel(15, 0, status_);
  // Counter 0 is already at code 0, so clearing counter 1's nibble takes the byte from 0x40 to
  // 0x00; the detach also turns off that counter's request at 0x1BA.
  tap.detachChannel(2, 1, status_);
  // Counter index 7 adds no write and leaves status_ without an error, whereas channel 16 below is
  // refused with -50005.
  tap.attachChannel(1, 7, status_);
  EXPECT_EQ(log(), (std::vector<tAccess>{w8(0x00B, 0x40), w8(0x00B, 0x00), w16(0x1BA, 0x0000)}));
  board_.clearLog();
  tStatus2 beyond;
  tap.attachChannel(16, 0, beyond);
  EXPECT_EQ(beyond.getCode(), -50005);
  tap.disableRequest(0, status_);
  tap.enableRequest(1, status_);
  EXPECT_EQ(log(), (std::vector<tAccess>{w16(0x1B8, 0x0000), w16(0x1BA, 0x0001)}));
  EXPECT_TRUE(status_.isSuccess());
}

TEST_F(ZarvoCounterChipSetTest, TheSetLeavesTheBoardsDispatcherAsItFoundIt) {
  std::optional<tZarvoCounterChipSet> second;
  tStatus2 failed;
  // Raised before construction, so the second set is built on a status that already failed and
  // ends up without a dispatcher.
  failed.raise(-50150);
  second.emplace(5, *resources_, failed);
  EXPECT_EQ(second->interruptDispatcher(), nullptr);
  second.reset();
  // The first set still holds its entries, so the interrupt stays connected.
  EXPECT_TRUE(dispatcher().isConnected());

  // The hook is declared before the dispatcher that is given it, so it outlives that dispatcher.
  nACQRT100::tZarvoQuentInterruptHook hook{&dispatcher()};
  tStatus2 late;
  late.raise(-50150);
  std::optional<nACQRT100::tZarvoQuentCtrInterruptDispatcher> unattached;
  unattached.emplace(*resources_, hook, *set_.counterAccessor(), late);
  EXPECT_EQ(unattached->isAttached(), 0u);
  // Destroying a dispatcher that never attached must not undo the connection the first set relies
  // on.
  unattached.reset();
  EXPECT_TRUE(dispatcher().isConnected());

  tStatus2 range;
  // The other tests use counters 0 and 1; index 2 is refused. The object still exists afterwards,
  // and its load must report -50004 even on a clean status.
  tQuentCounterResource beyond(outstanding_, 2, *set_.counterAccessor(), *set_.interruptDispatcher(),
                               *set_.dmaTap(), range);
  EXPECT_EQ(range.getCode(), -50005);
  tStatus2 unusable;
  beyond.load(1, 1, unusable);
  EXPECT_EQ(unusable.getCode(), -50004);
}

}  // namespace
