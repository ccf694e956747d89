// The virtual USB firmware's analog output as the module's request stubs and the sample endpoint reach
// it: the DACs' programming, the commit's list in FIFO order, a clock held by the FIFO's hold and
// waiting for the samples of its endpoint, the done event at the update count, an injected underflow's
// "ran dry" event, a stalled clock, and the order the timing takes its requests in.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "simulator/usb/tVirtualUsbAnalogOutput.h"
#include "source/firmware/orvfw/tAOTiming.h"
#include "source/firmware/orvfw/tAO_DAC.h"
#include "source/firmware/orvfw/tAO_FIFO.h"
#include "tests/firmware/usbBoardFixture.h"

namespace {

using nERTRC100::tStatus2;
using tBytes = std::vector<u8>;
using tLevels = std::vector<i32>;

class UsbAnalogOutputTest : public ::testing::Test {
 protected:
  // Every channel enabled and bipolar, the board's channel flag set.
  UsbAnalogOutputTest() {
    tStatus2 status;
    for (u16 c = 0; c < 3; ++c) program(c, {1, 1, 0, 0, 1, 0}, status);
    EXPECT_EQ(status.getCode(), 0);
  }
  void program(u16 channel, const tBytes& b, tStatus2& status) {
    nORVFW::tAO_DAC dac(1, channel, usb_.dispatcher, status);
    dac.callMethod08(b[0], b[1], b[2], b[3], b[4], b[5], status);
  }
  void write(u16 channel, const tBytes& code, tStatus2& status) {
    nORVFW::tAO_DAC dac(1, channel, usb_.dispatcher, status);
    dac.callMethod10(code, status);
  }
  // One buffer of `updates` over the list, by the hardware clock unless `bySoftware`; with `later`, a
  // second buffer of that many.
  void commitAndArm(const std::vector<u8>& list, u32 updates, bool bySoftware, tStatus2& status,
                    u32 later = 0) {
    nACQRT100::tOutputTimingConfig config;
    config.iterations = later != 0 ? 2 : 1;
    config.firstIterationCount = updates;
    config.iterationCount = later;
    config.runtimeValue = 100;
    config.item5 = bySoftware ? 1 : 0;
    nORVFW::tAOTiming timing(1, 0, usb_.dispatcher, status);
    timing.callMethod09(nORVFW::tAOTiming::commitIntervalOf(config), list,
                        nORVFW::tAOTiming::commitSettingsOf(config, {}), status);
    const std::array<u32, 4> values = nORVFW::tAOTiming::armValuesOf(config);
    timing.callMethod10(values[0], values[1], values[2], values[3], 4, status);
  }
  void call(u8 method, tStatus2& status) {
    nORVFW::tAOTiming timing(1, 0, usb_.dispatcher, status);
    if (method == 11) timing.callMethod11(1, status);
    if (method == 12) timing.callMethod12(status);
    if (method == 13) timing.callMethod13(status);
    if (method == 14) timing.callMethod14(status);
    if (method == 16) timing.callMethod16(status);
    if (method == 17) timing.callMethod17(99, status);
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
  const std::vector<tLevels> seen = output_.outputs();
  EXPECT_EQ(seen[2], (tLevels{0x0000, 0x0001, 0x0002, 0x0003, 0x0004}));
  EXPECT_EQ(seen[0], (tLevels{0x0100, 0x0101, 0x0102, 0x0103, 0x0104}));
  EXPECT_EQ(seen[1], (tLevels{0x0200, 0x0201, 0x0202, 0x0203, 0x0204}));
  EXPECT_EQ(nextEvent(0), (tBytes{0x03, 0x21, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
  u32 left = 0, buffers = 0;
  u8 finished = 0;
  nORVFW::tAOTiming timing(1, 0, usb_.dispatcher, status);
  timing.callMethod18(left, buffers, finished, status);
  EXPECT_EQ(finished, 1);
}

// A first buffer of 4 updates and a later one of 3, held after 2 and after 5: the counters answer the
// updates left in the buffer less one and the buffers after it, at the hold; released, the generation
// catches up and ends.
TEST_F(UsbAnalogOutputTest, AClockHeldAtACountAnswersTheCountersThereAndCatchesUpOnRelease) {
  tStatus2 status;
  const auto counters = [&] {
    u32 left = 0, buffers = 0;
    u8 finished = 0;
    nORVFW::tAOTiming timing(1, 0, usb_.dispatcher, status);
    timing.callMethod18(left, buffers, finished, status);
    return std::array<u32, 3>{left, buffers, finished};
  };
  commitAndArm({}, 4, false, status, 3);
  output_.holdAt(2);
  call(11, status);
  send(0, 7, 3);
  EXPECT_EQ(output_.updates(), 2u);
  EXPECT_EQ(counters(), (std::array<u32, 3>{1, 1, 0}));
  output_.holdAt(5);
  EXPECT_EQ(output_.updates(), 5u);
  EXPECT_EQ(counters(), (std::array<u32, 3>{1, 0, 0}));
  output_.holdAt(nSim::tVirtualUsbAnalogOutput::kNoHold);
  EXPECT_EQ(output_.updates(), 7u);
  EXPECT_FALSE(output_.running());
  EXPECT_EQ(counters()[2], 1u);
  EXPECT_EQ(status.getCode(), 0);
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
  call(12, status);
  call(13, status);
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
  EXPECT_EQ(output_.outputs()[1], (tLevels{0x0000, 0x0001}));
  EXPECT_TRUE(output_.outputs()[0].empty());
}

// A code reaches only an enabled output, as a signed level on a bipolar one and an unsigned one on a
// unipolar one; an uncommitted channel drives nothing. A programming with a flag that is not 0 or 1, a
// code that names no source or names a channel the board lacks is refused and leaves the last one.
TEST_F(UsbAnalogOutputTest, TheProgrammingDecidesWhetherAndHowAChannelDrivesItsCodes) {
  tStatus2 status;
  program(1, {1, 0, 0, 0, 1, 0}, status);
  program(2, {0, 1, 0, 0, 1, 0}, status);
  for (u16 c = 0; c < 3; ++c) write(c, {0x80, 0x01}, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(output_.outputs(), (std::vector<tLevels>{{-32767}, {32769}, {}}));
  nORVFW::tAO_DAC dac(1, 0, usb_.dispatcher, status);
  dac.callMethod09(status);
  write(0, {0x00, 0x05}, status);
  EXPECT_EQ(output_.outputs()[0], (tLevels{-32767}));
  EXPECT_FALSE(output_.committed(0));

  struct tCase {
    u16 channel;
    tBytes bytes;
  };
  // Channel 0's codes 4 to 6 name channels 1 to 3, channel 2's 0, 1 and 3; the board has three.
  for (const tCase& refused :
       {tCase{1, {2, 1, 0, 0, 1, 0}}, tCase{1, {1, 2, 0, 0, 1, 0}}, tCase{1, {1, 1, 0, 0, 2, 0}},
        tCase{1, {1, 1, 0, 0, 1, 2}}, tCase{1, {1, 1, 7, 0, 1, 0}}, tCase{1, {1, 1, 0, 7, 1, 0}},
        tCase{0, {1, 1, 6, 0, 1, 0}}, tCase{2, {1, 1, 0, 6, 1, 0}}}) {
    tStatus2 out;
    program(refused.channel, refused.bytes, out);
    EXPECT_EQ(out.getCode(), -225211) << refused.channel << " " << int(refused.bytes[2]);
  }
  EXPECT_EQ(usb_.board.firstRefusal(),
            "class 0x0320 method 8 instance 1, arguments 02 01 00 00 01 00: byte 1 is 2, neither 0 nor 1");
  for (const tCase& taken : {tCase{0, {1, 1, 5, 4, 1, 1}}, tCase{2, {1, 1, 5, 4, 1, 0}}}) {
    tStatus2 out;
    program(taken.channel, taken.bytes, out);
    EXPECT_EQ(out.getCode(), 0) << taken.channel;
  }
  EXPECT_EQ(output_.programming(1), (tBytes{1, 0, 0, 0, 1, 0}));
  write(1, {0x80, 0x02}, status);
  EXPECT_EQ(output_.outputs()[1], (tLevels{32769, 32770}));
  EXPECT_EQ(status.getCode(), 0);

  // A code of another width than the board's two bytes, and a channel setting that is not 0 or 1.
  tStatus2 narrow, setting;
  write(1, {0x05}, narrow);
  dac.callMethod11(2, setting);
  EXPECT_EQ(narrow.getCode(), -225211);
  EXPECT_EQ(setting.getCode(), -225211);
}

// The timing takes each request only in the state its place in the order leaves: committed, armed,
// started, stopped, disarmed, uncommitted; a refused request changes nothing. The commit's flags, its
// four-way setting, the arm's FIFO channel and the FIFO's hold are judged as values.
TEST_F(UsbAnalogOutputTest, TheTimingTakesItsRequestsOnlyInTheirOrder) {
  const auto refused = [&](const char* what, i32 code, const std::function<void(tStatus2&)>& request) {
    tStatus2 out;
    request(out);
    EXPECT_EQ(out.getCode(), code) << what;
  };
  const auto method = [&](u8 m) { return [&, m](tStatus2& s) { call(m, s); }; };
  refused("an uncommit before a commit", -50150, method(14));
  refused("an arm before a commit", -50150, [&](tStatus2& s) {
    nORVFW::tAOTiming timing(1, 0, usb_.dispatcher, s);
    timing.callMethod10(1, 99, 4, 5, 0xFF, s);
  });
  tStatus2 status;
  commitAndArm({}, 5, true, status);
  for (const u8 m : {16, 17}) refused("a request of a generation not started", -50150, method(m));
  call(11, status);
  refused("a second start", -50150, method(11));
  refused("a disarm of a started generation", -50150, method(13));
  refused("an arm of a started generation", -50150, [&](tStatus2& s) {
    nORVFW::tAOTiming timing(1, 0, usb_.dispatcher, s);
    timing.callMethod10(1, 99, 4, 5, 0xFF, s);
  });
  call(17, status);
  call(16, status);
  // The module may stop a generation that has ended, or that it stopped on its end, once more.
  call(12, status);
  call(12, status);
  refused("an uncommit of an armed timing", -50150, method(14));
  call(13, status);
  refused("a second disarm", -50150, method(13));
  refused("a stop of a disarmed timing", -50150, method(12));
  call(14, status);
  refused("a second uncommit", -50150, method(14));
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(usb_.board.refusals(), 11u);
  EXPECT_EQ(usb_.board.firstRefusal(),
            "class 0x0321 method 14 instance 0, arguments none: the timing is not committed");

  nACQRT100::tOutputTimingConfig config;
  nORVFW::tAOTiming timing(1, 0, usb_.dispatcher, status);
  for (const std::size_t at : {1u, 12u, 21u}) {
    nORVFW::tAOTiming::tSettings settings = nORVFW::tAOTiming::commitSettingsOf(config, {});
    settings[at] = 2;
    refused("a flag of 2", -225211, [&](tStatus2& s) { timing.callMethod09(0, {}, settings, s); });
  }
  nORVFW::tAOTiming::tSettings fourWay = nORVFW::tAOTiming::commitSettingsOf(config, {});
  fourWay[17] = 4;
  refused("a four-way setting of 4", -225211, [&](tStatus2& s) { timing.callMethod09(0, {}, fourWay, s); });
  timing.callMethod09(0, {}, nORVFW::tAOTiming::commitSettingsOf(config, {}), status);
  for (const u8 endpoint : {0, 2, 16})
    refused("a FIFO channel that is no OUT endpoint", -225211,
            [&](tStatus2& s) { timing.callMethod10(1, 99, 4, 5, endpoint, s); });
  timing.callMethod10(1, 99, 4, 5, 15, status);
  refused("a hold of 2", -225211, [&](tStatus2& s) { hold(2, s); });
  EXPECT_EQ(status.getCode(), 0);
}

}  // namespace
