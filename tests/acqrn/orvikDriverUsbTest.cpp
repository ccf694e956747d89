// The driver object on virtual USB boards of both generations: the packet path it opens at attach, the
// firmware check of the first generation, the per-device object's USB build (events, resets, the
// transaction ids and packet sizes) and the endpoint managers that population offers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/kosva/memory.h"
#include "platform/obmod/tClass.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "platform/rtgrf/tPoolOfRoutingPools.h"
#include "simulator/usb/tVirtualUsbAnalogOutput.h"
#include "simulator/usb/tVirtualUsbDevice.h"
#include "source/acqrn/zarvo/orvik/tDriver.h"
#include "source/package/staticConstruction.h"
#include "source/toolbox/tMutableNumberIdentifier.h"

namespace {

using nACQRT100::tDriver;
using nBUSDV100::fourCharTag;
using nERTRC100::tStatus2;
using nOBMOD100::tGUID;
using nSim::tVirtualUsbBoard;

struct tUsbKind {
  u32 product;
  tVirtualUsbBoard::tKind board;
  u32 packetOut;
};
constexpr tUsbKind kSecondGeneration{nACQRT100::nProductId::kUsb, tVirtualUsbBoard::tKind::sixIdsInterrupt,
                                     2};
std::string repeated(const char* text, u32 times) {
  std::string out;
  for (u32 i = 0; i < times; ++i) out += text;
  return out;
}

constexpr tUsbKind kFirstGeneration{nACQRT100::nProductId::kUsbPyrrin, tVirtualUsbBoard::tKind::oneIdPolled,
                                    1};

class OrvikDriverUsbTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { nACQRT100::callStaticConstructors(); }
  static void TearDownTestSuite() { nACQRT100::callStaticDestructors(); }

  // A fresh board on the device, which is made the first time.
  void plug(const tUsbKind& kind, u32 firmwareVersion) {
    usb_.reset();
    output_.reset();
    hardware_ = std::make_unique<nSim::tVirtualUsbDevice>(kind.board, kind.packetOut, firmwareVersion, 1000);
    output_ = std::make_unique<nSim::tVirtualUsbAnalogOutput>(hardware_->board(), 2);
    usb_ = std::make_unique<nBUSDV100::tUSBDevice>(*hardware_);
    if (node_ == nullptr) {
      node_ = &tree_.addNode(nullptr);
      device_ = &tree_.addDevice(*node_, 5, nullptr);
    }
    node_->setNumericAttribute(2, kind.product);
    device_->setUSBDevice(usb_.get());
  }
  void TearDown() override {
    nKOSVA::tAllocationControl::reset();
    if (driver_ != nullptr) nOBMOD100::deleteObject(driver_);
    if (usb_ != nullptr) {
      EXPECT_EQ(usb_->streamsOpen(), 0u);
    }
  }
  void create() {
    i32 code = 0;
    nOBMOD100::tObject* object = nOBMOD100::tClass::forName("nACQRT100::tDriver", code).newInstance(code);
    driver_ = nOBMOD100::cast<tDriver>(object);
    ASSERT_NE(driver_, nullptr);
  }
  void attach(tStatus2& status) {
    create();
    driver_->attach(guid_, 5, status);
  }
  void destroy() {
    nOBMOD100::deleteObject(driver_);
    driver_ = nullptr;
  }
  // Fails each allocation of attach and population in turn: each failure is reported and nothing
  // stays behind. The polled board's event thread allocates beside the test, so there only the
  // failures and the streams are checked.
  void failEachAllocation(bool countBlocks) {
    // The pool of pools keeps the room its table grew to: one populated driver lets it grow first.
    tStatus2 warmUp;
    attach(warmUp);
    driver_->control(nACQRT100::kDriverControlPopulate, nullptr, nullptr, warmUp);
    ASSERT_EQ(warmUp.getCode(), 0);
    destroy();
    for (u64 n = 1;; ++n) {
      const u64 blocks = nKOSVA::tAllocationControl::liveBlocks();
      create();
      nKOSVA::tAllocationControl::failNth(n);
      tStatus2 status;
      driver_->attach(guid_, 5, status);
      driver_->control(nACQRT100::kDriverControlPopulate, nullptr, nullptr, status);
      // A firmware check whose call could not be made fails the device, not population.
      const bool failed = driver_->hasFailed();
      const bool done = status.isNotFatal() && !failed;
      nKOSVA::tAllocationControl::reset();
      destroy();
      EXPECT_EQ(usb_->streamsOpen(), 0u) << n;
      if (countBlocks) {
        EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), blocks) << n;
      }
      if (done) break;
      if (!failed) {
        EXPECT_EQ(status.getCode(), -50352) << n;
      }
    }
  }
  // The class key and method of each request other than event polls, as "key:method".
  std::string calls() {
    std::string out;
    char each[16];
    for (const nSim::tUsbRequest& request : hardware_->board().calls()) {
      std::snprintf(each, sizeof each, "%s%04X:%u", out.empty() ? "" : " ", request.classKey, request.method);
      out += each;
    }
    return out;
  }
  // Reserves and releases the entry; an interchangeable pool hands out any free member.
  bool isRegistered(const char* name, u32 number) {
    tStatus2 status;
    nRSLAY100::tResourcePool* pool = nRSLAY100::tResourcePool::instance(status);
    nRSLAY100::tGeneralIdentifier identifier(guid_, name, number, status);
    nACQRT100::tMutableNumberIdentifier member;
    identifier.setNextIdentifier(&member);
    nRSLAY100::iResourcePool* found = pool->reserveResource(&identifier, nullptr, status);
    if (found != nullptr) pool->releaseResource(&identifier, nullptr, status);
    return found != nullptr && status.isNotFatal();
  }
  u32 freeIds() {
    tStatus2 status;
    return driver_->getDevice()->vtidPool()->available(status);
  }

  std::unique_ptr<nSim::tVirtualUsbDevice> hardware_;
  std::unique_ptr<nSim::tVirtualUsbAnalogOutput> output_;
  std::unique_ptr<nBUSDV100::tUSBDevice> usb_;
  nBUSDV100::iDeviceTree tree_;
  nBUSDV100::tDeviceTreeInstall install_{&tree_};
  nBUSDV100::tDeviceTreeNode* node_ = nullptr;
  nBUSDV100::tDevice* device_ = nullptr;
  tDriver* driver_ = nullptr;
  tGUID guid_{0x71B6C0DE, 0x2A4F, 0x4C11, {0x8D, 0x30, 0x5E, 0x61, 0x0B, 0x9A, 0x44, 0x17}};
};

