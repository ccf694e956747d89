// The counter pair's interrupt dispatcher over the counter window of the virtual board: which
// observer an interrupt reaches, the acknowledge, the pending flags and the deferred pass.
#include <gtest/gtest.h>

#include <optional>

#include "source/acqrl/tQuentCtrInterruptDispatcher.h"
#include "tests/acqpm/zarvoBoard.h"

namespace {

using namespace nACQTEST;
using nCTRCP100::tQuentCtrInterruptDispatcher;
using nERTRC100::tStatus2;

// One object plays both observer roles and counts its calls. The answer steers the dispatcher: 0
// declines, 1 claims the interrupt, and 2 claims it and asks for the deferred pass. The order list
// is shared between observers, not owned, and may be null.
class tObserver final : public nCTRRN100::iQuentInterruptObserver, public nCTRRN100::iQuentDeferredObserver {
 public:
  explicit tObserver(u32 answer = 0, std::vector<tObserver*>* order = nullptr)
      : answer_(answer), order_(order) {}
  u32 observeInterrupt() override {
    ++asked;
    return answer_;
  }
  void observeDeferred() override {
    ++notified;
    if (order_ != nullptr) order_->push_back(this);
  }
  u32 asked = 0;
  u32 notified = 0;

 private:
  u32 answer_;
  std::vector<tObserver*>* order_;
};

// The members depend on one another in declaration order: the view is built on the pair, and the
// dispatcher on the view.
class QuentCtrInterruptDispatcherTest : public tZarvoBoard {
 protected:
  // The pair's window at 0x100 of the controller space, as the PCI boards have it.
  explicit QuentCtrInterruptDispatcherTest(u32 variant = 0)
      : pair_(5, 0x100, &status_), view_(variant, pair_, &status_), dispatcher_(nullptr, view_) {
    // Drops whatever construction logged, so a test's trace holds only its own accesses.
    board_.clearLog();
  }

