/*
 * Feeds raw request bytes to a register file and checks its return code, reply and stored values.
 * Method 1 writes records and method 0 reads one address. Both open with a big-endian length that
 * counts its own two bytes, while addresses and values are little-endian.
 */
#include <gtest/gtest.h>

#include <vector>

#include "simulator/usb/tUSBRegisterFile.h"

namespace {

using nSim::tUSBRegisterFile;
using tBytes = std::vector<u8>;

TEST(USBRegisterFile, WriteRecordsLandLittleEndianAndReadBack) {
  tUSBRegisterFile file;
  tBytes reply;
  // Length 0x000E is 14: two length bytes and two records of a 2-byte address and a 4-byte value.
  // The size recorded below is 12, without the length.
  EXPECT_EQ(0,
            file.answer(
                1, tBytes{0x00, 0x0E, 0x04, 0x00, 0x05, 0x00, 0x00, 0x00, 0x02, 0x01, 0x78, 0x56, 0x34, 0x12},
                reply));
  EXPECT_EQ(5u, file.get(4));
  EXPECT_EQ(0x12345678u, file.get(258));
  EXPECT_EQ(0, file.answer(0, tBytes{0x00, 0x04, 0x02, 0x01}, reply));
  EXPECT_EQ((tBytes{0x00, 0x06, 0x78, 0x56, 0x34, 0x12}), reply);
  EXPECT_EQ(0, file.answer(0, tBytes{0x00, 0x04, 0x09, 0x00}, reply));
  EXPECT_EQ((tBytes{0x00, 0x06, 0x00, 0x00, 0x00, 0x00}), reply);
  EXPECT_EQ((std::vector<u32>{12}), file.writeRequestSizes());
}

TEST(USBRegisterFile, RefusesMalformedRequestsAndInjectedFailuresApplyNothing) {
  struct tCase {
    u8 method;
    tBytes arguments;
    i32 code;
  };
  const tCase cases[] = {
      {0, {0x00, 0x05, 0x02, 0x01, 0x00}, -50150},              // three address bytes
      {0, {0x00, 0x06, 0x02, 0x01}, -50150},                    // length past the end
      {1, {0x00, 0x07, 0x04, 0x00, 0x05, 0x00, 0x00}, -50150},  // half a record
      {1, {0x00}, -50150},
      {2, {0x00, 0x02}, -50256},
  };
  tUSBRegisterFile file;
  for (const tCase& each : cases) {
    tBytes reply;
    EXPECT_EQ(each.code, file.answer(each.method, each.arguments, reply)) << int(each.method);
  }
  // The index is zero-based: the next write passes and the one after it fails. The log then holds
  // the two good writes.
  file.failWriteRequest(1, -50405);
  tBytes reply;
  const tBytes record{0x00, 0x08, 0x04, 0x00, 0x05, 0x00, 0x00, 0x00};
  EXPECT_EQ(0, file.answer(1, record, reply));
  EXPECT_EQ(-50405, file.answer(1, tBytes{0x00, 0x08, 0x06, 0x00, 0x07, 0x00, 0x00, 0x00}, reply));
  EXPECT_EQ(0u, file.get(6));
  EXPECT_EQ(0, file.answer(1, record, reply));
  EXPECT_EQ(2u, file.log().size());
}

}  // namespace
