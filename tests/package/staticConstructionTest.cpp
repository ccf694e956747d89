/*
 * Checks the counted construction and destruction of the module's static objects. The first load
 * runs the constructor table, further loads only raise the lifetime counter, and the unload that
 * brings it to zero runs the registered destructors in reverse order. Registering a destructor
 * needs an allocated list node and returns 1 if there is no storage for it. The tear-down expects
 * a counter of zero and no block left over.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/kosva/memory.h"
#include "platform/obmod/tClass.h"
#include "source/package/staticConstruction.h"
#include "source/records/tCounterDeviceCatalog.h"
#include "source/records/tOrvikBoardDescription.h"

namespace {

using nACQRT100::callStaticConstructors;
using nACQRT100::callStaticDestructors;
using nACQRT100::getLifetimeCounter;
using nACQRT100::registerStaticDestructor;

// The destructors are plain functions without arguments, so they record their order in a global.
std::string trace;
void destroyA() { trace += 'a'; }
void destroyB() { trace += 'b'; }
void destroyC() { trace += 'c'; }

class StaticConstructionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    trace.clear();
    liveBefore_ = nKOSVA::tAllocationControl::liveBlocks();
  }
  void TearDown() override {
    nKOSVA::tAllocationControl::reset();
    EXPECT_EQ(getLifetimeCounter(), 0u);
    EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), liveBefore_);
  }
  u64 liveBefore_ = 0;
};

TEST_F(StaticConstructionTest, NestedLoadsBuildOnceAndDestroyOnceInReverse) {
  callStaticConstructors();
  ASSERT_EQ(getLifetimeCounter(), 1u);
  EXPECT_EQ(registerStaticDestructor(&destroyA), 0u);
  EXPECT_EQ(registerStaticDestructor(&destroyB), 0u);
  EXPECT_EQ(registerStaticDestructor(&destroyC), 0u);
  callStaticConstructors();
  EXPECT_EQ(getLifetimeCounter(), 2u);
  callStaticDestructors();
  EXPECT_EQ(getLifetimeCounter(), 1u);
  EXPECT_EQ(trace, "");
  callStaticDestructors();
  EXPECT_EQ(trace, "cba");
  EXPECT_EQ(getLifetimeCounter(), 0u);
}

TEST_F(StaticConstructionTest, ALoadAfterTheLastUnloadBuildsAgain) {
  const u64 live = nKOSVA::tAllocationControl::liveBlocks();
  callStaticConstructors();
  const u64 liveLoaded = nKOSVA::tAllocationControl::liveBlocks();
  EXPECT_GT(liveLoaded, live);
  registerStaticDestructor(&destroyA);
  callStaticDestructors();
  EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), live);
  callStaticConstructors();
  EXPECT_EQ(getLifetimeCounter(), 1u);
  // Equal block counts after both loads show that the second one built as much as the first.
  EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), liveLoaded);
  registerStaticDestructor(&destroyB);
  callStaticDestructors();
  // The second unload adds only b: the first one removed destroyA from the list as it ran it,
  // otherwise it would run again here.
  EXPECT_EQ(trace, "ab");
}

TEST_F(StaticConstructionTest, AnUnloadWithNothingLoadedDoesNothing) {
  // The counter is unsigned, so counting down from zero would wrap to a huge value and the next
  // load would look nested.
  callStaticDestructors();
  EXPECT_EQ(getLifetimeCounter(), 0u);
  callStaticConstructors();
  EXPECT_EQ(getLifetimeCounter(), 1u);
  callStaticDestructors();
}

TEST_F(StaticConstructionTest, ADestructorWhoseNodeIsRefusedNeverRuns) {
  callStaticConstructors();
  // Only the next allocation fails, so the node for destroyA is refused and the one for destroyB
  // succeeds.
  nKOSVA::tAllocationControl::failNth(1);
  EXPECT_EQ(registerStaticDestructor(&destroyA), 1u);
  EXPECT_EQ(registerStaticDestructor(&destroyB), 0u);
  callStaticDestructors();
  EXPECT_EQ(trace, "b");
}

TEST_F(StaticConstructionTest, TheSecondEntryFillsTheCounterDeviceCatalog) {
  EXPECT_EQ(nACQRT100::getConstructorTable()[1], &nACQRT100::initializeCounterDeviceCatalog);
  callStaticConstructors();
  i32 code = 0;
  EXPECT_NE(nACQRT100::findCounterDevice(nACQRT100::nProductId::kUsb, &code), nullptr);
  callStaticDestructors();
}

TEST_F(StaticConstructionTest, ALoadAfterALostCountDownBuildsAgain) {
  auto registered = [] {
    i32 status = 0;
    return nOBMOD100::tClass::forName("nACQRT100::tMutableNumberIdentifier", status).isValid();
  };
  // The table's first allocation is the node of the counter's own destructor.
  nKOSVA::tAllocationControl::failNth(1);
  callStaticConstructors();
  nKOSVA::tAllocationControl::reset();
  EXPECT_TRUE(registered());
  callStaticDestructors();
  // Without its node the counter's own destructor does not run, yet the counter must read zero. A
  // leftover count would turn the next load into a nested one that builds nothing.
  EXPECT_EQ(getLifetimeCounter(), 0u);
  EXPECT_FALSE(registered());

  callStaticConstructors();
  EXPECT_EQ(getLifetimeCounter(), 1u);
  EXPECT_TRUE(registered());
  callStaticDestructors();
}

}  // namespace
