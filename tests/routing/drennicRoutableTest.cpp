// The lab station's routable with the digitizer: trigger-line routes land in the digitizer's
// registers, the others go to the lab station's firmware.
#include <gtest/gtest.h>

#include "source/routing/tVanticSaldor2DrennicRoutable.h"
#include "tests/acqpm/digitizerBench.h"

namespace {

using nERTRC100::tStatus2;
using tWrites = std::vector<std::pair<u32, u32>>;
constexpr u16 kRoutingKey = 0x0302;

class DrennicRoutable : public ::testing::Test, public nTest::tDigitizerBench {
 protected:
  DrennicRoutable() { digitizer.registers().clearLog(); }

  nACQRT100::tVanticSaldor2DrennicRoutable routable{usb.dispatcher, ids.pool, map, status};
};

TEST_F(DrennicRoutable, TriggerLineRoutesAreRegisterWritesWithoutARequest) {
  struct tRoute {
    u32 selector;
    u32 value;
  };
  for (const tRoute& route :
       {tRoute{0x18000007, 5}, tRoute{0x20000007, 1}, tRoute{0x30000007, 3}, tRoute{0x08000007, 1},
        tRoute{0x18000009, 2}, tRoute{0x00000009, 0x7}, tRoute{0x20000009, 0}, tRoute{0x00000007, 0}}) {
    routable.route(route.selector, route.value, status);
  }
  ASSERT_EQ(0, status.getCode());
  EXPECT_EQ((tWrites{{0x34, 0x00050000},
                     {0x34, 0x000D0000},
                     {0x34, 0x018D0000},
                     {0x34, 0x018D0001},
                     {0x3C, 0x00020000},
                     {0x3C, 0x00000007},
                     {0x34, 0x00000000}}),
            registerWrites());
  EXPECT_TRUE(callsOf(kRoutingKey).empty());

  // Too wide for bits 16-18: nothing is written.
  tStatus2 wide;
  routable.route(0x18000009, 8, wide);
  EXPECT_EQ(-50005, wide.getCode());
  EXPECT_EQ(7u, registerWrites().size());
}

TEST_F(DrennicRoutable, OtherSelectorsAreTheLabStationsRoutes) {
  routable.route(0x20000029, 5, status);
  ASSERT_EQ(0, status.getCode());
  const auto sent = callsOf(kRoutingKey);
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(9, sent[0].first);
  EXPECT_TRUE(routable.hasChanged());
  // Group 5 of a trigger line is no field the digitizer takes: the lab station's map knows it not.
  tStatus2 unknown;
  routable.route(0x28000007, 1, unknown);
  EXPECT_EQ(-50020, unknown.getCode());
  EXPECT_TRUE(registerWrites().empty());
}

}  // namespace
