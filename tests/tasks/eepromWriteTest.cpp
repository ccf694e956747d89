// A block written into a PCI board's EEPROM through the EEPROM supervisor, as check writes it: on a
// part that is busy for some polls after each byte it takes, every byte must wait for the part.
#include <gtest/gtest.h>

#include <string>

#include "host/tCalibrationReport.h"
#include "host/tVirtualBench.h"
#include "host/taskCheck.h"
#include "platform/ertrc/statusCodes.h"

namespace {

using nERTRC100::tStatus2;

class EEPROMWrite : public ::testing::Test {
 protected:
  EEPROMWrite() : bench_(*nACQHOST::findBoardKind("pci"), status_) {}

  const nACQHOST::tLoadedModule module_;
  tStatus2 status_;
  nACQHOST::tVirtualBench bench_;
};

TEST_F(EEPROMWrite, EachByteWaitsForTheBusyPartAndTheBlockIsHeldMostSignificantFirst) {
  ASSERT_TRUE(module_.isLoaded());
  ASSERT_EQ(status_.getCode(), 0);
  bench_.eeprom().setBusyPolls(3);
  tStatus2 status;
  EXPECT_EQ(nACQHOST::calibrationWriteDifference(bench_, 32, 16, status), "");
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(bench_.eeprom().takenCount(), 16u);
  EXPECT_EQ(bench_.eeprom().refusedCount(), 0u);
  EXPECT_EQ(bench_.eeprom().byte(47), 0xA5) << "the block's first byte, at its end";
  EXPECT_EQ(bench_.eeprom().byte(32), 0x78);
  EXPECT_EQ(bench_.eeprom().byte(31), 0x0A) << "the byte before the block";
  EXPECT_EQ(bench_.eeprom().byte(48), 0x10) << "the byte after the block";
}

// A part that stays busy takes nothing: the write fails with the module's time-out, and the part
// still holds the calibration section's bytes.
TEST_F(EEPROMWrite, APartThatStaysBusyFailsTheWriteWithATimeout) {
  ASSERT_TRUE(module_.isLoaded());
  bench_.eeprom().setStuck(true);
  tStatus2 status;
  nACQHOST::calibrationWriteDifference(bench_, 32, 16, status);
  EXPECT_EQ(status.getCode(), nERTRC100::kStatusTimeout);
  EXPECT_EQ(bench_.eeprom().takenCount(), 0u);
  EXPECT_EQ(bench_.eeprom().byte(47), 0x0F);
}

}  // namespace
