/*
 * Checks that a group of reservers or linkers behaves like a single one. Members run in the order
 * they were added, a negative code undoes the members before the failing one in reverse order, and
 * a teardown visits the members in reverse. The fakes live on the test's stack and share one log,
 * which shows the order across members. Other tests cover statuses that arrive failed, emptied
 * groups and failed allocations.
 */
#include <gtest/gtest.h>

#include "platform/kosva/memory.h"
#include "source/toolbox/tMultiLinker.h"
#include "source/toolbox/tMultiReserver.h"
#include "tests/toolbox/toolboxFakes.h"

namespace {

using namespace nACQRT100;
using namespace nToolboxTest;

TEST(MultiReserverTest, ReservesInOrderAndUndoesTheMembersBeforeAFailure) {
  // In the case {3, 0, -7} the warning 3 does not stop the group, but -7 from c does: b and a are
  // released, c is not, and -7 replaces the 3.
  struct tCase {
    i32 results[3];
    tLog expected;
    i32 expectedCode;
  } cases[] = {
      {{0, 0, 0}, {"reserve a", "reserve b", "reserve c"}, 0},
      {{0, -7, 0}, {"reserve a", "reserve b", "release a"}, -7},
      {{-7, 0, 0}, {"reserve a"}, -7},
      {{3, 0, -7}, {"reserve a", "reserve b", "reserve c", "release b", "release a"}, -7},
      {{0, 4, 0}, {"reserve a", "reserve b", "reserve c"}, 4},
  };
  for (const tCase& each : cases) {
    tLog log;
    // The last argument makes a release report -1; the expected codes show that such a report
    // during the undo does not displace the original error.
    tFakeReserver a("a", log, each.results[0], -1);
    tFakeReserver b("b", log, each.results[1], -1);
    tFakeReserver c("c", log, each.results[2], -1);
    tMultiReserver group;
    tStatus2 status;
    for (iReserver* member :
         {static_cast<iReserver*>(&a), static_cast<iReserver*>(&b), static_cast<iReserver*>(&c)}) {
      group.addReserver(member, status);
    }
    EXPECT_EQ(group.getReserverCount(status), 3u);
    group.reserve(status);
    EXPECT_EQ(log, each.expected);
    EXPECT_EQ(status.getCode(), each.expectedCode);
  }
}

TEST(MultiReserverTest, ReleasesEveryMemberInReverseAndKeepsTheWorstReport) {
  tLog log;
  tFakeReserver a("a", log, 0, -1);
  tFakeReserver b("b", log, 0, 0);
  tFakeReserver c("c", log, 0, 6);
  tMultiReserver group;
  tStatus2 status;
  group.addReserver(&a, status);
  group.addReserver(&b, status);
  group.addReserver(&c, status);
  // A release that arrives with an error calls no member, so the log stays empty.
  tStatus2 failed(-2);
  group.release(failed);
  EXPECT_TRUE(log.empty());
  group.release(status);
  EXPECT_EQ(log, (tLog{"release c", "release b", "release a"}));
  // The reports come in as 6, 0 and -1, and the error outranks the earlier warning.
  EXPECT_EQ(status.getCode(), -1);

  tStatus2 cleared;
  group.clearReservers(cleared);
  EXPECT_EQ(group.getReserverCount(cleared), 0u);
  group.reserve(cleared);
  group.release(cleared);
  EXPECT_EQ(cleared.getCode(), 0);
  EXPECT_EQ(log.size(), 3u);
}

TEST(MultiReserverTest, AFailedGrowthKeepsReportingOutOfMemory) {
  tLog log;
  tFakeReserver a("a", log);
  tMultiReserver reservers;
  tMultiLinker linkers;
  tFakeLinker l("l", log);
  tStatus2 status;
  // Kept around the two add calls alone: the fakes are built before it, and the reset comes before
  // the checks, which may allocate themselves.
  nKOSVA::tAllocationControl::failFrom(1);
  reservers.addReserver(&a, status);
  tStatus2 linkerStatus(5);
  linkers.addLinker(&l, linkerStatus);
  nKOSVA::tAllocationControl::reset();
  EXPECT_EQ(status.getCode(), -50352);
  EXPECT_EQ(linkerStatus.getCode(), -50352);

  // Memory is available again, but the group remembers its failed growth and keeps refusing.
  tStatus2 later;
  reservers.addReserver(&a, later);
  EXPECT_EQ(later.getCode(), -50352);
  tStatus2 checked;
  reservers.checkAllocation(checked);
  EXPECT_EQ(checked.getCode(), -50352);
  EXPECT_STREQ(checked.getComponent(), "rtkitk");
  tStatus2 linkerChecked;
  linkers.checkAllocation(linkerChecked);
  EXPECT_EQ(linkerChecked.getCode(), -50352);
  EXPECT_EQ(linkerChecked.getFile(), nullptr);
}

TEST(MultiLinkerTest, LinksInOrderUndoesBeforeAFailureAndUnlinksInReverse) {
  tLog log;
  tFakeLinker a("a", log);
  tFakeLinker b("b", log);
  tFakeLinker c("c", log);
  b.results["link"] = -7;
  c.results["linkResource"] = -9;
  a.results["unlinkResource"] = 2;
  b.results["unlinkResource"] = -3;
  tMultiLinker group;
  tFakeMap map;
  tStatus2 status;
  group.checkAllocation(status);
  group.addLinker(&a, status);
  group.addLinker(&b, status);
  group.addLinker(&c, status);

  group.link(map, status);
  EXPECT_EQ(status.getCode(), -7);
  tStatus2 resources;
  // The group runs this although link failed just before. c fails with -9, and the undo codes -3
  // from b and 2 from a do not replace it.
  group.linkResource(resources);
  EXPECT_EQ(resources.getCode(), -9);
  tStatus2 down;
  group.unlinkResource(down);
  EXPECT_EQ(down.getCode(), -3);
  // down already holds -3, so this adds nothing to the log: 3 entries from link, 5 from
  // linkResource and 3 from unlinkResource make the 11 checked at the end.
  group.unlink(down);
  EXPECT_EQ(log, (tLog{"link a", "link b", "unlink a",                                            //
                       "linkResource a", "linkResource b", "linkResource c", "unlinkResource b",  //
                       "unlinkResource a", "unlinkResource c", "unlinkResource b", "unlinkResource a"}));

  tStatus2 cleared;
  group.clearLinkers(cleared);
  group.link(map, cleared);
  group.unlink(cleared);
  EXPECT_EQ(cleared.getCode(), 0);
  EXPECT_EQ(log.size(), 11u);
}

}  // namespace
