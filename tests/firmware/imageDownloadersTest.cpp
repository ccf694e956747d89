// The image loaders on a virtual USB board: the bytes that arrive at each programmer, the polls, the
// shared time-out and the flash's CRC.
#include <numeric>

#include "platform/kosva/tClock.h"
#include "simulator/usb/tVirtualImageProgrammers.h"
#include "source/firmware/imageDownloaders.h"
#include "tests/firmware/usbBoardFixture.h"
#include "tests/firmware/usbDeviceFixture.h"

namespace {

using nACQRT100::tPyrrinBriscoDownloader;
using nACQRT100::tPyrrinChronix3Downloader;
using nACQRT100::tVanticFPGAFlashDownloader;
using nERTRC100::tStatus2;
using nTest::tUsbDeviceTree;

std::vector<u8> image(std::size_t length) {
  std::vector<u8> bytes(length);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<u8>(i * 7 + i / 256);
  return bytes;
}

class ImageDownloadTest : public ::testing::Test {
 protected:
  ImageDownloadTest() : override_(clock_), programmers_(usb_.board, tree_.controller) {}

  // Class key and method of each call, in order.
  std::vector<std::pair<u16, u8>> calls() {
    std::vector<std::pair<u16, u8>> found;
    for (const auto& request : usb_.board.calls()) found.emplace_back(request.classKey, request.method);
    return found;
  }