TEST_F(OrvikDriverUsbTest, ASecondGenerationBoardIsResetSizedAndOffersItsEndpointsAsOnePool) {
  plug(kSecondGeneration, 0x0260C000);
  tStatus2 status;
  attach(status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_NE(driver_->getMessageDispatcher(), nullptr);
  EXPECT_EQ(usb_->streamsOpen(), 3u);
  EXPECT_EQ(calls(), "");

  driver_->control(nACQRT100::kDriverControlPopulate, nullptr, nullptr, status);
  ASSERT_EQ(status.getCode(), 0);
  // The flash EEPROM's check; the identity for the firmware check, the reset, and the reply size of
  // the first bulk endpoint; the analog-input subsystem's FIFO mode and its members' set-up; the
  // analog trigger put in its reset state; each of the two DACs programmed and set to code 0, the
  // output timing initialized and the first DAC's switch opened; change detection's edges cleared; the
  // flash EEPROM started and read in two chunks; the hardware verification under an id of the pool;
  // both line groups' built-in power-up states.
  EXPECT_EQ(
      calls(),
      "0305:11 0000:0 02FE:15 02FE:13 0316:8 0310:12 0313:8 0311:8 0314:8 0303:9 0320:8 0320:10 0320:10 "
      "0320:8 0320:10 0320:10 0321:8 0320:11 032C:8 032C:9 0305:12 0305:8 0305:8 0300:8 0328:10 0328:9 "
      "0328:10 0328:10 0328:9 0328:10");
  EXPECT_EQ(hardware_->board().calls()[0].vtid, 1);
  EXPECT_EQ(hardware_->board().calls()[2].vtid, 1);
  EXPECT_EQ(hardware_->board().calls()[3].arguments, (std::vector<u8>{0x81}));
  EXPECT_FALSE(driver_->hasFailed());
  // The serial number is published, the interrupt endpoint is open, and each of the four endpoint
  // managers has its data streams in and out.
  EXPECT_EQ(usb_->getAttribute(3), 0x01A2B3C4u);
  EXPECT_EQ(usb_->streamsOpen(), 12u);
  EXPECT_EQ(driver_->getDevice()->maxRequestSize(), 988);
  EXPECT_EQ(driver_->getDevice()->maxReplySize(), 981);
  EXPECT_EQ(freeIds(), 6u);
  EXPECT_NE(driver_->getDevice()->eventDispatcher(), nullptr);
  EXPECT_TRUE(isRegistered("VanticEndpointManager", 0));
  EXPECT_FALSE(isRegistered("VanticEndpointManager", 4));
  EXPECT_TRUE(isRegistered("AnalogTrigger", 0));
  EXPECT_TRUE(isRegistered("AO_DAC", 0));
  EXPECT_TRUE(isRegistered("AO_DAC", 1));
  EXPECT_FALSE(isRegistered("AO_DAC", 2));
  EXPECT_TRUE(isRegistered("AOTiming", 0));
  EXPECT_FALSE(isRegistered("AO_FIFO", 0));
  // The analog input offers the buffered and the on-demand transfer; the latter reads the immediate tap.
  for (const char* name : {"AI_ADC", "AIDeviceFIFO", "AI_DMATransfer", "AIImmediateTransfer",
                           "AIScanningFrontEnd", "AISubsystem", "AITimingController"})
    EXPECT_TRUE(isRegistered(name, 0)) << name;
  for (const char* name : {"AIImmediateDMATransfer", "AIInterruptTransfer", "AI_WFNSCPrimitive"})
    EXPECT_FALSE(isRegistered(name, 0)) << name;
  EXPECT_NE(driver_->getDevice()->usbAISubsystem()->immediateTransfer(), nullptr);
  for (const u32 group : {0u, 1u}) {
    EXPECT_TRUE(isRegistered("ImmedDigPrim", group));
    EXPECT_TRUE(isRegistered("ImmedDigLatchingPrim", group));
  }
  EXPECT_FALSE(isRegistered("PlovexCommRoutingPrim", 2));
  EXPECT_TRUE(isRegistered("tEEPROM", 0));
  EXPECT_TRUE(isRegistered("CalibrationPWM", 0));
  // The correlated lines: both FIFOs with their DMA and immediate transfers, and the static port that
  // writes through the output FIFO; no interrupt transfer runs over USB.
  for (const char* name : {"CDI_FIFO", "CDI_DMATransfer", "CDIImmediateTransfer", "CDO_FIFO",
                           "CDO_DMATransfer", "CDOImmediateTransfer", "ImmedDigWriteRedirector"})
    EXPECT_TRUE(isRegistered(name, 0)) << name;
  for (const char* name : {"CDIInterruptTransfer", "CDOInterruptTransfer"})
    EXPECT_FALSE(isRegistered(name, 0)) << name;
}

TEST_F(OrvikDriverUsbTest, ASecondGenerationBoardWithOldFirmwareIsToldToUpdate) {
  plug(kSecondGeneration, 0x0250C000);
  tStatus2 status;
  attach(status);
  driver_->control(nACQRT100::kDriverControlPopulate, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(calls(),
            "0305:11 0000:0 02FE:9 02FE:15 02FE:13 0316:8 0310:12 0313:8 0311:8 0314:8 0303:9 0320:8 0320:10 "
            "0320:10 0320:8 0320:10 0320:10 0321:8 0320:11 032C:8 032C:9 0305:12 0305:8 0305:8 0300:8 "
            "0328:10 0328:9 0328:10 0328:10 0328:9 0328:10");
}

// A failed check leaves the device to the failure pool, which refuses every reservation with the
// check's error; population itself reports nothing.
TEST_F(OrvikDriverUsbTest, AFailedFlashOrHardwareCheckLeavesTheDeviceToTheFailurePool) {
  struct tCase {
    u16 classKey;
    u8 method;
    u32 firmwareVersion;
    const char* calls;
    bool device;
  };
  for (const tCase& c : {
           // The EEPROM fails: no device; old firmware is told to update.
           tCase{0x0305, 11, 0x0250C000, "0305:11 0000:0 02FE:9", false},
           tCase{0x0305, 11, 0x0260C000, "0305:11 0000:0", false},
           // The hardware fails its verification: the device is built, its primitives not offered.
           tCase{0x0300, 8, 0x0260C000,
                 "0305:11 0000:0 02FE:15 02FE:13 0316:8 0310:12 0313:8 0311:8 0314:8 0303:9 0320:8 0320:10 "
                 "0320:10 0320:8 0320:10 0320:10 0321:8 0320:11 032C:8 032C:9 0305:12 0305:8 0305:8 0300:8 "
                 "0328:10 0328:9 0328:10 0328:10 0328:9 "
                 "0328:10",
                 true},
       }) {
    plug(kSecondGeneration, c.firmwareVersion);
    hardware_->board().answerNext(c.classKey, c.method, nSim::tUsbAnswer::error, -50103);
    tStatus2 status;
    attach(status);
    driver_->control(nACQRT100::kDriverControlPopulate, nullptr, nullptr, status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_TRUE(driver_->hasFailed());
    EXPECT_EQ(calls(), c.calls);
    EXPECT_EQ(driver_->getDevice() != nullptr, c.device);
    EXPECT_FALSE(isRegistered("AnalogTrigger", 0));
    tStatus2 reserving;
    nRSLAY100::tGeneralIdentifier identifier(guid_, "AI_ADC", 0, reserving);
    nRSLAY100::tResourcePool::instance(reserving)->reserveResource(&identifier, nullptr, reserving);
    EXPECT_EQ(reserving.getCode(), -50103);
    destroy();
  }
}

TEST_F(OrvikDriverUsbTest, AFirstGenerationBoardGetsOneIdAndAnEndpointPoolPerInstance) {
  plug(kFirstGeneration, 0x0160C000);
  tStatus2 status;
  attach(status);
  ASSERT_EQ(status.getCode(), 0);
  // The firmware check of the attach.
  EXPECT_EQ(calls(), "0000:0");
  driver_->control(nACQRT100::kDriverControlPopulate, nullptr, nullptr, status);
  ASSERT_EQ(status.getCode(), 0);
  // The soft reset with its flag; no reply-size request, no digital potentiometers on this row; the
  // analog-input subsystem, whose on-demand reads go over the DMA tap and need no set-up; the analog
  // output brought to its initial state; change detection's edges cleared; the flash EEPROM read in
  // 48 chunks of at most 43 bytes; the output lines not driven.
  EXPECT_EQ(calls(),
            "0000:0 0000:0 0401:9 0316:8 0310:12 0313:8 0311:8 0320:8 0320:10 0320:10 0320:8 0320:10 0320:10 "
            "0321:8 0320:11 032C:8 032C:9 0305:12" +
                repeated(" 0305:8", 48) + " 0328:10");
  EXPECT_EQ(hardware_->board().calls()[2].flag, 1);
  EXPECT_EQ(hardware_->board().calls()[2].vtid, 0);
  // No interrupt endpoint: the events are polled. The four endpoint managers have their data streams.
  EXPECT_EQ(usb_->streamsOpen(), 11u);
  EXPECT_EQ(driver_->getDevice()->maxRequestSize(), 52);
  EXPECT_EQ(driver_->getDevice()->maxReplySize(), 45);
  EXPECT_EQ(freeIds(), 1u);
  for (const u32 instance : {8u, 6u, 2u, 4u}) EXPECT_TRUE(isRegistered("VanticEndpointManager", instance));
  // The board's signal-conditioning link: routing, stand-ins and its immediate-digital lines.
  for (const char* name :
       {"PlovexCommRoutingPrim", "Plovex_HWTimingController", "Plovex_SWTimingController", "ImmedDigPrim"})
    EXPECT_TRUE(isRegistered(name, 2)) << name;
  EXPECT_FALSE(isRegistered("VanticEndpointManager", 0));
  // Its on-demand transfer reads the sample endpoint, apart from the packet replies.
  const nACQPM::tVanticZarvoAISubsystem* ai = driver_->getDevice()->usbAISubsystem();
  ASSERT_NE(ai->immediateDMATransfer(), nullptr);
  EXPECT_EQ(ai->immediateDMATransfer()->endpointAddress(), 0x82u);
  EXPECT_TRUE(isRegistered("AIImmediateTransfer", 0));
  // The Pyrrin board has no correlated lines.
  EXPECT_FALSE(isRegistered("CDI_FIFO", 0));
}

// A route found on a USB board reaches its firmware through the board's own routable: a batch on the
// second generation, a request of its own on the first.
TEST_F(OrvikDriverUsbTest, ARouteReachesTheFirmwareOfEitherGeneration) {
  struct tCase {
    const tUsbKind* kind;
    u32 firmware;
    const char* calls;
    std::vector<u8> arguments;
  };
  const tCase cases[] = {
      {&kSecondGeneration,
       0x0260C000,
       "0302:9",
       {0, 0, 0, 6, 0xE2, 0x6C, 0x06, 0xDD, 0, 0, 0, 6, 0, 0, 0, 3}},
      {&kFirstGeneration, 0x0160C000, "0302:10", {0x00, 0x30, 0x03}},
  };
  for (const tCase& each : cases) {
    plug(*each.kind, each.firmware);
    tStatus2 status;
    attach(status);
    driver_->control(nACQRT100::kDriverControlPopulate, nullptr, nullptr, status);
    ASSERT_EQ(status.getCode(), 0);
    hardware_->board().clearLog();
    nKOSVA::tVector<nRTGRF210::tProgrammedRoute> programmed;
    nRTGRF210::tPoolOfRoutingPools::instance(status)->connect(guid_, "PFI3", "ai/StartTrigger", programmed,
                                                              status);
    ASSERT_EQ(status.getCode(), 0);
    EXPECT_EQ(calls(), each.calls);
    ASSERT_FALSE(hardware_->board().calls().empty());
    EXPECT_EQ(hardware_->board().calls()[0].arguments, each.arguments);
    destroy();
  }
}

TEST_F(OrvikDriverUsbTest, AFirstGenerationBoardWithOtherFirmwareIsResetAndRefused) {
  plug(kFirstGeneration, 0x0150C000);
  tStatus2 status;
  attach(status);
  EXPECT_EQ(status.getCode(), -201190);
  EXPECT_EQ(calls(), "0000:0 0401:10");
  // The packet path stays for the driver's later requests.
  EXPECT_EQ(usb_->streamsOpen(), 3u);
}

TEST_F(OrvikDriverUsbTest, ASimulatedDeviceOpensNothingAndAsksTheBoardNothing) {
  plug(kSecondGeneration, 0);
  node_->setTagAttribute(2, fourCharTag(" sim"));
  tStatus2 status;
  attach(status);
  driver_->control(nACQRT100::kDriverControlPopulate, nullptr, nullptr, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(usb_->streamsOpen(), 0u);
  EXPECT_EQ(calls(), "");
  EXPECT_EQ(freeIds(), 6u);
  // The simulated reply carries no size: the largest one less the frame.
  EXPECT_EQ(driver_->getDevice()->maxReplySize(), 65516);
}

TEST_F(OrvikDriverUsbTest, ADeviceWithoutUsbDeviceOrAnEndpointGetsNoPacketPath) {
  plug(kSecondGeneration, 0x0260C000);
  tStatus2 status;
  nBUSDV100::tDevice* device = tree_.findDevice(5, status);
  device->setUSBDevice(nullptr);
  attach(status);
  EXPECT_EQ(status.getCode(), -50150);
  EXPECT_EQ(driver_->getMessageDispatcher(), nullptr);
  destroy();

  // The second bulk endpoint is missing: the streams opened are closed again.
  usb_.reset();
  output_.reset();
  hardware_ = std::make_unique<nSim::tVirtualUsbDevice>(kSecondGeneration.board, 7, 0x0260C000, 1000);
  usb_ = std::make_unique<nBUSDV100::tUSBDevice>(*hardware_);
  device->setUSBDevice(usb_.get());
  tStatus2 missing;
  attach(missing);
  EXPECT_EQ(missing.getCode(), -50150);
  EXPECT_EQ(driver_->getMessageDispatcher(), nullptr);
  EXPECT_EQ(usb_->streamsOpen(), 0u);
}

TEST_F(OrvikDriverUsbTest, EveryFailedAllocationLeavesNothingBehindOnTheSecondGeneration) {
  plug(kSecondGeneration, 0x0260C000);
  failEachAllocation(true);
}

TEST_F(OrvikDriverUsbTest, EveryFailedAllocationLeavesNothingBehindOnTheFirstGeneration) {
  plug(kFirstGeneration, 0x0160C000);
  failEachAllocation(false);
}

}  // namespace
