// The shared library's register accesses, on ordinary memory.
#include <gtest/gtest.h>

#include "source/acqrl/mmio.h"

namespace {

// The 16-bit write at byte 2 replaces the upper half of 0x11223344, giving 0xAABB3344, which
// relies on little-endian memory. Byte 5 stays 0, so byte writes do not spill.
TEST(HardwareRegisterAccess, EachAccessHasItsOwnWidth) {
  alignas(4) volatile u8 window[8] = {};
  mmioWrite32(window, 0x11223344);
  mmioWrite16(window + 2, 0xAABB);
  mmioWrite8(window + 4, 0xFF);
  mmioWrite8(window + 4, 0xFF);
  EXPECT_EQ(mmioRead32(window), 0xAABB3344u);
  EXPECT_EQ(mmioRead16(window), 0x3344u);
  EXPECT_EQ(mmioRead8(window + 4), 255u);
  EXPECT_EQ(mmioRead8(window + 5), 0u);
}

}  // namespace
