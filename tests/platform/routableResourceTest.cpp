#include <gtest/gtest.h>

#include "tests/support/tRecordingRoutable.h"

namespace {

using nRTGRF210::tRouteValue;

// A list is routed in order, and a failing route leaves the later ones undone.
TEST(RoutableResource, ListRoutesInOrderUntilOneFails) {
  nACQTEST::tRecordingRoutable routable;
  routable.failAt = 0x0800002C;
  const tRouteValue list[] = {{0x08000005, 3}, {0x08000005, 1}, {0x0800002C, 2}, {0x10000003, 4}};
  nERTRC100::tStatus2 status;
  routable.routeList(list, status);
  EXPECT_EQ(status.getCode(), -50150);
  EXPECT_EQ(routable.routes, (std::vector<tRouteValue>{{0x08000005, 3}, {0x08000005, 1}}));
}

}  // namespace
