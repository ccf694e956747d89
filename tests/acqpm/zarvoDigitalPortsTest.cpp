// The static digital ports of the PCI boards on the virtual board: register traces of their
// configuration, and the lines read back through the board's loop-back.
#include <gtest/gtest.h>

#include "simulator/pci/tVirtualDigitalLines.h"
#include "source/acqpm/zarvo/tZarvoDigitalPortPrimitives.h"
#include "tests/acqpm/zarvoBoard.h"

namespace {

using namespace nACQTEST;
using nACQPM::tZarvoDigitalPort0Primitive;
using nACQPM::tZarvoPFIDigitalPortPrimitive;
using nACQPM::tZarvoPFIInputLinesPrimitive;
using nACQPM::tZarvoPFIOutputLinesPrimitive;
using nERTRC100::tStatus2;

class ZarvoDigitalPortsTest : public tZarvoBoard {
 protected:
  // Hands over the trace gathered since the previous call and empties the log, so each expectation
  // covers just the steps between two calls. The flush entries stay in it, which lets a test check
  // that a sequence ends with its flush.
  std::vector<tAccess> take() {
    std::vector<tAccess> all = logWithFlushes();
    board_.clearLog();
    return all;
  }
  // The seed 0xDEAD shows up in the caller's comparison if the port reports success without
  // storing a value.
  u32 read(nDIGPM100::iImmedDigPrim& port, u32 mask) {
    u32 value = 0xDEAD;
    EXPECT_EQ(port.read(mask, value, status_), 1u);
    return value;
  }

