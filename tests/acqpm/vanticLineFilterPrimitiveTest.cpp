/*
 * Checks two primitives that send line filter settings, one as arrays of two-byte values and the
 * other packed into two 32-bit words, and that both refuse more lines than the board has.
 */
#include <gtest/gtest.h>

#include <vector>

#include "source/acqpm/zarvo/vantic/tVanticZarvoLineFilterPrimitives.h"
#include "tests/acqpm/usbPrimitiveBoard.h"

namespace nTest {
namespace {

constexpr u16 kLineFilter = 0x032B;
const nACQRT100::tLineFilterDescription kLines{16, 8, 1};

TEST(VanticLineFilterPrimitive, SendsEveryFilterAsArraysOrPackedTwoBitsALine) {
  tUsbPrimitiveBoard usb;
  tStatus2 status;
  nACQPM::tVanticZarvoLineFilterPrimitive arrays(usb.context, &kLines, status);
  nACQPM::tVanticZarvoLineFilterPrimitive2 packed(usb.context, &kLines, status);
  arrays.commit(arrays.pfiFilters.data(), 16, arrays.lintraFilters.data(), 8, status);
  packed.pfiFilters[0] = 3;
  packed.pfiFilters[15] = 1;
  packed.lintraFilters[1] = 2;
  packed.commit(packed.pfiFilters.data(), 16, packed.lintraFilters.data(), 8, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(usb.methods(kLineFilter), "8 9");
  const auto log = usb.board.calls();
  // Each array starts with its size in bytes, those two included: 2 + 16 x 2 = 34 = 0x22, then 2 +
  // 8 x 2 = 18 = 0x12.
  std::vector<u8> arraysOfZeros{0x00, 0x22};
  arraysOfZeros.resize(34, 0);
  arraysOfZeros.push_back(0x00);
  arraysOfZeros.push_back(0x12);
  arraysOfZeros.resize(52, 0);
  EXPECT_EQ(log[0].arguments, arraysOfZeros);  // a 60-byte request with its header
  EXPECT_EQ(log[1].arguments, (std::vector<u8>{0x40, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x08}));

  // Counts beyond the tables are refused before anything is sent.
  usb.board.clearLog();
  const u32 many[17] = {};
  arrays.commit(many, 17, many, 0, status);
  EXPECT_EQ(status.getCode(), -50005);
  tStatus2 again;
  packed.commit(many, 0, many, 9, again);
  EXPECT_EQ(again.getCode(), -50005);
  EXPECT_EQ(usb.methods(kLineFilter), "");
}

}  // namespace
}  // namespace nTest
