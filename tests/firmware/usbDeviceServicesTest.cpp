// Controller program loading, control messages, string descriptors and the serial number, on the
// virtual controller behind a board's USB device object.
#include <numeric>

#include "platform/rslay/tControlParameterBlock.h"
#include "source/firmware/tPyrrinFirmwareUpdaterPrimitive.h"
#include "source/firmware/tUSBControlMessage.h"
#include "tests/firmware/usbDeviceFixture.h"

namespace {

using nACQRT100::tPyrrinFirmwareUpdaterPrimitive;
using nACQRT100::tUSBControlMessage;
using nERTRC100::tStatus2;
using nTest::tUsbDeviceTree;

std::vector<u8> pattern(std::size_t length, u8 first = 1) {
  std::vector<u8> bytes(length);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

struct tSetup {
  u8 requestType;
  u8 request;
  u16 value;
  u16 length;
  bool operator==(const tSetup&) const = default;
};

std::vector<tSetup> setups(nSim::tVirtualUsbController& controller) {
  std::vector<tSetup> found;
  for (const auto& transfer : controller.controlLog())
    found.push_back(
        {transfer.setup.requestType, transfer.setup.request, transfer.setup.value, transfer.setup.length});
  return found;
}

TEST(FirmwareUpdaterPrimitiveTest, ASectionGoesInPiecesOf512EachReadBack) {
  tUsbDeviceTree board;
  tStatus2 status;
  tPyrrinFirmwareUpdaterPrimitive primitive(tUsbDeviceTree::kDeviceId, status);
  const std::vector<u8> image = pattern(1000);
  nRSLAY100::tControlParameterBlock block(image);
  primitive.loadSection(block, 1000, 0xA4, 0x4000, false, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(setups(board.controller), (std::vector<tSetup>{{0x40, 0xA4, 0x4000, 512},
                                                           {0xC0, 0xA4, 0x4000, 512},
                                                           {0x40, 0xA4, 0x4200, 488},
                                                           {0xC0, 0xA4, 0x4200, 488}}));
  EXPECT_EQ(board.controller.memory(0xA4, 0x4000, 1000), image);
  EXPECT_TRUE(board.controller.cpuResetWrites().empty());
}

TEST(FirmwareUpdaterPrimitiveTest, TheCpuIsHeldInResetAroundTheLoad) {
  tUsbDeviceTree board;
  tStatus2 status;
  tPyrrinFirmwareUpdaterPrimitive primitive(tUsbDeviceTree::kDeviceId, status);
  const std::vector<u8> image = pattern(3, 0x90);
  nRSLAY100::tControlParameterBlock block(image);
  primitive.loadSection(block, 3, 0xA0, 0, true, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(setups(board.controller), (std::vector<tSetup>{{0x40, 0xA0, 0xE600, 1},
                                                           {0x40, 0xA0, 0x0000, 3},
                                                           {0xC0, 0xA0, 0x0000, 3},
                                                           {0x40, 0xA0, 0xE600, 1}}));
  EXPECT_EQ(board.controller.cpuResetWrites(), (std::vector<u8>{1, 0}));
  EXPECT_EQ(board.controller.memory(0xA0, 0, 3), (std::vector<u8>{0x90, 0x91, 0x92}));

  nRSLAY100::tControlParameterBlock empty(std::span<const u8>{});
  primitive.loadSection(empty, 0, 0xA0, 0, true, status);
  EXPECT_EQ(board.controller.cpuResetWrites(), (std::vector<u8>{1, 0, 1, 0}));
}

TEST(FirmwareUpdaterPrimitiveTest, AByteThatDoesNotReadBackFailsAndLeavesTheCpuInReset) {
  // A flipped bit, and a read-back of the second piece that stops after 100 of its bytes.
  for (const bool shortened : {false, true}) {
    tUsbDeviceTree board;
    tStatus2 status;
    tPyrrinFirmwareUpdaterPrimitive primitive(tUsbDeviceTree::kDeviceId, status);
    const std::vector<u8> image = pattern(1300);
    nRSLAY100::tControlParameterBlock block(image);
    primitive.loadSection(block, 512, 0xA0, 0, false, status);
    if (shortened) {
      board.controller.shortenNextRead(0xA0, 100);
    } else {
      board.controller.corruptNextRead(0xA0, 600);
    }
    primitive.loadSection(block, 788, 0xA0, 512, true, status);
    EXPECT_EQ(status.getCode(), -50150);
    EXPECT_STREQ(status.getFile(), "tPyrrinFirmwareUpdaterPrimitive");
    // The failed piece is the second; the third is never sent.
    EXPECT_EQ(board.controller.controlLog().size(), 5U);
    EXPECT_EQ(board.controller.cpuResetWrites(), (std::vector<u8>{1}));
  }
}

TEST(FirmwareUpdaterPrimitiveTest, TheVersionComesLowByteFirst) {
  tUsbDeviceTree board;
  board.controller.setVersion(0x1234);
  tStatus2 status;
  tPyrrinFirmwareUpdaterPrimitive primitive(tUsbDeviceTree::kDeviceId, status);
  EXPECT_EQ(primitive.readFirmwareVersion(status), 0x1234);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(setups(board.controller), (std::vector<tSetup>{{0xC0, 0xB0, 0, 2}}));
  tStatus2 failed(-1);
  EXPECT_EQ(primitive.readFirmwareVersion(failed), 0);
  EXPECT_EQ(board.controller.controlLog().size(), 1U);
}

TEST(FirmwareUpdaterPrimitiveTest, WithoutTreeOrDeviceNothingIsSent) {
  {
    nBUSDV100::tDeviceTreeInstall none(nullptr);
    tStatus2 status;
    tPyrrinFirmwareUpdaterPrimitive primitive(tUsbDeviceTree::kDeviceId, status);
    EXPECT_EQ(status.getCode(), -50352);
  }
  tUsbDeviceTree board;
  tStatus2 status;
  tPyrrinFirmwareUpdaterPrimitive primitive(99, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(primitive.readFirmwareVersion(status), 0);
  EXPECT_EQ(status.getCode(), -50300);
}

TEST(USBControlMessageTest, OutIsAVendorRequestAndInAStandardOne) {
  tUsbDeviceTree board;
  tStatus2 status;
  tUSBControlMessage message(tUsbDeviceTree::kDeviceId, status);
  message.sendOut(0, 0x51, 0x1234, 0x0002, 0, nullptr, status);
  const u8 out[3] = {7, 8, 9};
  message.sendOut(0, 0x52, 1, 2, 3, out, status);
  board.controller.answerRequest(0xC1, {0xAA, 0xBB});
  u8 in[3] = {1, 1, 1};
  message.sendIn(0, 0xC1, 3, 4, 3, in, status);
  EXPECT_EQ(status.getCode(), 0);
  const auto log = board.controller.controlLog();
  ASSERT_EQ(log.size(), 3U);
  EXPECT_EQ(setups(board.controller),
            (std::vector<tSetup>{{0x40, 0x51, 0x1234, 0}, {0x40, 0x52, 1, 3}, {0x80, 0xC1, 3, 3}}));
  EXPECT_EQ(log[0].setup.index, 2);
  EXPECT_TRUE(log[0].data.empty());
  EXPECT_EQ(log[1].data, (std::vector<u8>{7, 8, 9}));
  EXPECT_EQ(log[2].setup.index, 4);
  EXPECT_EQ((std::vector<u8>(in, in + 3)), (std::vector<u8>{0xAA, 0xBB, 0}));
}

TEST(USBSerialNumberTest, TheFirstEightHexDigitsArePublishedAsAttribute3) {
  struct tCase {
    std::u16string_view text;
    u32 value;
    i32 code;
    u32 published;
  };
  for (const tCase& c :
       {tCase{u"01A2B3C4", 0x01A2B3C4, 0, 0x01A2B3C4}, tCase{u"1A2B3C4D5E", 0x1A2B3C4D, 0, 0x1A2B3C4D},
        tCase{u"ab", 0xAB, 0, 0xAB}, tCase{u"12-34", 0x1234, -50150, 0}}) {
    tUsbDeviceTree board;
    board.controller.setDescriptorField(nBUSDV100::kUSBSerialNumberIndex, 3);
    board.controller.setString(3, c.text);
    tStatus2 status;
    EXPECT_EQ(nACQRT100::tUSBSerialNumberPublisher(&board.usb).publish(status), c.value);
    EXPECT_EQ(status.getCode(), c.code);
    EXPECT_EQ(board.usb.getAttribute(3), c.published);
  }
}

TEST(USBSerialNumberTest, ADeviceWithoutSerialStringPublishes0) {
  tUsbDeviceTree board;
  const u32 earlier = 5;
  tStatus2 status;
  board.usb.setAttribute(3, &earlier, status);
  EXPECT_EQ(nACQRT100::tUSBSerialNumberPublisher(&board.usb).publish(status), 0U);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(board.usb.getAttribute(3), 0U);
}

TEST(USBStringDescriptorTest, GivesTheStringsBytesAndNothingForIndex0) {
  tUsbDeviceTree board;
  board.controller.setString(2, u"Az");
  tStatus2 status;
  const nACQRT100::tUSBStringDescriptorRetriever found(&board.usb, 2, status);
  EXPECT_EQ(std::vector<u8>(found.bytes().begin(), found.bytes().end()), (std::vector<u8>{'A', 0, 'z', 0}));
  EXPECT_TRUE(nACQRT100::tUSBStringDescriptorRetriever(&board.usb, 0, status).bytes().empty());
  EXPECT_TRUE(nACQRT100::tUSBStringDescriptorRetriever(&board.usb, 9, status).bytes().empty());
  EXPECT_EQ(status.getCode(), 0);
}

}  // namespace
