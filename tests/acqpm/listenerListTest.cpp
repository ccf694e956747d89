// The listener list: slot reuse, growth, a refused growth, and both walks.
#include <gtest/gtest.h>

#include "platform/kosva/memory.h"
#include "source/acqpm/tListenerList.h"
#include "tests/acqpm/zarvoBoard.h"

using nACQPM::tListenerList;
using nACQTEST::tCountingListener;
using nERTRC100::tStatus2;

// Puts tListenerList through three cases with counting listeners: slots and capacity, an add whose
// growth is refused, and a primary walk followed by deferred ones. Each case builds its own list,
// so nothing carries over except the static allocation control, which is reset right after its
// use.
TEST(ListenerList, GrowsFromOneByDoublingAndReusesAFreedSlot) {
  tListenerList list;
  tCountingListener a, b, c, d;
  tStatus2 status;
  list.add(&a, status);
  EXPECT_EQ(list.capacity(), 1u);
  list.add(&b, status);
  EXPECT_EQ(list.capacity(), 2u);
  list.add(&c, status);
  EXPECT_EQ(list.capacity(), 4u);
  list.remove(&b, status);
  list.add(&d, status);
  ASSERT_EQ(list.entries().size(), 3u);
  EXPECT_EQ(list.entries()[1].listener, &d);
  EXPECT_EQ(list.capacity(), 4u);
  EXPECT_TRUE(status.isSuccess());
}

TEST(ListenerList, ARefusedGrowthKeepsTheListAndRaises) {
  tListenerList list;
  tCountingListener a, b;
  tStatus2 status;
  list.reserve(1);
  list.add(&a, status);
  // The list is full at capacity 1, so the next add has to allocate; arming the failure only now
  // makes that growth the allocation that fails.
  nKOSVA::tAllocationControl::failNth(1);
  list.add(&b, status);
  nKOSVA::tAllocationControl::reset();
  EXPECT_EQ(status.getCode(), -50352);
  EXPECT_EQ(list.allocationFailed(), 1u);
  ASSERT_EQ(list.entries().size(), 1u);
  EXPECT_EQ(list.entries()[0].listener, &a);
}

TEST(ListenerList, APrimaryWalkStopsWhenTheOwnerLeavesItsArmedState) {
  tListenerList list;
  tCountingListener wants(1), second(1);
  tStatus2 status;
  list.add(&wants, status);
  list.add(&second, status);
  // The first listener's call ends the armed state: no deferred pass, and the second is not called.
  EXPECT_EQ(list.notifyPrimary(nullptr, [] { return false; }), 1u);
  EXPECT_EQ(second.primary.load(), 0u);
  EXPECT_EQ(list.notifyPrimary(nullptr), 2u);
  list.notifyDeferred(nullptr);
  // Nothing is pending any more: both deferred counts stay at 1.
  list.notifyDeferred(nullptr);
  EXPECT_EQ(wants.deferred.load(), 1u);
  EXPECT_EQ(second.deferred.load(), 1u);
  // A listener made with 0 is still called and counted, hence the result 1.
  tCountingListener quiet(0);
  tListenerList other;
  other.add(&quiet, status);
  EXPECT_EQ(other.notifyPrimary(nullptr), 1u);
}