  // Replies come at once; a late one would move the clock to its deadline.
  nKOSVA::tManualClock clock_{1000};
  nKOSVA::tClockOverride override_;
  tUsbDeviceTree tree_;
  nTest::tUsbBoard usb_;
  nSim::tVirtualImageProgrammers programmers_;
};

TEST_F(ImageDownloadTest, TheBitstreamArrivesInPiecesOf512) {
  programmers_.setReadiness({255, 255, 0});
  programmers_.setCompletion(2, true);
  tStatus2 status;
  tPyrrinBriscoDownloader loader(tUsbDeviceTree::kDeviceId, usb_.dispatcher, status);
  const std::vector<u8> bits = image(1300);
  loader.download(bits, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(loader.isDone(), 1U);
  EXPECT_EQ(programmers_.bitstream(), bits);
  EXPECT_EQ(programmers_.pieces(), (std::vector<u32>{512, 512, 276}));
  EXPECT_EQ(programmers_.readinessPolls(), 3U);
  EXPECT_EQ(programmers_.completionPolls(), 3U);
  for (const auto& request : usb_.board.calls()) {
    EXPECT_EQ(request.vtid, 0);
    EXPECT_EQ(request.instance, 0);
  }
  EXPECT_EQ(tree_.usb.streamsOpen(), 0U);
}

TEST_F(ImageDownloadTest, TheProgrammersAnswersDecideWhatFollows) {
  struct tCase {
    std::vector<u8> readiness;
    bool completes;
    u8 finalByte;
    i32 code;
    u32 done;
    std::size_t bytes;
    u32 completionPolls;
  };
  for (const tCase& c : {tCase{{1}, true, 0, 0, 0, 0, 0}, tCase{{7}, true, 0, -50150, 0, 0, 0},
                         tCase{{0}, false, 3, 0, 0, 600, 1}}) {
    tUsbDeviceTree tree;
    nTest::tUsbBoard usb;
    nSim::tVirtualImageProgrammers programmers(usb.board, tree.controller);
    programmers.setReadiness(c.readiness);
    programmers.setCompletion(0, c.completes, c.finalByte);
    tStatus2 status;
    tPyrrinBriscoDownloader loader(tUsbDeviceTree::kDeviceId, usb.dispatcher, status);
    loader.download(image(600), status);
    EXPECT_EQ(status.getCode(), c.code);
    EXPECT_EQ(loader.isDone(), c.done);
    EXPECT_EQ(programmers.bitstream().size(), c.bytes);
    EXPECT_EQ(programmers.completionPolls(), c.completionPolls);
  }
}

TEST_F(ImageDownloadTest, BothWaitsShareOneBudgetOf10000Ms) {
  // 79 readiness polls cost 9875 ms; the completion polls then run out after 25 ms more.
  std::vector<u8> readiness(78, 255);
  readiness.push_back(0);
  programmers_.setReadiness(readiness);
  programmers_.setCompletion(1000, true);
  tStatus2 status;
  tPyrrinBriscoDownloader loader(tUsbDeviceTree::kDeviceId, usb_.dispatcher, status);
  loader.download(image(10), status);
  EXPECT_EQ(status.getCode(), -50400);
  EXPECT_STREQ(status.getFile(), "tPyrrinBriscoDownloader");
  EXPECT_EQ(programmers_.readinessPolls(), 79U);
  EXPECT_EQ(programmers_.completionPolls(), 25U);
  EXPECT_EQ(loader.isDone(), 0U);

  programmers_.setReadiness({255});
  tStatus2 never;
  loader.download(image(10), never);
  EXPECT_EQ(never.getCode(), -50400);
}

TEST_F(ImageDownloadTest, CompletionIsSeenUnderAWarningTheCallerAlreadyHeld) {
  programmers_.setReadiness({0});
  programmers_.setCompletion(1, true);
  tStatus2 status(209802);
  tPyrrinBriscoDownloader loader(tUsbDeviceTree::kDeviceId, usb_.dispatcher, status);
  loader.download(image(10), status);
  EXPECT_EQ(loader.isDone(), 1U);
  EXPECT_EQ(status.getCode(), 209802);
  EXPECT_EQ(programmers_.completionPolls(), 2U);
}

TEST_F(ImageDownloadTest, TheTimingImageFollowsItsLengthAndEndsWithTheEndRequest) {
  tStatus2 status;
  tPyrrinChronix3Downloader loader(tUsbDeviceTree::kDeviceId, usb_.dispatcher, status);
  const std::vector<u8> chip = image(700);
  loader.download(chip, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(programmers_.announcedLength(), 700U);
  EXPECT_EQ(programmers_.timingImage(), chip);
  EXPECT_EQ(programmers_.pieces(), (std::vector<u32>{512, 188}));
  EXPECT_TRUE(programmers_.timingEnded());
  EXPECT_EQ(calls(), (std::vector<std::pair<u16, u8>>{{0x0002, 8}, {0x03FF, 8}, {0x03FF, 9}}));
  // The length announcement: flag 0, instance 2, count 700.
  EXPECT_EQ(usb_.sent(0), (std::vector<u8>{0x00, 0x08, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x02, 0xBC}));
}

TEST_F(ImageDownloadTest, ATimingProgrammerThatDeclinesGetsNoImage) {
  programmers_.setTimingStartAnswer(1);
  tStatus2 status;
  tPyrrinChronix3Downloader loader(tUsbDeviceTree::kDeviceId, usb_.dispatcher, status);
  loader.download(image(100), status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(programmers_.announcedLength(), 100U);
  EXPECT_TRUE(programmers_.pieces().empty());
  EXPECT_FALSE(programmers_.timingEnded());
}

TEST_F(ImageDownloadTest, TheFlashGoesInPagesAndMatchesItsCrc) {
  tStatus2 status;
  tVanticFPGAFlashDownloader loader(usb_.dispatcher, 3, status);
  const std::vector<u8> fpga = image(600);
  loader.download(fpga, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(programmers_.flash(0, 600), fpga);
  const auto log = usb_.board.calls();
  ASSERT_EQ(log.size(), 5U);
  EXPECT_EQ(log[0].method, 8);
  EXPECT_EQ(log[0].instance, 3);
  const std::vector<u32> offsets{0, 256, 512};
  const std::vector<std::size_t> sizes{256, 256, 88};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::vector<u8>& arguments = log[1 + i].arguments;
    EXPECT_EQ(log[1 + i].method, 16);
    ASSERT_EQ(arguments.size(), 6 + sizes[i]);
    EXPECT_EQ((std::vector<u8>(arguments.begin(), arguments.begin() + 6)),
              (std::vector<u8>{0, 0, static_cast<u8>(offsets[i] >> 8), 0,
                               static_cast<u8>((2 + sizes[i]) >> 8), static_cast<u8>(2 + sizes[i])}));
  }
  EXPECT_EQ(log[4].method, 9);
  EXPECT_EQ(log[4].arguments, (std::vector<u8>{0x00, 0x00, 0x02, 0x58}));
}

TEST_F(ImageDownloadTest, AFlippedFlashBitFailsTheCheck) {
  programmers_.corruptFlash(300);
  tStatus2 status;
  tVanticFPGAFlashDownloader loader(usb_.dispatcher, 0, status);
  loader.download(image(600), status);
  EXPECT_EQ(status.getCode(), -50257);
  EXPECT_STREQ(status.getFile(), "tVanticFPGAFlashDownloader");
}

TEST_F(ImageDownloadTest, AnEmptyFlashImageStillEndsAndChecks) {
  tStatus2 status;
  tVanticFPGAFlashDownloader loader(usb_.dispatcher, 0, status);
  loader.download({}, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(calls(), (std::vector<std::pair<u16, u8>>{{0x02FF, 8}, {0x02FF, 9}}));
}

TEST(FlashCrcTest, IsTheAugmentedCcittCheck) {
  const std::string check = "123456789";
  EXPECT_EQ(
      nACQRT100::updateFlashCrc(0x1D0F, std::span(reinterpret_cast<const u8*>(check.data()), check.size())),
      0xE5CC);
  EXPECT_EQ(nACQRT100::updateFlashCrc(0x1D0F, {}), 0x1D0F);
}

TEST(ImageDownloaderTest, ConstructorsNeedTheTreeAndTheDispatcher) {
  tUsbDeviceTree tree;
  tStatus2 status;
  tPyrrinBriscoDownloader fpga(tUsbDeviceTree::kDeviceId, nullptr, status);
  EXPECT_EQ(status.getCode(), -50004);
  tStatus2 flash;
  tVanticFPGAFlashDownloader loader(nullptr, 0, flash);
  EXPECT_EQ(flash.getCode(), -50004);
  nBUSDV100::tDeviceTreeInstall none(nullptr);
  tStatus2 noTree;
  nTest::tUsbBoard usb;
  tPyrrinChronix3Downloader chip(tUsbDeviceTree::kDeviceId, usb.dispatcher, noTree);
  EXPECT_EQ(noTree.getCode(), -50352);
}

}  // namespace
