// The virtual USB firmware's analog input as the module's request stubs reach it: the channel list
// the front end keeps, the immediate tap's reads in order and most significant byte first, and a
// stalled tap.
#include <gtest/gtest.h>

#include <vector>

#include "simulator/usb/tVirtualUsbAnalogInput.h"
#include "source/firmware/orvfw/tAIImmediateTap.h"
#include "source/firmware/orvfw/tAIScanningFrontEnd.h"
#include "tests/firmware/usbBoardFixture.h"

namespace {

using nERTRC100::tStatus2;
using tBytes = std::vector<u8>;

class UsbAnalogInputTest : public ::testing::Test {
 protected:
  // Sends the list as the front end does: begin, the words in requests of at most `chunk`, end.
  void sendList(const std::vector<u16>& words, std::size_t chunk, tStatus2& status) {
    nORVFW::tAIScanningFrontEnd frontEnd(1, 0, usb_.dispatcher, status);
    frontEnd.callMethod11(status);
    for (std::size_t at = 0; at < words.size(); at += chunk)
      frontEnd.callMethod10({words.data() + at, std::min(chunk, words.size() - at)}, status);
    frontEnd.callMethod12(status);
  }
  tBytes read(u32 scans, u32 extra, u16 perReply, tStatus2& status) {
    nORVFW::tAIImmediateTap tap(1, 0, usb_.dispatcher, status);
    u16 count = 0;
    nKOSVA::tVector<u8> samples;
    tap.callMethod10(scans, extra, 1000, perReply, 3, count, samples, status);
    if (status.isNotFatal()) {
      EXPECT_EQ(count, samples.size() / 2);
    }
    return {samples.data(), samples.data() + samples.size()};
  }
  void arm(u32 samplesPerScan, tStatus2& status) {
    nORVFW::tAIImmediateTap tap(1, 0, usb_.dispatcher, status);
    tap.callMethod09(samplesPerScan, status);
  }

  nTest::tUsbBoard usb_;
  nSim::tVirtualUsbAnalogInput input_{usb_.board, 2};
};

TEST_F(UsbAnalogInputTest, ALongListArrivesWholeAndTheTapServesItScanAfterScan) {
  std::vector<u16> words;
  std::vector<u32> channels;
  // Bits above the source code are the front end's settings, not the channel.
  for (u16 c = 0; c < 60; ++c) {
    words.push_back(static_cast<u16>(0x4200 | c));
    channels.push_back(c);
  }
  tStatus2 status;
  sendList(words, 25, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(input_.channels(), channels);

  arm(60, status);
  // Two scans asked, at most 62 samples a reply: the whole first scan and two of the second.
  const tBytes first = read(2, 0, 62, status);
  ASSERT_EQ(status.getCode(), 0);
  ASSERT_EQ(first.size(), 124u);
  EXPECT_EQ(tBytes(first.begin(), first.begin() + 6), (tBytes{0x00, 0x00, 0x04, 0x00, 0x08, 0x00}));
  EXPECT_EQ(tBytes(first.end() - 6, first.end()), (tBytes{0xEC, 0x00, 0x00, 0x01, 0x04, 0x01}));
  // The rest of the second scan continues where the reply ended.
  const tBytes rest = read(0, 58, 100, status);
  ASSERT_EQ(rest.size(), 116u);
  EXPECT_EQ(tBytes(rest.begin(), rest.begin() + 2), (tBytes{0x08, 0x01}));
  EXPECT_EQ(tBytes(rest.end() - 2, rest.end()), (tBytes{0xEC, 0x01}));
  EXPECT_EQ(input_.samplesRead(), 120u);

  // Arming again starts at scan 0.
  arm(60, status);
  EXPECT_EQ(read(0, 1, 100, status), (tBytes{0x00, 0x00}));
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(UsbAnalogInputTest, TheTapRefusesWhatWasNotProgrammedAndTimesOutWhileStalled) {
  tStatus2 unarmed;
  read(1, 0, 10, unarmed);
  EXPECT_EQ(unarmed.getCode(), -50150);

  tStatus2 status;
  sendList({3, 5}, 25, status);
  tStatus2 wrongScan;
  arm(3, wrongScan);
  EXPECT_EQ(wrongScan.getCode(), -50150);

  arm(2, status);
  input_.stall(true);
  tStatus2 stalled;
  EXPECT_TRUE(read(1, 0, 10, stalled).empty());
  EXPECT_EQ(stalled.getCode(), -225202);
  input_.stall(false);
  EXPECT_EQ(read(1, 0, 10, status), (tBytes{0x0C, 0x00, 0x14, 0x00}));
  EXPECT_EQ(status.getCode(), 0);
}

}  // namespace