  nCTRCP100::tCtrPair pair_;
  nCTRCP100::tQuentCtrHelper view_;
  tQuentCtrInterruptDispatcher dispatcher_;
};

// Only the low bit of the counter number counts, so 2 arms counter 0 and 3 arms counter 1. The
// enables in 0x1BA share one register: it goes from 1 to 5 and back through 4 to 0, so each step
// must keep the other's bit.
TEST_F(QuentCtrInterruptDispatcherTest, ArmingWritesTheChipsEnablesAndDisarmingClearsThemAndTheFlags) {
  dispatcher_.armInterruptA(2, status_);
  dispatcher_.armInterruptB(3, status_);
  EXPECT_TRUE(dispatcher_.isArmedA(0));
  EXPECT_TRUE(dispatcher_.isArmedB(1));
  EXPECT_EQ(log(), (std::vector<tAccess>{w16(0x192, 0x0040), w16(0x1BA, 0x0001), w16(0x1BA, 0x0005),
                                         w16(0x196, 0x0000)}));
  board_.clearLog();
  dispatcher_.disarmInterruptA(0, status_);
  dispatcher_.disarmInterruptB(1, status_);
  EXPECT_EQ(log(), (std::vector<tAccess>{w16(0x192, 0x0000), w16(0x1BA, 0x0004), w16(0x1BA, 0x0000)}));
  EXPECT_FALSE(dispatcher_.isArmedA(0));
  EXPECT_FALSE(dispatcher_.isArmedB(1));
  EXPECT_TRUE(status_.isSuccess());
}

// A is asked only when it is armed and its status bit is set; otherwise the interrupt goes to B.
// The acknowledge, 0x4000, is written only when A answers 1 or 2. The result is 1 when an observer
// asked for deferred work and 2 in the other cases, even when A declined.
TEST_F(QuentCtrInterruptDispatcherTest, AnInterruptReachesTheObserverItsStatusNames) {
  struct tCase {
    const char* name;
    u32 counter;
    bool armA;
    // Empty means that no observer is registered, which differs from one that answers 0.
    std::optional<u32> answerA;
    u32 statusBit;
    std::optional<u32> answerB;
    u32 result;
    bool pendingA;
    bool pendingB;
    u32 askedB;
    std::vector<tAccess> trace;
  };
  const tCase cases[] = {
      {"A claims", 2, true, 1, 1, 2, 2, false, false, 0, {r16(0x104, 0x0008), w16(0x104, 0x4000)}},
      {"A wants deferred work",
       0,
       true,
       2,
       1,
       {},
       1,
       true,
       false,
       0,
       {r16(0x104, 0x0008), w16(0x104, 0x4000)}},
      {"A declines", 0, true, 0, 1, 2, 2, false, false, 0, {r16(0x104, 0x0008)}},
      {"status clear asks B", 3, true, 1, 0, 2, 1, false, true, 1, {r16(0x106, 0x0000)}},
      {"status clear without B", 1, true, 1, 0, {}, 2, false, false, 0, {r16(0x106, 0x0000)}},
      {"not armed asks B alone", 0, false, 1, 1, 2, 1, false, true, 1, {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The dispatcher gets the full number, but flags and observers belong to its low bit: 2 is
    // counter 0 and 3 is counter 1.
    const u32 counter = c.counter & 1;
    tObserver a(c.answerA.value_or(0));
    tObserver b(c.answerB.value_or(0));
    dispatcher_.setObserversA(counter, c.answerA ? &a : nullptr, nullptr);
    dispatcher_.setObserversB(counter, c.answerB ? &b : nullptr, nullptr);
    if (c.armA) dispatcher_.armInterruptA(counter, status_);
    // The status is bit 3, so 1 becomes 0x0008. Counter 0 reads it at 0x104 and counter 1 at
    // 0x106.
    board_.setReadValue(nACQSIM::tSpaceId::controller, counter == 0 ? 0x104 : 0x106, 16, c.statusBit << 3);
    // Must come after arming, which writes enables of its own, so that the trace shows
    // handleInterrupt alone.
    board_.clearLog();
    EXPECT_EQ(dispatcher_.handleInterrupt(c.counter), c.result);
    EXPECT_EQ(log(), c.trace);
    EXPECT_EQ(dispatcher_.isPendingA(counter), c.pendingA);
    EXPECT_EQ(dispatcher_.isPendingB(counter), c.pendingB);
    EXPECT_EQ(b.asked, c.askedB);
    // The cases share one dispatcher, and the observers end with the loop body, so arming and
    // pointers are taken back before the next case.
    dispatcher_.disarmInterruptA(counter, status_);
    dispatcher_.disarmInterruptB(counter, status_);
    dispatcher_.setObserversA(counter, nullptr, nullptr);
    dispatcher_.setObserversB(counter, nullptr, nullptr);
  }
  EXPECT_TRUE(status_.isSuccess());
}

// Counter 1 is interrupted first, yet a0 is notified before b1: the pass keeps its own order, not
// that of arrival. It clears each pending flag, so the second pass notifies nobody, though it
// returns 4 again.
TEST_F(QuentCtrInterruptDispatcherTest, TheDeferredPassNotifiesEachPendingObserverOnceInItsOrder) {
  std::vector<tObserver*> order;
  tObserver a0(2, &order);
  tObserver b1(2, &order);
  dispatcher_.setObserversA(0, &a0, &a0);
  dispatcher_.setObserversB(1, &b1, &b1);
  dispatcher_.armInterruptA(0, status_);
  board_.setReadValue(nACQSIM::tSpaceId::controller, 0x104, 16, 0x0008);
  // A is not armed on counter 1, so b1 is asked without a status read.
  EXPECT_EQ(dispatcher_.handleInterrupt(1), 1u);
  EXPECT_EQ(dispatcher_.handleInterrupt(0), 1u);
  EXPECT_EQ(dispatcher_.handleDeferredInterrupt(), 4u);
  EXPECT_EQ(order, (std::vector<tObserver*>{&a0, &b1}));
  EXPECT_FALSE(dispatcher_.isPendingA(0));
  EXPECT_FALSE(dispatcher_.isPendingB(1));
  EXPECT_EQ(dispatcher_.handleDeferredInterrupt(), 4u);
  EXPECT_EQ(order.size(), 2u);
  EXPECT_TRUE(status_.isSuccess());
}

// Runs the same fixture with variant 1 of the register view.
class QuentCtrInterruptDispatcherVariant1Test : public QuentCtrInterruptDispatcherTest {
 protected:
  QuentCtrInterruptDispatcherVariant1Test() : QuentCtrInterruptDispatcherTest(1) {}
};

// Arming and disarming report -50003 because the enables do not exist, but the dispatcher's own
// flag still changes. That flag alone decides whether A is asked, so the interrupt at the end is
// served although arming failed.
TEST_F(QuentCtrInterruptDispatcherVariant1Test, TheChipHasNoEnablesSoArmingFailsButTheFlagsMove) {
  tStatus2 arm;
  dispatcher_.armInterruptA(0, arm);
  EXPECT_EQ(arm.getCode(), -50003);
  EXPECT_TRUE(dispatcher_.isArmedA(0));
  tStatus2 armB;
  dispatcher_.armInterruptB(1, armB);
  EXPECT_EQ(armB.getCode(), -50003);
  tStatus2 disarm;
  dispatcher_.disarmInterruptA(0, disarm);
  EXPECT_EQ(disarm.getCode(), -50003);
  EXPECT_FALSE(dispatcher_.isArmedA(0));
  EXPECT_TRUE(log().empty());

  // The status bit and the acknowledge are in both variants.
  tObserver a(2);
  dispatcher_.setObserversA(0, &a, &a);
  tStatus2 again;
  dispatcher_.armInterruptA(0, again);
  board_.setReadValue(nACQSIM::tSpaceId::controller, 0x104, 16, 0x0008);
  EXPECT_EQ(dispatcher_.handleInterrupt(0), 1u);
  EXPECT_EQ(log(), (std::vector<tAccess>{r16(0x104, 0x0008), w16(0x104, 0x4000)}));
}

}  // namespace
