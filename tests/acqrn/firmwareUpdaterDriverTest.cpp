// The firmware-updater driver object, created by its class name, on a virtual USB controller.
#include "platform/obmod/tClass.h"
#include "platform/rslay/tControlParameterBlock.h"
#include "source/acqrn/tPyrrinFirmwareUpdaterDriver.h"
#include "source/package/staticConstruction.h"
#include "tests/firmware/usbDeviceFixture.h"

namespace {

using nERTRC100::tStatus2;
using nRSLAY100::tControlParameterBlock;
using nTest::tUsbDeviceTree;

class FirmwareUpdaterDriverTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { nACQRT100::callStaticConstructors(); }
  static void TearDownTestSuite() { nACQRT100::callStaticDestructors(); }

  void SetUp() override {
    i32 code = 0;
    const nOBMOD100::tClass found =
        nOBMOD100::tClass::forName("nACQRT100::tPyrrinFirmwareUpdaterDriver", code);
    object_ = found.newInstance(code);
    ASSERT_EQ(code, 0);
    driver_ = nOBMOD100::cast<nRSLAY100::iDriver>(object_);
    ASSERT_NE(driver_, nullptr);
  }
  void TearDown() override {
    i32 code = 0;
    nOBMOD100::deleteInstance(object_, code);
  }

  void attach(tStatus2& status) { driver_->attach(nOBMOD100::tGUID(), tUsbDeviceTree::kDeviceId, status); }

  // The u32 that is skipped, then each section as its u16 length and its bytes.
  static std::vector<u8> sections(std::initializer_list<u16> lengths, u32 extra = 0) {
    std::vector<u8> bytes{0, 0, 0, 0};
    u8 next = 1;
    for (const u16 length : lengths) {
      bytes.push_back(static_cast<u8>(length));
      bytes.push_back(static_cast<u8>(length >> 8));
      for (u16 i = 0; i < length; ++i) bytes.push_back(next++);
    }
    bytes.resize(bytes.size() + extra);
    return bytes;
  }

  std::vector<std::pair<u8, u16>> requests() {
    std::vector<std::pair<u8, u16>> found;
    for (const auto& transfer : board_.controller.controlLog())
      if (transfer.setup.requestType == 0x40)
        found.emplace_back(transfer.setup.request, transfer.setup.value);
    return found;
  }

  tUsbDeviceTree board_;
  nOBMOD100::tObject* object_ = nullptr;
  nRSLAY100::iDriver* driver_ = nullptr;
};

TEST_F(FirmwareUpdaterDriverTest, Code24LoadsTheProgramUnderTheCpuReset) {
  tStatus2 status;
  attach(status);
  const std::vector<u8> block = sections({1000});
  tControlParameterBlock in(block);
  driver_->control(24, &in, nullptr, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(requests(),
            (std::vector<std::pair<u8, u16>>{{0xA0, 0xE600}, {0xA0, 0}, {0xA0, 0x200}, {0xA0, 0xE600}}));
  EXPECT_EQ(board_.controller.memory(0xA0, 0, 1000), std::vector<u8>(block.begin() + 6, block.end()));
  EXPECT_FALSE(board_.controller.cpuHeldInReset());
}

TEST_F(FirmwareUpdaterDriverTest, Code23LoadsTheOuterSectionsFirstAndSkipsEmptyOnes) {
  tStatus2 status;
  attach(status);
  tControlParameterBlock in(sections({0, 2, 1}));
  driver_->control(23, &in, nullptr, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(requests(),
            (std::vector<std::pair<u8, u16>>{{0xA5, 0x4000}, {0xA0, 0xE600}, {0xA0, 0}, {0xA0, 0xE600}}));
  EXPECT_EQ(board_.controller.memory(0xA5, 0x4000, 2), (std::vector<u8>{1, 2}));
  EXPECT_EQ(board_.controller.memory(0xA0, 0, 1), (std::vector<u8>{3}));
}

TEST_F(FirmwareUpdaterDriverTest, BlocksTooShortAreRefused) {
  struct tCase {
    u32 code;
    std::vector<u8> in;
    u32 outSize;
    std::size_t sent;  // transfers that go out before the refusal
  };
  const std::vector<tCase> cases{
      {24, {0, 0, 0, 0, 1}, 0, 0},
      {24,
       [] {
         auto bytes = sections({3});
         bytes.pop_back();
         return bytes;
       }(),
       0, 0},
      {23, sections({1, 1}), 0, 0},
      {23,
       [] {
         auto bytes = sections({1, 5});
         bytes.pop_back();
         return bytes;
       }(),
       0, 2},
      {23, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0},
      {27, {}, 1, 0},
      {11, {}, 3, 0},
  };
  for (const tCase& c : cases) {
    tUsbDeviceTree board;
    tStatus2 status;
    attach(status);
    tControlParameterBlock in(c.in);
    tControlParameterBlock out(c.outSize);
    driver_->control(c.code, &in, &out, status);
    EXPECT_EQ(status.getCode(), -50150) << c.code;
    EXPECT_EQ(board.controller.controlLog().size(), c.sent) << c.code;
  }
}

TEST_F(FirmwareUpdaterDriverTest, PropertyAndVersionGoIntoTheOutputBlock) {
  board_.node().setNumericAttribute(2, 0xCAFE0001);
  board_.controller.setVersion(0x0A0B);
  tStatus2 status;
  attach(status);
  tControlParameterBlock property(4);
  driver_->control(11, nullptr, &property, status);
  tControlParameterBlock version(2);
  driver_->control(27, nullptr, &version, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(std::vector<u8>(property.getData(), property.getData() + 4),
            (std::vector<u8>{0x01, 0x00, 0xFE, 0xCA}));
  EXPECT_EQ(std::vector<u8>(version.getData(), version.getData() + 2), (std::vector<u8>{0x0B, 0x0A}));
}

TEST_F(FirmwareUpdaterDriverTest, OtherCodesAndMissingBlocksFail) {
  tStatus2 status;
  attach(status);
  tControlParameterBlock block(16);
  driver_->control(10, &block, &block, status);
  EXPECT_EQ(status.getCode(), -50256);
  EXPECT_STREQ(status.getFile(), "tPyrrinFirmwareUpdaterDriver");
  tStatus2 missing;
  driver_->control(27, &block, nullptr, missing);
  EXPECT_EQ(missing.getCode(), -50004);
}

TEST_F(FirmwareUpdaterDriverTest, AttachNeedsTheTreeAndTheNode) {
  tControlParameterBlock out(4);
  tStatus2 unattached;
  driver_->control(11, nullptr, &out, unattached);
  EXPECT_EQ(unattached.getCode(), -50004);
  tStatus2 status;
  driver_->attach(nOBMOD100::tGUID(), 99, status);
  EXPECT_EQ(status.getCode(), -50300);
  EXPECT_STREQ(status.getFile(), "tPyrrinFirmwareUpdaterDriver");
  nBUSDV100::tDeviceTreeInstall none(nullptr);
  tStatus2 noTree;
  attach(noTree);
  EXPECT_EQ(noTree.getCode(), -50352);
  EXPECT_STREQ(noTree.getFile(), "tPyrrinFirmwareUpdaterPrimitive");
}

}  // namespace
