// The virtual USB firmware's hardware-timed analog output as the module's request stubs and the sample
// endpoint reach it: the commit's list in FIFO order, a clock held by the FIFO's hold and waiting for
// the samples of its endpoint, the done event at the update count, an injected underflow's "ran dry"
// event and a stalled clock.
#include <gtest/gtest.h>

#include <vector>

#include "simulator/usb/tVirtualUsbAnalogOutput.h"
#include "source/firmware/orvfw/tAOTiming.h"
#include "source/firmware/orvfw/tAO_FIFO.h"
#include "tests/firmware/usbBoardFixture.h"

namespace {

using nERTRC100::tStatus2;
using tBytes = std::vector<u8>;

class UsbAnalogOutputTest : public ::testing::Test {
 protected:
  // One buffer of `updates` over the list, by the hardware clock unless `bySoftware`.
  void commitAndArm(const std::vector<u8>& list, u32 updates, bool bySoftware, tStatus2& status) {
    nACQRT100::tOutputTimingConfig config;
    config.iterations = 1;
    config.firstIterationCount = updates;
    config.runtimeValue = 100;
    config.item5 = bySoftware ? 1 : 0;
    nORVFW::tAOTiming timing(1, 0, usb_.dispatcher, status);
    timing.callMethod09(0, list, nORVFW::tAOTiming::commitSettingsOf(config, {}), status);
    const std::array<u32, 4> values = nORVFW::tAOTiming::armValuesOf(config);
    timing.callMethod10(values[0], values[1], values[2], values[3], 4, status);
  }
  void call(u8 method, tStatus2& status) {
    nORVFW::tAOTiming timing(1, 0, usb_.dispatcher, status);
    if (method == 11) timing.callMethod11(1, status);
    if (method == 16) timing.callMethod16(status);
  }
  void hold(u8 value, tStatus2& status) {
    nORVFW::tAO_FIFO fifo(1, 0, usb_.dispatcher, status);
    fifo.callMethod08(value, status);
  }
  // Scans of the codes 0x100 * entry + scan, least significant byte first.
  void send(u32 firstScan, u32 scans, u32 entries) {
    tBytes bytes;
    for (u32 scan = firstScan; scan < firstScan + scans; ++scan) {
      for (u32 entry = 0; entry < entries; ++entry) {
        bytes.push_back(static_cast<u8>(scan));
        bytes.push_back(static_cast<u8>(entry));
      }
    }
    tStatus2 status;
    usb_.board.dataOut(4).write(bytes, status);
    EXPECT_EQ(status.getCode(), 0);
  }
  tBytes nextEvent(std::size_t payload) {
    tBytes record(12 + payload);
    tStatus2 status;
    usb_.board.interrupt().read(record, status);
    return record;
  }

  nTest::tUsbBoard usb_;
  nSim::tVirtualUsbAnalogOutput output_{usb_.board, 3};
};

TEST_F(UsbAnalogOutputTest, TheClockTakesEachScanOfTheListOnceItsSamplesHaveComeAndEndsWithTheTimingEvent) {
  tStatus2 status;
  commitAndArm({2, 0, 1}, 5, false, status);
  hold(1, status);
  call(11, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(output_.fifoChannel(), 4u);
  send(0, 2, 3);
  EXPECT_EQ(output_.updates(), 0u) << "held";
  // Another endpoint does not feed this FIFO.
  usb_.board.dataOut(5).write(tBytes(18, 0x55), status);
  hold(0, status);
  EXPECT_EQ(output_.updates(), 2u);
  // Half a scan waits for the rest.
  usb_.board.dataOut(4).write(tBytes{2, 0, 2, 1}, status);
  EXPECT_EQ(output_.updates(), 2u);
  usb_.board.dataOut(4).write(tBytes{2, 2}, status);
  send(3, 2, 3);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(output_.updates(), 5u);
  EXPECT_FALSE(output_.running());
  EXPECT_EQ(output_.bytesReceived(), 30u);
  // The list's first entry is channel 2.
  const std::vector<std::vector<u16>> seen = output_.outputs();
  EXPECT_EQ(seen[2], (std::vector<u16>{0x0000, 0x0001, 0x0002, 0x0003, 0x0004}));
  EXPECT_EQ(seen[0], (std::vector<u16>{0x0100, 0x0101, 0x0102, 0x0103, 0x0104}));
  EXPECT_EQ(seen[1], (std::vector<u16>{0x0200, 0x0201, 0x0202, 0x0203, 0x0204}));
  EXPECT_EQ(nextEvent(0), (tBytes{0x03, 0x21, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
  u32 left = 0, buffers = 0;
  u8 finished = 0;
  nORVFW::tAOTiming timing(1, 0, usb_.dispatcher, status);
  timing.callMethod18(left, buffers, finished, status);
  EXPECT_EQ(finished, 1);
}

TEST_F(UsbAnalogOutputTest, AnInjectedUnderflowRunsTheNextGenerationDryHalfwayAndAStalledOneCatchesUp) {
  tStatus2 status;
  output_.injectUnderflow();
  commitAndArm({}, 10, false, status);
  call(11, status);
  send(0, 10, 3);
  EXPECT_EQ(output_.updates(), 5u);
  EXPECT_FALSE(output_.running());
  EXPECT_EQ(nextEvent(2),
            (tBytes{0x03, 0x22, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01}));

  // A stalled clock waits, and catches up once released.
  commitAndArm({}, 10, false, status);
  output_.stall(true);
  call(11, status);
  send(0, 10, 3);
  EXPECT_EQ(output_.updates(), 0u);
  output_.stall(false);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(output_.updates(), 10u);
  EXPECT_EQ(output_.outputs()[0].size(), 15u);
}

// Updates by software take their samples from the FIFO only at each update request.
TEST_F(UsbAnalogOutputTest, AGenerationBySoftwareTakesAScanAtEachUpdateOnly) {
  tStatus2 status;
  commitAndArm({1}, 3, true, status);
  call(11, status);
  send(0, 3, 1);
  EXPECT_EQ(output_.updates(), 0u);
  call(16, status);
  call(16, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(output_.outputs()[1], (std::vector<u16>{0x0000, 0x0001}));
  EXPECT_TRUE(output_.outputs()[0].empty());
}

}  // namespace
