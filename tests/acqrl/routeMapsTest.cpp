#include <gtest/gtest.h>

#include "source/acqrl/routeMaps.h"

namespace {

using nERTRC100::tStatus2;

TEST(RouteMaps, AnExactDescriptorGivesItsCode) {
  struct tCase {
    u32 (*lookUp)(u32, tStatus2&);
    u32 descriptor;
    u32 code;
  };
  const tCase cases[] = {
      {&tSaldor2_RoutingMap::getRouteCode, 0x0800000B, 0xBA47E7F6},
      {&tSaldor2_RoutingMap::getRouteCode, 0x68000005, 0x66C55C1B},
      {&tZarvo_Counter_RoutingMap::getRouteCode, 0x0800000A, 0x1DF5EEFC},
      {&tZarvo_Counter_RoutingMap::getRouteCode, 0x48000014, 0x934C5703},
      {&tZarvo_RoutingMap::getRouteCode, 0x04000043, 0x6DBEF48F},
      {&tZarvo_RoutingMap::getRouteCode, 0x0800005B, 0x851D3430},
      {&tZarvo_RoutingMap::getRouteCode, 0xF8000043, 0x7AC5E0CC},
  };
  for (const tCase& each : cases) {
    tStatus2 status;
    EXPECT_EQ(each.lookUp(each.descriptor, status), each.code) << std::hex << each.descriptor;
    EXPECT_TRUE(status.isSuccess());
  }
}

TEST(RouteMaps, AnUnknownDescriptorIsRefused) {
  // A field of the lab station's map that is no route here; the whole register; a stray bit 25.
  for (const u32 descriptor : {0x0800000Bu, 0x00000043u, 0x0A000043u}) {
    tStatus2 status;
    EXPECT_EQ(tZarvo_RoutingMap::getRouteCode(descriptor, status), 0u);
    EXPECT_EQ(status.getCode(), -50020);
  }
  // An error stays, and a known code is still given.
  tStatus2 failed;
  failed.raise(-50352);
  EXPECT_EQ(tZarvo_Counter_RoutingMap::getRouteCode(0x0800000B, failed), 0u);
  EXPECT_EQ(tZarvo_Counter_RoutingMap::getRouteCode(0x0800000A, failed), 0x1DF5EEFCu);
  EXPECT_EQ(failed.getCode(), -50352);
}

}  // namespace