  // The base class owns the board and is built first, so the lines can attach to it here.
  nACQSIM::tVirtualDigitalLines lines_{board_};
};

TEST_F(ZarvoDigitalPortsTest, Port0DrivesItsOutputsAndReadsItsInputs) {
  tZarvoDigitalPort0Primitive port(&map(), status_);
  lines_.drivePort0(0x12345678);
  port.initialize(nullptr, 0, status_);
  // The levels found on the lines become the output value before the enables at 0x028 are cleared.
  // A line that is made an output later thus starts at the level it already had.
  EXPECT_EQ(take(),
            (std::vector<tAccess>{r32(0x024, 0x12345678), w32(0x024, 0x12345678), w32(0x028, 0), kFlush}));
  port.configure(0xFF, nDIGPM100::kModeOutput, status_);
  EXPECT_EQ(port.write(0xFF, 0x1A5, status_), 1u);
  // Just the masked bits of the value count: 0x1A5 under mask 0xFF gives 0xA5, and the upper 24
  // bits keep the levels taken over at initialization, hence 0x123456A5.
  EXPECT_EQ(take(), (std::vector<tAccess>{w32(0x028, 0xFF), kFlush, w32(0x024, 0x123456A5), kFlush}));
  lines_.drivePort0(0xCAFE0000);
  EXPECT_EQ(read(port, 0xFFFFFFFF), 0xCAFE00A5u);
  EXPECT_EQ(read(port, 0x0F), 0x05u);

  // Lines already in the mode: nothing happens.
  board_.clearLog();
  port.configure(0x0F, nDIGPM100::kModeOutput, status_);
  port.configure(0xFF00, nDIGPM100::kModeInput, status_);
  EXPECT_TRUE(take().empty());
  tStatus2 unknown;
  port.configure(0x1, 2, unknown);
  EXPECT_EQ(unknown.getCode(), -50005);

  // An input stops driving before its mode changes.
  port.configure(0xF0, nACQPM::kPort0Mode6, status_);
  EXPECT_EQ(take(), (std::vector<tAccess>{w32(0x028, 0x0F), w32(0x230, 0xF0), kFlush}));
  // Lines in mode 6 count as inputs, so just the four remaining outputs are missing here.
  EXPECT_EQ(port.inputLines(), 0xFFFFFFF0u);
  ASSERT_TRUE(status_.isSuccess());
}

TEST_F(ZarvoDigitalPortsTest, Port0LinesLeavingMode7KeepDrivingWhatTheyShow) {
  tZarvoDigitalPort0Primitive port(&map(), status_);
  port.initialize(nullptr, 0, status_);
  port.configure(0xF, nACQPM::kPort0Mode7, status_);
  EXPECT_EQ(port.outputLines(), 0xFu);
  board_.clearLog();
  // In mode 7 another function drives the lines; what they show then stays on them.
  board_.injectReads(tSpaceId::controller, 0x024, 32, {0x9});
  port.configure(0x3, nACQPM::kPort0Mode7, status_);
  EXPECT_EQ(port.mode7Lines(), 0x3u);
  EXPECT_EQ(port.outputLines(), 0xFu);
  EXPECT_EQ(take(), (std::vector<tAccess>{r32(0x024, 0x9), w32(0x024, 0x9), w32(0x234, 0x3), kFlush}));
  EXPECT_EQ(lines_.port0Levels() & 0xF, 0x9u);
  ASSERT_TRUE(status_.isSuccess());
}

TEST_F(ZarvoDigitalPortsTest, PFIPortWritesOnlyTheBytesItsMaskTouches) {
  tZarvoPFIDigitalPortPrimitive port(&map(), status_);
  lines_.drivePFI(0x0F0F);
  port.initialize(nullptr, 0, status_);
  EXPECT_EQ(take(), (std::vector<tAccess>{r16(0x1DC, 0x0F0F), w16(0x1DE, 0x0F0F), w16(0x1D0, 0),
                                          w16(0x1D2, 0), w16(0x1D4, 0), w16(0x1D6, 0), w16(0x1D8, 0),
                                          w16(0x1DA, 0), w16(0x172, 0), kFlush}));
  // Line 8 selects its static value through the third field of the third select register.
  port.configure(0x0300, nDIGPM100::kModeOutput, status_);
  EXPECT_EQ(take(),
            (std::vector<tAccess>{w16(0x1D4, 0x4000), w16(0x1D6, 0x0010), w16(0x172, 0x0300), kFlush}));
  port.write(0x00FF, 0x1234, status_);
  EXPECT_EQ(take(), (std::vector<tAccess>{w16(0x1DE, 0x0F34), kFlush}));
  port.write(0xFF00, 0x0200, status_);
  EXPECT_EQ(take(), (std::vector<tAccess>{w16(0x1DE, 0x0234), kFlush}));
  EXPECT_EQ(lines_.pfiLevels() & 0x0300, 0x0200u);
  EXPECT_EQ(read(port, 0xFFFF), 0x0E0Fu);
  board_.clearLog();
  // Line 15 selects through the one field of the last select register.
  port.configure(0x8000, nDIGPM100::kModeOutput, status_);
  EXPECT_EQ(take(), (std::vector<tAccess>{w16(0x1DA, 0x0010), w16(0x172, 0x8300), kFlush}));
  port.write(0x8000, 0x8000, status_);
  EXPECT_EQ(lines_.pfiLevels() & 0x8300, 0x8200u);
  board_.clearLog();

  tStatus2 unknown;
  port.configure(0x1, 5, unknown);
  EXPECT_EQ(unknown.getCode(), -50005);
  EXPECT_TRUE(take().empty());
  port.configure(0x0100, nDIGPM100::kModeInput, status_);
  // Going back to input clears the enable bit alone; the select field keeps its setting.
  EXPECT_EQ(take(), (std::vector<tAccess>{w16(0x172, 0x8200), kFlush}));
  ASSERT_TRUE(status_.isSuccess());
}

TEST_F(ZarvoDigitalPortsTest, InputOnlyAndOutputOnlyPorts) {
  tZarvoPFIInputLinesPrimitive inputs(&map());
  lines_.drivePFI(0xFFFF);
  // All PFI lines are high, yet the port has six lines, so mask 0xFF yields 0x3F.
  EXPECT_EQ(read(inputs, 0xFF), 0x3Fu);
  EXPECT_EQ(inputs.write(0xFF, 0xFF, status_), 0u);

  tZarvoPFIOutputLinesPrimitive outputs(&map(), status_);
  outputs.initialize(nullptr, 0, status_);
  board_.clearLog();
  // Without outputs at power-up, the configuration waits for the first write.
  outputs.configure(0x1, nDIGPM100::kModeOutput, status_);
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(outputs.write(0x1, 0xFF, status_), 1u);
  EXPECT_EQ(take(), (std::vector<tAccess>{w16(0x1DE, 0x0040), kFlush, w8(0x267, 1), kFlush}));
  EXPECT_EQ(read(outputs, 0xF), 0x1u);
  outputs.write(0x2, 0x2, status_);
  EXPECT_EQ(take(), (std::vector<tAccess>{w16(0x1DE, 0x00C0), kFlush}));
  ASSERT_TRUE(status_.isSuccess());

  tStatus2 failed;
  failed.raise(-50004);
  u32 value = 7;
  EXPECT_EQ(outputs.read(0xF, value, failed), 0u);
  // Under an earlier error the read returns 0 and still overwrites the caller's value with 0.
  EXPECT_EQ(value, 0u);
}

}  // namespace
