// The virtual board's EEPROM, driven by register accesses: visible only while opened, writable only
// while enabled, busy after each byte it takes, and stuck on request; and the image builder's layout.
#include <gtest/gtest.h>

#include "simulator/pci/tVirtualEEPROM.h"

namespace {

using namespace nACQSIM;

class VirtualEEPROMTest : public ::testing::Test {
 protected:
  // Kind and index of the EEPROM, configuration and controller spaces.
  u32 readByte(u32 address) { return board_.read(1, 3, 1024 + address, 8); }
  void writeByte(u32 address, u32 value) { board_.write(1, 3, 1024 + address, 8, value); }
  // The configuration space's register 48 and the chip's window bits in its register 196, as the
  // module's chip set-up writes them.
  void visible(bool on) {
    board_.write(3, 1, 48, 32, on ? 15 : 0);
    board_.write(1, 2, 196, 32, on ? 0x0100008A : 0x01000000);
  }
  void writeEnable(bool on) { board_.write(1, 3, 130, 16, on ? 0x0006 : 0); }
  u32 status() { return board_.read(0, 0, 0x84, 16); }

  tVirtualPciBoard board_;
  tVirtualEEPROM part_{board_};
};

TEST_F(VirtualEEPROMTest, TakesBytesOnlyWhenVisibleEnabledAndIdle) {
  part_.load(tEEPROMImageBuilder(1, 1).bytes());
  EXPECT_EQ(readByte(24), 0xFFu);
  board_.write(3, 1, 48, 32, 15);
  board_.write(1, 2, 196, 32, 0x88);
  EXPECT_EQ(readByte(25), 0xFFu) << "the chip's window bit 1 is clear";
  visible(true);
  EXPECT_EQ(readByte(25), 32u);
  writeByte(5, 0xAB);
  EXPECT_EQ(part_.refusedCount(), 1u);
  writeEnable(true);
  part_.setBusyPolls(2);
  writeByte(5, 0xAB);
  writeByte(6, 0xCD);
  EXPECT_EQ(status(), 1u);
  EXPECT_EQ(status(), 1u);
  EXPECT_EQ(status(), 0u);
  EXPECT_EQ(part_.byte(5), 0xAB);
  EXPECT_EQ(part_.byte(6), 0);
  EXPECT_EQ(part_.refusedCount(), 2u);
  part_.setStuck(true);
  writeByte(7, 0x11);
  EXPECT_EQ(status(), 1u);
  EXPECT_EQ(part_.takenCount(), 1u);
  part_.setStuck(false);
  writeEnable(false);
  writeByte(7, 0x11);
  EXPECT_EQ(part_.takenCount(), 1u);
}

TEST_F(VirtualEEPROMTest, TheBuilderLaysOutHeaderSectionsTextsAndFixedBytes) {
  const tEEPROMBytes bytes = tEEPROMImageBuilder(2, 1).texts("AB", "", "XYZ").formatByte(9).bytes();
  // Sections of 16 + 248 + 49 bytes at 32 and 345; texts at 658, 668 and 678.
  EXPECT_EQ(bytes[2], 9);
  EXPECT_EQ(bytes[16] << 8 | bytes[17], 658);
  EXPECT_EQ(bytes[20] << 8 | bytes[21], 345);
  EXPECT_EQ(bytes[22] << 8 | bytes[23], 313);
  EXPECT_EQ(bytes[24] << 8 | bytes[25], 32);
  EXPECT_EQ(bytes[28] << 8 | bytes[29], 678);
  EXPECT_EQ(bytes[30] << 8 | bytes[31], 10);
  EXPECT_EQ(bytes[32 + 100], 100);
  EXPECT_EQ(bytes[345 + 100], 100 + 0x40);
  EXPECT_EQ(bytes[659], 'A');
  EXPECT_EQ(bytes[661], 'B');
  EXPECT_EQ(bytes[679], 'X');
  EXPECT_EQ(bytes[907], 0x24);
  EXPECT_EQ(bytes[915], 0x28);
  EXPECT_EQ(bytes[929], 0xDE);
  EXPECT_EQ(bytes[957], 0x72);
  EXPECT_EQ(tEEPROMImageBuilder::erased()[500], 0xFF);
}

}  // namespace
