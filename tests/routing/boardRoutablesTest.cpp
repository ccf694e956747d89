// The routables of the PCI boards on the virtual board: the register writer before and after writes
// are enabled, the phase-locked loop's routable, and the two timing routables.
#include <gtest/gtest.h>

#include <optional>

#include "platform/kosva/tClock.h"
#include "simulator/pci/tVirtualPLL.h"
#include "source/acqpm/zarvo/ai/tZarvoAITimingControllerPrimitive.h"
#include "source/acqpm/zarvo/ao/tZarvoAOTimingControllerPrimitive.h"
#include "source/routing/tTimingRoutables.h"
#include "source/routing/tZarvoPLLRoutable.h"
#include "source/routing/tZarvoRoutable.h"
#include "tests/acqpm/zarvoBoard.h"

namespace {

using namespace nACQTEST;
using nERTRC100::tStatus2;
using nRTGRF210::tRouteValue;

class BoardRoutablesTest : public tZarvoBoard {};

// Field 1 of R86 (0x1D0, one of the registers that wait for enableWrites) and field 2 of R87.
constexpr u32 kR86Field1 = 0x08000056;
// The bits from 27 up hold the field and the low bits the register: 2 << 27 | 0x57 is field 2 of
// register 87.
constexpr u32 kR87Field2 = 0x10000057;
// Field 8 of R44 (0x172), which the filtered routable leaves alone when asked for 0.
constexpr u32 kR44Field8 = 0x4000002C;
// Field 2 of R38 (0x170, bit 4), which is written at once.
constexpr u32 kR38Field2 = 0x10000026;

TEST_F(BoardRoutablesTest, ARouteListReachesTheRegistersItMayBeforeAndAllOfThemAfterWritesAreEnabled) {
  nACQRT100::tZarvoRoutable routable(&map());
  const tRouteValue routes[] = {{kR86Field1, 0x15}, {kR38Field2, 1}, {kR87Field2, 0x2}};
  routable.routeList(routes, status_);
  // Only R38 may be written yet. The routes to R86 and R87 are dropped without an error, so the
  // status still reads success.
  EXPECT_EQ(log(), (std::vector<tAccess>{w16(0x170, 0x0010)}));
  ASSERT_TRUE(status_.isSuccess());

  board_.clearLog();
  routable.enableWrites(status_);
  routable.routeList(routes, status_);
  routable.commitRoutes(status_);
  // Routing the same list again writes just the two registers held back before, as R38 already
  // holds its value. The 0x2 for R87 appears as 0x0040 because that field starts at bit 5.
  EXPECT_EQ(log(), (std::vector<tAccess>{w16(0x1D0, 0x0015), w16(0x1D2, 0x0040)}));
  EXPECT_TRUE(status_.isSuccess());

  board_.clearLog();
  tStatus2 beyond;
  // Register 200 lies beyond the map. The list then fails as a whole, with no write even for the
  // R38 entry ahead of it. Each call gets its own status, so each code checked comes from one
  // call.
  const tRouteValue bad[] = {{kR38Field2, 0x5}, {200, 1}};
  routable.routeList(bad, beyond);
  EXPECT_EQ(beyond.getCode(), -50003);
  tStatus2 single;
  routable.route(200, 1, single);
  EXPECT_EQ(single.getCode(), -50003);
  EXPECT_TRUE(log().empty());
}

TEST_F(BoardRoutablesTest, TheFilteredWriterDropsZeroOnlyForItsFourFields) {
  nACQRT100::tZarvoFilteredRoutable routable(&map());
  routable.enableWrites(status_);
  routable.route(kR44Field8, 0, status_);
  EXPECT_TRUE(log().empty());
  const tRouteValue routes[] = {{kR44Field8, 1}, {kR38Field2, 0}};
  routable.routeList(routes, status_);
  // A 1 passes the filter and sets bit 7 of 0x172. The zero for R38 adds no entry, its bit never
  // having been set in this test.
  EXPECT_EQ(log(), (std::vector<tAccess>{w16(0x172, 0x0080)}));
  EXPECT_TRUE(status_.isSuccess());
}

TEST_F(BoardRoutablesTest, ThePLLRoutableProgramsTheLoopOnlyWhenTheReferenceWasRouted) {
  nKOSVA::tManualClock clock;
  nKOSVA::tClockOverride use(clock);
  nACQSIM::tVirtualPLL loop(board_);
  nACQPM::tZarvoPLLPrimitive pll(&map());
  nACQRT100::tZarvoPLLRoutable routable(&pll);

  // Selector 3 is ignored without an error and selector 2 is field B. The commit stores B in the
  // primitive but writes no register, since selector 0, the reference, was not routed.
  routable.route(3, 5, status_);
  routable.route(2, 6, status_);
  routable.commitRoutes(status_);
  EXPECT_EQ(pll.fieldB(), 6u);
  EXPECT_TRUE(log().empty());

  // When a selector comes twice in a list the later value wins, so field A becomes 9.
  const tRouteValue routes[] = {{1, 7}, {1, 9}, {0, 2}};
  routable.routeList(routes, status_);
  tStatus2 failed;
  failed.raise(-50150);
  // A commit handed a failed status does nothing and keeps what is pending. The next good commit
  // applies it without the routes being given again.
  routable.commitRoutes(failed);
  EXPECT_EQ(pll.fieldA(), 0u);
  EXPECT_TRUE(log().empty());

  routable.commitRoutes(status_);
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_EQ(pll.fieldA(), 9u);
  EXPECT_EQ(pll.referenceSelector(), 2u);
  EXPECT_TRUE(loop.isLocked());
  EXPECT_EQ(loop.referenceCode(), 12u);
  EXPECT_EQ(loop.dividerA(), 9u);
  // The 6 comes from the first commit, which reached no register at the time.
  EXPECT_EQ(loop.dividerB(), 6u);

  board_.clearLog();
  // Programming the loop uses up the routed reference, so a commit with nothing new leaves the
  // registers alone.
  routable.commitRoutes(status_);
  EXPECT_TRUE(log().empty());
}

TEST_F(BoardRoutablesTest, TheAITimingRoutableHandsOverItsWholeTriggerBlock) {
  nACQRT100::tAITimingDescription description;
  nACQRT100::tAIDescription ai;
  nACQPM::tZarvoAITimingControllerPrimitive timing(&description, &ai, *resources_, status_);
  nACQRT100::tAITimingRoutable routable(&timing);
  EXPECT_EQ(routable.triggerBlock()[1], -1);
  EXPECT_EQ(routable.triggerBlock()[15], 1);

  // Selectors are not plain indices into the block: 12 lands in word 2, and 15 leaves word 15 at
  // its initial 1. The empty list that follows changes nothing.
  const tRouteValue routes[] = {{0, 6}, {1, 7}, {1, 9}, {12, 4}, {15, 3}};
  routable.routeList(routes, status_);
  routable.routeList({}, status_);
  EXPECT_EQ(routable.triggerBlock()[0], 6);
  EXPECT_EQ(routable.triggerBlock()[1], 9);
  EXPECT_EQ(routable.triggerBlock()[2], 4);
  EXPECT_EQ(routable.triggerBlock()[15], 1);
  routable.commitRoutes(status_);
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_EQ(timing.record().block.words[0], 6);
  EXPECT_EQ(timing.record().block.words[1], 9);
  EXPECT_EQ(timing.record().block.words[2], 4);
}

TEST_F(BoardRoutablesTest, TheAOTimingRoutableWritesOnlyThePairsThatChanged) {
  nACQRT100::tAOTimingOptions options{};
  nACQRT100::tAODescription ao;
  ao.timing = &options;
  nACQPM::tZarvoAOTimingControllerPrimitive timing(&ao, *resources_, 0, nullptr, nullptr, status_);
  nACQRT100::tAOTimingRoutable routable(&timing);
  // Selectors 4 and 5 are the update source and its inversion. Routing 5 alone leaves the source
  // at 0, and selector 9 belongs to no pair and is ignored.
  routable.route(5, 1, status_);
  routable.route(9, 4, status_);
  routable.commitRoutes(status_);
  EXPECT_EQ(timing.parameters.updateSource, 0u);
  EXPECT_EQ(timing.parameters.updateSourceInverted, 1u);
  EXPECT_EQ(timing.parameters.startTriggerSource, 0u);

  // Changing the parameter directly shows whether an idle commit writes: the routable still
  // remembers a 1, but the pair has not been routed since, so the 0 stays.
  timing.parameters.updateSourceInverted = 0;
  routable.commitRoutes(status_);
  EXPECT_EQ(timing.parameters.updateSourceInverted, 0u);

  const tRouteValue routes[] = {{0, 11}, {1, 1}, {2, 12}, {3, 1}, {6, 13}, {7, 1}};
  routable.routeList(routes, status_);
  routable.commitRoutes(status_);
  EXPECT_EQ(timing.parameters.externalTimebaseSource, 11u);
  EXPECT_EQ(timing.parameters.externalTimebaseOption, 1u);
  EXPECT_EQ(timing.parameters.startTriggerSource, 12u);
  EXPECT_EQ(timing.parameters.startTriggerInverted, 1u);
  EXPECT_EQ(timing.parameters.intervalTimebaseSource, 13u);
  EXPECT_EQ(timing.parameters.intervalTimebaseInverted, 1u);
  EXPECT_TRUE(status_.isSuccess());
}

}  // namespace
