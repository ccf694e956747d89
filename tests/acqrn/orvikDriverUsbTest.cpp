// The driver object on virtual USB boards of both generations: the packet path it opens at attach, the
// firmware check of the first generation, the per-device object's USB build (events, resets, the
// transaction ids and packet sizes) and the endpoint managers that population offers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "platform/ctrrn/tVanticQuentCtrResource.h"
#include "platform/ertrc/tStatusDescription.h"
#include "platform/kosva/memory.h"
#include "platform/kosva/moduleServices.h"
#include "platform/kosva/tClock.h"
#include "platform/obmod/tClass.h"
#include "platform/rslay/tControlParameterBlock.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "platform/rslay/tTaskRunner.h"
#include "platform/rtgrf/tPoolOfRoutingPools.h"
#include "simulator/usb/tVirtualImageProgrammers.h"
#include "simulator/usb/tVirtualLabStation.h"
#include "simulator/usb/tVirtualPortResetPeer.h"
#include "simulator/usb/tVirtualUsbAnalogOutput.h"
#include "simulator/usb/tVirtualUsbDevice.h"
#include "source/acqrn/saldor/tFGenSupervisor.h"
#include "source/acqrn/zarvo/orvik/tDriver.h"
#include "source/package/staticConstruction.h"
#include "source/toolbox/tMutableNumberIdentifier.h"
#include "tests/acqrn/registeredClasses.h"
#include "tests/acqrn/registeredEntries.h"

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

  // What the driver asks of the board's own firmware is what these tests look at: the firmware of the
  // functions the driver builds answers every request.
  void answerFunctions() {
    hardware_->board().answerAnyOther([](const nSim::tUsbRequest&, nSim::tUsbReply&) {});
  }
  // A fresh board on the device, which is made the first time.
  void plug(const tUsbKind& kind, u32 firmwareVersion, u16 replySize = 1000) {
    usb_.reset();
    station_.reset();
    output_.reset();
    hardware_ =
        std::make_unique<nSim::tVirtualUsbDevice>(kind.board, kind.packetOut, firmwareVersion, replySize);
    answerFunctions();
    output_ = std::make_unique<nSim::tVirtualUsbAnalogOutput>(hardware_->board(), 2);
    usb_ = std::make_unique<nBUSDV100::tUSBDevice>(*hardware_);
    if (node_ == nullptr) {
      node_ = &tree_.addNode(nullptr);
      device_ = &tree_.addDevice(*node_, 5, nullptr);
    }
    node_->setNumericAttribute(2, kind.product);
    device_->setUSBDevice(usb_.get());
  }
  // A generator task on the device's "tFGen" 0, which it holds alone.
  nACQRT100::tFGenSettings generatorSettings() {
    nACQRT100::tFGenSettings settings;
    tStatus2 status;
    settings.identifier = nRSLAY100::tGeneralIdentifier(guid_, "tFGen", 0, status);
    settings.config = {0x0102, 50, 3, 4, 0x1B, 0x2C, 7};
    settings.reservationNumber = 1;
    return settings;
  }
  // A second-generation board of a lab-station row with the station's firmware on it.
  void plugStation(u32 product, u16 channels, bool digitizer) {
    plug(kSecondGeneration, 0x0260C000);
    node_->setNumericAttribute(2, product);
    station_ = std::make_unique<nSim::tVirtualLabStation>(hardware_->board(), channels, digitizer);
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
  void populate(tStatus2& status) {
    attach(status);
    driver_->control(nACQRT100::kDriverControlPopulate, nullptr, nullptr, status);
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
  // Reserves the entry and answers the reservation's code.
  i32 reservationCode(const char* name, u32 number) {
    tStatus2 status;
    nRSLAY100::tGeneralIdentifier identifier(guid_, name, number, status);
    nRSLAY100::tResourcePool* pool = nRSLAY100::tResourcePool::instance(status);
    if (pool->reserveResource(&identifier, nullptr, status) != nullptr)
      pool->releaseResource(&identifier, nullptr, status);
    return status.getCode();
  }
  u32 freeIds() {
    tStatus2 status;
    return driver_->getDevice()->vtidPool()->available(status);
  }

  std::unique_ptr<nSim::tVirtualUsbDevice> hardware_;
  std::unique_ptr<nSim::tVirtualUsbAnalogOutput> output_;
  std::unique_ptr<nSim::tVirtualLabStation> station_;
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
  // Any number of static-line tasks share the packet path.
  EXPECT_TRUE(isRegistered("MessageDispatcher", 0));
  EXPECT_TRUE(isRegistered("VTIDPool", 0));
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

// Taking a USB board offline reserves its endpoints with the rest of the device: refused while a task
// holds one, and once it is given back, the device goes offline and comes back, and may be suspended.
TEST_F(OrvikDriverUsbTest, OfflineAndOnlineOnEitherGenerationHoldTheEndpointsToo) {
  struct tCase {
    const tUsbKind* kind;
    u32 firmware;
    u32 endpoint;  // the number of the registered endpoint entry
  };
  for (const tCase& each :
       {tCase{&kSecondGeneration, 0x0260C000, 0}, tCase{&kFirstGeneration, 0x0160C000, 8}}) {
    SCOPED_TRACE(each.kind->product);
    plug(*each.kind, each.firmware);
    tStatus2 status;
    populate(status);
    ASSERT_EQ(status.getCode(), 0);
    nRSLAY100::tResourcePool* pool = nRSLAY100::tResourcePool::instance(status);
    nRSLAY100::tGeneralIdentifier endpoint(guid_, "VanticEndpointManager", each.endpoint, status);
    nACQRT100::tMutableNumberIdentifier member;
    if (each.kind == &kSecondGeneration) endpoint.setNextIdentifier(&member);
    ASSERT_NE(pool->reserveResource(&endpoint, nullptr, status), nullptr);

    tStatus2 refused;
    driver_->control(nACQRT100::kDriverControlTakeOffline, nullptr, nullptr, refused);
    EXPECT_EQ(refused.getCode(), -50103);
    EXPECT_FALSE(driver_->isOffline());
    EXPECT_TRUE(driver_->isPopulated());
    pool->releaseResource(&endpoint, nullptr, status);
    ASSERT_EQ(status.getCode(), 0);

    driver_->control(nACQRT100::kDriverControlTakeOffline, nullptr, nullptr, status);
    ASSERT_EQ(status.getCode(), 0);
    EXPECT_TRUE(driver_->isOffline());
    EXPECT_EQ(driver_->confirmPowerSuspend(nullptr, nullptr, nullptr), 0u);
    driver_->control(nACQRT100::kDriverControlBringOnline, nullptr, nullptr, status);
    ASSERT_EQ(status.getCode(), 0);
    EXPECT_FALSE(driver_->isOffline());
    EXPECT_TRUE(isRegistered("VanticEndpointManager", each.endpoint));
    EXPECT_EQ(driver_->confirmPowerSuspend(nullptr, nullptr, nullptr), 1u);

    // The whole device reserved and given back by codes 12 and 13 holds the endpoints the same way.
    driver_->control(nACQRT100::kDriverControlReserveDevice, nullptr, nullptr, status);
    ASSERT_EQ(status.getCode(), 0);
    refused.clear();
    EXPECT_EQ(pool->reserveResource(&endpoint, nullptr, refused), nullptr);
    EXPECT_EQ(refused.getCode(), -50103);
    driver_->control(nACQRT100::kDriverControlReleaseDevice, nullptr, nullptr, status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_TRUE(isRegistered("VanticEndpointManager", each.endpoint));
    destroy();
  }
}

// Each counter of a USB board is offered under the register-level resource's name, over a bulk tap
// of its own: the second generation's reaches the board's packet path, the first generation's also
// its counter's own firmware object and the device. A counter that holds a bulk endpoint keeps the
// device from suspending until it gives the endpoint back.
TEST_F(OrvikDriverUsbTest, TheCountersOfEitherGenerationAreOfferedOverTapsOfTheirOwn) {
  struct tCase {
    const tUsbKind* kind;
    u32 firmware;
    u16 instances[2];  // of the counters' firmware objects, first generation only
    u32 endpoint;
  };
  for (const tCase& each :
       {tCase{&kSecondGeneration, 0x0260C000, {0, 0}, 0}, tCase{&kFirstGeneration, 0x0160C000, {2, 4}, 8}}) {
    SCOPED_TRACE(each.kind->product);
    plug(*each.kind, each.firmware);
    tStatus2 status;
    populate(status);
    ASSERT_EQ(status.getCode(), 0);
    nRSLAY100::tResourcePool* pool = nRSLAY100::tResourcePool::instance(status);
    nCTRRN100::tVanticQuentCtrResource* counters[2] = {nullptr, nullptr};
    nRSLAY100::tGeneralIdentifier names[2] = {
        nRSLAY100::tGeneralIdentifier(guid_, "nCTRRN100::tQuentCounterResource", 0, status),
        nRSLAY100::tGeneralIdentifier(guid_, "nCTRRN100::tQuentCounterResource", 1, status)};
    for (u32 counter = 0; counter < 2; ++counter) {
      auto* leaf = nOBMOD100::cast<nACQRT100::tCountedLeafPool<nOBMOD100::tObject>>(
          pool->reserveResource(&names[counter], nullptr, status));
      ASSERT_NE(leaf, nullptr);
      counters[counter] = nOBMOD100::cast<nCTRRN100::tVanticQuentCtrResource>(leaf->getPrimitive());
      ASSERT_NE(counters[counter], nullptr);
      EXPECT_EQ(counters[counter]->counter(), counter);
      EXPECT_EQ(counters[counter]->dispatcher(), driver_->getMessageDispatcher());
      EXPECT_EQ(counters[counter]->vtidPool(), driver_->getDevice()->vtidPool());
      EXPECT_EQ(counters[counter]->eventDispatcher(), driver_->getDevice()->eventDispatcher());
      EXPECT_EQ(counters[counter]->maxRequestSize(), driver_->getDevice()->maxRequestSize());
      EXPECT_TRUE(counters[counter]->device() == guid_);
      const auto* firstGeneration = nOBMOD100::cast<nCTRRN100::tPyrrinQuentCtrResource>(counters[counter]);
      EXPECT_EQ(firstGeneration != nullptr, each.kind == &kFirstGeneration);
      if (firstGeneration != nullptr) {
        EXPECT_EQ(firstGeneration->instance(), each.instances[counter]);
        EXPECT_EQ(firstGeneration->platformDevice(), device_);
      }
    }
    EXPECT_NE(&counters[0]->tap(), &counters[1]->tap());
    // A counter is held by one task at a time.
    tStatus2 refused;
    EXPECT_EQ(pool->reserveResource(&names[0], nullptr, refused), nullptr);
    EXPECT_EQ(refused.getCode(), -50103);
    for (const nRSLAY100::tGeneralIdentifier& name : names) pool->releaseResource(&name, nullptr, status);
    EXPECT_EQ(driver_->confirmPowerSuspend(nullptr, nullptr, nullptr), 1u);

    const nRSLAY100::tGeneralIdentifier endpoint(guid_, "VanticEndpointManager", each.endpoint, status);
    counters[0]->reserveTransfer(endpoint, nullptr, status);
    ASSERT_EQ(status.getCode(), 0);
    EXPECT_TRUE(counters[0]->holdsTransfer());
    refused.clear();
    counters[0]->reserveTransfer(endpoint, nullptr, refused);
    EXPECT_EQ(refused.getCode(), -50103);
    EXPECT_EQ(driver_->confirmPowerSuspend(nullptr, nullptr, nullptr), 0u);
    counters[0]->releaseTransfer(nullptr, status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_FALSE(counters[0]->holdsTransfer());
    EXPECT_EQ(driver_->confirmPowerSuspend(nullptr, nullptr, nullptr), 1u);
    destroy();
  }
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
  answerFunctions();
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

namespace {

// A request block in the stream form: little-endian and packed.
struct tBlockBytes {
  std::vector<u8> bytes;
  tBlockBytes& u8s(std::initializer_list<u8> values) {
    bytes.insert(bytes.end(), values);
    return *this;
  }
  tBlockBytes& u16s(std::initializer_list<u16> values) {
    for (const u16 value : values) bytes.insert(bytes.end(), {u8(value), u8(value >> 8)});
    return *this;
  }
  tBlockBytes& u32s(std::initializer_list<u32> values) {
    for (const u32 value : values)
      bytes.insert(bytes.end(), {u8(value), u8(value >> 8), u8(value >> 16), u8(value >> 24)});
    return *this;
  }
};

std::vector<u8> image(std::size_t length) {
  std::vector<u8> bytes(length);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<u8>(i * 7 + 3);
  return bytes;
}

// A download block: the type, the length, two bytes of padding and the image.
tBlockBytes downloadBlock(u16 type, const std::vector<u8>& image, u32 length) {
  tBlockBytes block;
  block.u16s({type}).u32s({length}).u16s({0});
  block.bytes.insert(block.bytes.end(), image.begin(), image.end());
  return block;
}

}  // namespace

// A board that answers the restart's identity call is taken down and built again; one that does not is
// handed on: the second generation's port is reset through the peer driver, the first generation is
// left to a failure pool that holds the silence.
TEST_F(OrvikDriverUsbTest, ARestartRebuildsAnAnsweringBoardAndHandsASilentOneOn) {
  struct tCase {
    const tUsbKind* kind;
    u32 firmware;
    bool silent;
    u32 peerAnswer;
    i32 code;
    const char* firstCalls;
    bool populated;
    u32 portResets;
  };
  const tCase cases[] = {
      // The identity, the line groups' power-up states, and the board built again.
      {&kSecondGeneration, 0x0260C000, false, 0, 0,
       "0000:0 0328:10 0328:9 0328:10 0328:10 0328:9 0328:10 0305:11 0000:0 02FE:15", true, 0},
      {&kSecondGeneration, 0x0260C000, true, 0, 0, "0000:0 0328:10", false, 1},
      // The peer could not reset the port: its error, logged.
      {&kSecondGeneration, 0x0260C000, true, 0xC000009D, -50401, "0000:0 0328:10", false, 0},
      // The first generation's soft reset comes before its packet path is made again.
      {&kFirstGeneration, 0x0160C000, false, 0, 0, "0000:0 0328:10 0401:9 0000:0 0401:9", true, 0},
      {&kFirstGeneration, 0x0160C000, true, 0, -50405, "0000:0 0328:10", false, 0},
  };
  for (const tCase& c : cases) {
    plug(*c.kind, c.firmware);
    nSim::tVirtualPortResetPeer peer;
    peer.offerOn(*node_);
    peer.answer(static_cast<nKERNEL::tNtStatus>(c.peerAnswer), false);
    nKOSVA::tPlatformControl::clearLogs();
    tStatus2 status;
    populate(status);
    ASSERT_EQ(status.getCode(), 0);
    hardware_->board().clearLog();
    if (c.silent) hardware_->board().answerNext(0x0000, 0, nSim::tUsbAnswer::error, -50405);
    driver_->control(nACQRT100::kDriverControlRestart, nullptr, nullptr, status);
    EXPECT_EQ(status.getCode(), c.code) << c.firstCalls;
    if (c.silent && c.kind == &kFirstGeneration) {
      // The silence the request reports names the driver.
      EXPECT_STREQ(status.getFile(), "tDriver");
      EXPECT_EQ(status.getLine(), 2295);
    }
    EXPECT_EQ(calls().substr(0, std::string(c.firstCalls).size()), c.firstCalls);
    EXPECT_EQ(driver_->isPopulated(), c.populated);
    EXPECT_EQ(peer.portResets(), c.portResets);
    EXPECT_EQ(driver_->getOutstandingCount(), 0u);
    const auto log = nKOSVA::tPlatformControl::eventLog();
    EXPECT_EQ(log.size(), c.code == -50401 ? 1u : 0u);
    if (c.code == -50401) {
      EXPECT_EQ(std::get<nKOSVA::tEventLine>(log[0]).message,
                "USB port reset for usb failed with error -50401");
    }
    if (c.populated) {
      EXPECT_TRUE(isRegistered("AI_ADC", 0));
      // The first generation's restart reset carries no header flag.
      if (c.kind == &kFirstGeneration) {
        EXPECT_EQ(hardware_->board().calls()[2].flag, 0);
        EXPECT_EQ(hardware_->board().calls()[2].vtid, 1);
      }
    } else if (c.kind == &kFirstGeneration) {
      // The silence stands for the device at every reservation and at request 37.
      EXPECT_EQ(reservationCode("AI_ADC", 0), -50405);
      status.clear();
      driver_->control(nACQRT100::kDriverControlReportFailure, nullptr, nullptr, status);
      EXPECT_EQ(status.getCode(), -50405);
    } else {
      // The port reset makes the board a new device: nothing of the old one is left open.
      EXPECT_EQ(driver_->getMessageDispatcher(), nullptr);
      EXPECT_EQ(usb_->streamsOpen(), 0u);
    }
    destroy();
  }
}

// A restart whose identity question fails for another reason than silence ends with that error and
// leaves the board as it was, so that the next restart still rebuilds it.
TEST_F(OrvikDriverUsbTest, ARestartWhoseQuestionFailsLeavesTheBoardStanding) {
  for (const tUsbKind* kind : {&kSecondGeneration, &kFirstGeneration}) {
    plug(*kind, kind == &kFirstGeneration ? 0x0160C000 : 0x0260C000);
    tStatus2 status;
    populate(status);
    ASSERT_EQ(status.getCode(), 0);
    hardware_->board().clearLog();
    hardware_->board().answerNext(0x0000, 0, nSim::tUsbAnswer::error, -50103);
    driver_->control(nACQRT100::kDriverControlRestart, nullptr, nullptr, status);
    EXPECT_EQ(status.getCode(), -50103);
    EXPECT_EQ(calls(), "0000:0");
    EXPECT_TRUE(driver_->isPopulated());
    EXPECT_NE(driver_->getMessageDispatcher(), nullptr);
    EXPECT_TRUE(isRegistered("AI_ADC", 0));
    tStatus2 again;
    driver_->control(nACQRT100::kDriverControlRestart, nullptr, nullptr, again);
    EXPECT_EQ(again.getCode(), 0);
    EXPECT_TRUE(driver_->isPopulated());
    destroy();
  }
}

// A silent first-generation board reports its silence whatever else fails on the way: a failure pool
// that cannot be made leaves the silence in the request, not the allocator's code.
TEST_F(OrvikDriverUsbTest, ASilentRestartReportsTheSilenceEvenWhenItsPoolCannotBeMade) {
  for (u64 n = 1;; ++n) {
    plug(kFirstGeneration, 0x0160C000);
    tStatus2 status;
    populate(status);
    ASSERT_EQ(status.getCode(), 0);
    hardware_->board().answerNext(0x0000, 0, nSim::tUsbAnswer::error, -50405);
    nKOSVA::tAllocationControl::reset();
    nKOSVA::tAllocationControl::failNth(n);
    driver_->control(nACQRT100::kDriverControlRestart, nullptr, nullptr, status);
    const bool reached = nKOSVA::tAllocationControl::attempts() >= n;
    nKOSVA::tAllocationControl::reset();
    // The question itself may be what could not be made; then the board stands as it was.
    if (status.getCode() == -50352) {
      EXPECT_TRUE(driver_->isPopulated()) << n;
    } else {
      EXPECT_EQ(status.getCode(), -50405) << n;
      EXPECT_FALSE(driver_->isPopulated()) << n;
    }
    destroy();
    if (!reached) break;
  }
}

// The download request loads the first generation's FPGA and timing chip over the data endpoint and a
// later board's serial flash; a completed bitstream fails the next population of the device.
TEST_F(OrvikDriverUsbTest, ImagesGoToTheirProgrammersAndACompletedBitstreamFailsTheNextPopulation) {
  nKOSVA::tManualClock clock(1000);
  nKOSVA::tClockOverride override(clock);
  {
    plug(kFirstGeneration, 0x0160C000);
    nSim::tVirtualImageProgrammers programmers(hardware_->board(), hardware_->controller());
    programmers.setCompletion(1, true);
    tStatus2 status;
    populate(status);
    ASSERT_EQ(status.getCode(), 0);
    const std::vector<u8> bits = image(600);
    nRSLAY100::tControlParameterBlock fpga(downloadBlock(3, bits, 600).bytes);
    nRSLAY100::tControlParameterBlock done(4);
    driver_->control(nACQRT100::kDriverControlDownloadImage, &fpga, &done, status);
    ASSERT_EQ(status.getCode(), 0);
    EXPECT_EQ(programmers.bitstream(), bits);
    EXPECT_EQ(std::vector<u8>(done.getData(), done.getData() + 4), (std::vector<u8>{1, 0, 0, 0}));
    nRSLAY100::tControlParameterBlock timing(downloadBlock(4, image(100), 100).bytes);
    driver_->control(nACQRT100::kDriverControlDownloadImage, &timing, nullptr, status);
    EXPECT_EQ(programmers.announcedLength(), 100u);
    // A flash image means nothing to the first generation.
    nRSLAY100::tControlParameterBlock flash(downloadBlock(5, image(10), 10).bytes);
    driver_->control(nACQRT100::kDriverControlDownloadImage, &flash, nullptr, status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_FALSE(programmers.flashStarted());

    driver_->control(nACQRT100::kDriverControlRestart, nullptr, nullptr, status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_TRUE(driver_->hasFailed());
    EXPECT_EQ(reservationCode("AI_ADC", 0), -201190);
    driver_->control(nACQRT100::kDriverControlReportFailure, nullptr, nullptr, status);
    EXPECT_EQ(status.getCode(), -201190);

    destroy();
  }

  // The second generation takes any other type into its flash, as that instance.
  plug(kSecondGeneration, 0x0260C000);
  nSim::tVirtualImageProgrammers later(hardware_->board(), hardware_->controller());
  tStatus2 second;
  populate(second);
  hardware_->board().clearLog();
  const std::vector<u8> bytes = image(300);
  nRSLAY100::tControlParameterBlock flashImage(downloadBlock(7, bytes, 300).bytes);
  driver_->control(nACQRT100::kDriverControlDownloadImage, &flashImage, nullptr, second);
  EXPECT_EQ(second.getCode(), 0);
  EXPECT_EQ(later.flash(0, 300), bytes);
  EXPECT_EQ(hardware_->board().calls()[0].instance, 7);

  // Blocks too short, lengths beyond them, and no block.
  struct tBad {
    std::vector<u8> bytes;
    i32 code;
  };
  for (const tBad& bad :
       {tBad{std::vector<u8>(7, 0), -50150}, tBad{downloadBlock(7, image(4), 5).bytes, -50150},
        tBad{downloadBlock(3, image(4), 5).bytes, -50150}}) {
    nRSLAY100::tControlParameterBlock block(bad.bytes);
    tStatus2 refused;
    driver_->control(nACQRT100::kDriverControlDownloadImage, &block, nullptr, refused);
    EXPECT_EQ(refused.getCode(), bad.code);
  }
  tStatus2 none;
  driver_->control(nACQRT100::kDriverControlDownloadImage, nullptr, nullptr, none);
  EXPECT_EQ(none.getCode(), -50004);
}

// The raw firmware call and the raw control transfer pass through what their blocks give.
TEST_F(OrvikDriverUsbTest, RawCallsAndControlTransfersPassThrough) {
  plug(kSecondGeneration, 0x0260C000);
  tStatus2 status;
  populate(status);
  ASSERT_EQ(status.getCode(), 0);
  hardware_->board().clearLog();
  // The controller's reply size of endpoint 0x81, under id 3 and instance 1: u16 1000 and a byte.
  nRSLAY100::tControlParameterBlock call(
      tBlockBytes().u8s({3}).u16s({0x02FE, 1, 13, 1, 2}).u8s({0x81}).bytes);
  nRSLAY100::tControlParameterBlock reply(2);
  driver_->control(nACQRT100::kDriverControlRemoteCall, &call, &reply, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(calls(), "02FE:13");
  EXPECT_EQ(hardware_->board().calls()[0].vtid, 3);
  EXPECT_EQ(hardware_->board().calls()[0].instance, 1);
  EXPECT_EQ(hardware_->board().calls()[0].arguments, (std::vector<u8>{0x81}));
  EXPECT_EQ(std::vector<u8>(reply.getData(), reply.getData() + 2), (std::vector<u8>{0x03, 0xE8}));
  // No reply wanted: no output block needed.
  nRSLAY100::tControlParameterBlock reset(tBlockBytes().u8s({1}).u16s({0x02FE, 0, 15, 0, 0}).bytes);
  driver_->control(nACQRT100::kDriverControlRemoteCall, &reset, nullptr, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(calls(), "02FE:13 02FE:15");

  // Endpoint 0, request 0xB5, index 0x0102, value 0x0304: read into the output block, or sent with the
  // block's two bytes when the output block has no bytes.
  hardware_->controller().answerRequest(0xB5, {0xAB, 0xCD});
  nRSLAY100::tControlParameterBlock in(tBlockBytes().u8s({0, 0xB5}).u16s({0x0102, 0x0304, 0, 2}).bytes);
  nRSLAY100::tControlParameterBlock received(2);
  driver_->control(nACQRT100::kDriverControlUSBControlTransfer, &in, &received, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(std::vector<u8>(received.getData(), received.getData() + 2), (std::vector<u8>{0xAB, 0xCD}));
  nRSLAY100::tControlParameterBlock out(
      tBlockBytes().u8s({0, 0xB1}).u16s({0x0102, 0x0304, 2, 0}).u8s({0x11, 0x22}).bytes);
  nRSLAY100::tControlParameterBlock empty(0);
  driver_->control(nACQRT100::kDriverControlUSBControlTransfer, &out, &empty, status);
  ASSERT_EQ(status.getCode(), 0);
  const std::vector<nSim::tUsbControlTransfer> log = hardware_->controller().controlLog();
  ASSERT_GE(log.size(), 2u);
  const nSim::tUsbControlTransfer& read = log[log.size() - 2];
  const nSim::tUsbControlTransfer& sent = log.back();
  EXPECT_EQ(read.setup.requestType, 0x80);
  EXPECT_EQ(read.setup.value, 0x0304);
  EXPECT_EQ(read.setup.index, 0x0102);
  EXPECT_EQ(sent.setup.requestType, 0x40);
  EXPECT_EQ(sent.setup.request, 0xB1);
  EXPECT_EQ(sent.data, (std::vector<u8>{0x11, 0x22}));

  // What each request refuses: a short block, arguments or data beyond it, a reply without room.
  struct tBad {
    u32 code;
    std::vector<u8> in;
    u32 outSize;
    bool withOut;
    i32 expected;
  };
  const tBad bad[] = {
      {nACQRT100::kDriverControlRemoteCall, std::vector<u8>(10, 0), 0, false, -50150},
      {nACQRT100::kDriverControlRemoteCall, tBlockBytes().u8s({0}).u16s({0x02FE, 0, 15, 1, 0}).bytes, 0,
       false, -50150},
      {nACQRT100::kDriverControlRemoteCall, tBlockBytes().u8s({0}).u16s({0x02FE, 0, 15, 0, 4}).bytes, 0,
       false, -50004},
      {nACQRT100::kDriverControlRemoteCall, tBlockBytes().u8s({0}).u16s({0x02FE, 0, 15, 0, 4}).bytes, 3, true,
       -50150},
      {nACQRT100::kDriverControlUSBControlTransfer, std::vector<u8>(9, 0), 0, false, -50150},
      {nACQRT100::kDriverControlUSBControlTransfer, tBlockBytes().u8s({0, 1}).u16s({0, 0, 1, 0}).bytes, 0,
       false, -50150},
      {nACQRT100::kDriverControlUSBControlTransfer, tBlockBytes().u8s({0, 1}).u16s({0, 0, 0, 4}).bytes, 0,
       false, -50004},
      {nACQRT100::kDriverControlUSBControlTransfer, tBlockBytes().u8s({0, 1}).u16s({0, 0, 0, 4}).bytes, 2,
       true, -50150},
  };
  for (const tBad& each : bad) {
    nRSLAY100::tControlParameterBlock block(each.in);
    nRSLAY100::tControlParameterBlock room(each.outSize);
    tStatus2 refused;
    driver_->control(each.code, &block, each.withOut ? &room : nullptr, refused);
    EXPECT_EQ(refused.getCode(), each.expected) << each.code << " " << each.in.size();
  }
}

// Verification asks the board who it is; a board that does not answer gives -200020, and a failed
// device raises its failure first.
TEST_F(OrvikDriverUsbTest, VerificationAsksTheBoardWhoItIs) {
  plug(kSecondGeneration, 0x0260C000);
  tStatus2 status;
  populate(status);
  hardware_->board().clearLog();
  driver_->control(nACQRT100::kDriverControlVerifyHardware, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(calls(), "0000:0");
  hardware_->board().answerNext(0x0000, 0, nSim::tUsbAnswer::error, -50405);
  driver_->control(nACQRT100::kDriverControlVerifyHardware, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), -200020);
  destroy();

  // A failed hardware verification in population shows through requests 32, 37 and 16.
  plug(kSecondGeneration, 0x0260C000);
  hardware_->board().answerNext(0x0300, 8, nSim::tUsbAnswer::error, -50103);
  tStatus2 failed;
  populate(failed);
  EXPECT_EQ(failed.getCode(), 0);
  nRSLAY100::tControlParameterBlock flag(4);
  driver_->control(nACQRT100::kDriverControlGetFailureFlag, nullptr, &flag, failed);
  EXPECT_EQ(flag.getData()[0], 1);
  driver_->control(nACQRT100::kDriverControlReportFailure, nullptr, nullptr, failed);
  EXPECT_EQ(failed.getCode(), -50103);
  failed.clear();
  driver_->control(nACQRT100::kDriverControlVerifyHardware, nullptr, nullptr, failed);
  EXPECT_EQ(failed.getCode(), -50103);
  // So does a second populate: the failure stands until the device is stopped.
  failed.clear();
  driver_->control(nACQRT100::kDriverControlPopulate, nullptr, nullptr, failed);
  EXPECT_EQ(failed.getCode(), -50103);
}

// A lab station reports each faulty supply rail by name, under a transaction id it gives back, and is
// asked who it is only when every rail is sound.
TEST_F(OrvikDriverUsbTest, VerificationNamesALabStationsFaultyRails) {
  struct tCase {
    std::vector<u8> faults;
    i32 code;
    std::vector<std::string> rails;
    const char* calls;
  };
  const tCase cases[] = {
      {{0, 0, 0}, 0, {}, "0B00:8 0000:0"},
      {{0, 0, 1}, -201199, {"+15V"}, "0B00:8"},
      {{1, 1, 1}, -201199, {"+5V", "-15V", "+15V"}, "0B00:8"},
  };
  for (const tCase& c : cases) {
    plug(kSecondGeneration, 0x0260C000);
    node_->setNumericAttribute(2, nACQRT100::nProductId::kLabStation);
    tStatus2 status;
    populate(status);
    ASSERT_EQ(status.getCode(), 0);
    hardware_->board().onMethod(0x0B00, 8, [&](const nSim::tUsbRequest&, nSim::tUsbReply& reply) {
      for (const u8 fault : c.faults) reply.u8Value(fault);
      reply.u8Value(0);
    });
    hardware_->board().clearLog();
    const u32 ids = freeIds();
    driver_->control(nACQRT100::kDriverControlVerifyHardware, nullptr, nullptr, status);
    EXPECT_EQ(status.getCode(), c.code);
    EXPECT_EQ(calls(), c.calls);
    EXPECT_NE(hardware_->board().calls()[0].vtid, 0);
    EXPECT_EQ(freeIds(), ids);
    std::vector<std::string> named;
    if (const nERTRC100::tStatusDescription* description = status.getDescription()) {
      for (std::size_t i = 0; i < description->getItemCount(); ++i) {
        EXPECT_EQ(description->getItem(i).key, 94u);
        named.emplace_back(description->getItem(i).text.view());
      }
    }
    EXPECT_EQ(named, c.rails);
    EXPECT_EQ(driver_->getOutstandingCount(), 0u);
    destroy();
  }
}

// A controller that claims a reply too small for a reply frame and the EEPROM's read chunk is refused.
TEST_F(OrvikDriverUsbTest, AReplySizeWithoutRoomForAnEEPROMChunkIsRefused) {
  for (const auto& [replySize, code] : {std::pair<u16, i32>{21, -50150}, {22, 0}, {5, -50150}}) {
    plug(kSecondGeneration, 0x0260C000, replySize);
    tStatus2 status;
    populate(status);
    EXPECT_EQ(status.getCode(), code) << replySize;
    if (code == 0) {
      EXPECT_EQ(driver_->getDevice()->maxReplySize(), 3);
    }
    destroy();
  }
}

// Every first-generation board, the Quenna board as much as the Pyrrin board, packs its line-filter
// settings two bits a line (method 9); the later boards send them as arrays (method 8).
TEST_F(OrvikDriverUsbTest, FirstGenerationBoardsPackTheirLineFilterSettings) {
  constexpr tUsbKind kQuenna{nACQRT100::nProductId::kUsbQuenna, tVirtualUsbBoard::tKind::oneIdPolled, 1};
  for (const auto& [kind, firmware, sent, notSent] :
       {std::tuple{&kSecondGeneration, 0x0260C000u, "032B:8", "032B:9"},
        std::tuple{&kFirstGeneration, 0x0160C000u, "032B:9", "032B:8"},
        std::tuple{&kQuenna, 0x0160C000u, "032B:9", "032B:8"}}) {
    plug(*kind, firmware);
    tStatus2 status;
    populate(status);
    ASSERT_EQ(status.getCode(), 0) << kind->product;
    nACQPM::tLineFilterPrimitive* filter = driver_->getDevice()->lineFilter(0);
    ASSERT_NE(filter, nullptr) << kind->product;
    const u32 settings[1] = {3};
    filter->commit(settings, 1, settings, 1, status);
    EXPECT_EQ(status.getCode(), 0) << kind->product;
    const std::string log = calls();
    EXPECT_NE(log.find(sent), std::string::npos) << kind->product << ": " << log;
    EXPECT_EQ(log.find(notSent), std::string::npos) << kind->product << ": " << log;
    destroy();
  }
}

// The second generation's endpoints go in as one entry after everything else, the first generation's
// one by one by firmware instance; only the first generation's row has the chassis link's own pools.
constexpr const char* kUsbRegistrations =
    "AI_ADC 0, AIDeviceFIFO 0, AI_DMATransfer 0, AIImmediateTransfer 0, AIScanningFrontEnd 0, AISubsystem 0, "
    "AITimingController 0, AnalogTrigger 0, AO_DAC 0, AO_DAC 1, AOTiming 0, "
    "nCTRRN100::tQuentCounterResource 0, nCTRRN100::tQuentCounterResource 1, FREQ OUT 0, CDI_DMATransfer 0, "
    "CDI_FIFO 0, CDIImmediateTransfer 0, CDO_DMATransfer 0, CDO_FIFO 0, CDOImmediateTransfer 0, "
    "ImmedDigWriteRedirector 0, ChangeDetectionPrim 0, MessageDispatcher 0, VTIDPool 0, ImmedDigPrim 0, "
    "ImmedDigPrim 1, ImmedDigLatchingPrim 0, ImmedDigLatchingPrim 1, tZarvoLineFilterPrimitive 0, "
    "tEEPROM 0, CalibrationPWM 0, VanticEndpointManager 0";
constexpr const char* kUsbPyrrinRegistrations =
    "AI_ADC 0, AIDeviceFIFO 0, AI_DMATransfer 0, AIImmediateTransfer 0, AIScanningFrontEnd 0, AISubsystem 0, "
    "AITimingController 0, AO_DAC 0, AO_DAC 1, AOTiming 0, nCTRRN100::tQuentCounterResource 0, "
    "nCTRRN100::tQuentCounterResource 1, FREQ OUT 0, ChangeDetectionPrim 0, MessageDispatcher 0, "
    "VTIDPool 0, Plovex_HWTimingController 2, Plovex_SWTimingController 2, ImmedDigPrim 0, ImmedDigPrim 1, "
    "ImmedDigLatchingPrim 0, ImmedDigLatchingPrim 1, ImmedDigPrim 2, PlovexCommRoutingPrim 2, "
    "tZarvoLineFilterPrimitive 0, tZarvoLineFilterPrimitive 1, tEEPROM 0, CalibrationPWM 0, "
    "VanticEndpointManager 8, VanticEndpointManager 6, VanticEndpointManager 2, VanticEndpointManager 4";

// Every USB row of the board table but the loader's, on a virtual board of its generation: created by
// name, attached and populated, with the entries its functions give, in the registration order where
// they are listed; destruction leaves no entry and no stream open.
TEST_F(OrvikDriverUsbTest, EveryUsbRowPopulatesAndGoesAway) {
  struct tRow {
    u32 product = 0;
    const tUsbKind* kind = nullptr;
    u32 firmware = 0;
    std::size_t entries = 0;
    const char* registrations = nullptr;
  };
  for (const tRow& row : {
           tRow{nACQRT100::nProductId::kUsb, &kSecondGeneration, 0x0260C000, 32, kUsbRegistrations},
           tRow{nACQRT100::nProductId::kUsbIsolated, &kSecondGeneration, 0x0260C000, 22},
           tRow{nACQRT100::nProductId::kUsbPyrrin, &kFirstGeneration, 0x0160C000, 32,
                kUsbPyrrinRegistrations},
           tRow{nACQRT100::nProductId::kUsbQuenna, &kFirstGeneration, 0x0160C000, 34},
           // The lab stations add their multimeter, a supply per channel, the generator and the slot's
           // three cartridge primitives, the full station its digitizer's three objects.
           tRow{nACQRT100::nProductId::kLabStation, &kSecondGeneration, 0x0260C000, 35},
           tRow{nACQRT100::nProductId::kLabStationLite, &kSecondGeneration, 0x0260C000, 20},
       }) {
    plug(*row.kind, row.firmware);
    node_->setNumericAttribute(2, row.product);
    tStatus2 status;
    nRSLAY100::tResourcePool& resources = *nRSLAY100::tResourcePool::instance(status);
    populate(status);
    EXPECT_EQ(status.getCode(), 0) << std::hex << row.product;
    EXPECT_EQ(resources.getEntryCount(), row.entries) << std::hex << row.product;
    if (row.registrations != nullptr) {
      EXPECT_EQ(nACQTEST::registeredEntries(), row.registrations) << std::hex << row.product;
    }
    if (row.product == nACQRT100::nProductId::kLabStation) {
      ASSERT_NE(driver_->getDevice(), nullptr);
      EXPECT_EQ(driver_->getDevice()->cartridgeMisc().size(), 1u);
      EXPECT_EQ(driver_->getDevice()->cartridgeProcessors().size(), 1u);
      EXPECT_EQ(driver_->getDevice()->cartridgeSPI().size(), 1u);
    }
    destroy();
    EXPECT_EQ(resources.getEntryCount(), 0u);
    EXPECT_EQ(usb_->streamsOpen(), 0u);
  }
}

struct tStationRow {
  u32 product;
  u16 channels;
  bool digitizer;
  const char* entries;
};
constexpr tStationRow kStations[] = {
    {nACQRT100::nProductId::kLabStation, 3, true,
     "tDMM 0, tVPS 0, tVPS 1, tVPS 2, tFGen 0, nDGZRT100::tUSBTemperatureSensor 0, nDGZRT100::tUSBProbeComp "
     "0, "
     "nDGZRT4ACQRT100::tDrennicMacroPrimitive 0, ModrakCartridgeMiscellaneous 0, ModrakCartridgeProcessor 0, "
     "ModrakCartridgeSPI 0"},
    {nACQRT100::nProductId::kLabStationLite, 1, false,
     "tDMM 0, tVPS 0, tFGen 0, ModrakCartridgeMiscellaneous 0, ModrakCartridgeProcessor 0, "
     "ModrakCartridgeSPI 0"}};

// The entries of the station's own names, in the order they were registered.
std::string stationEntries() {
  return nACQTEST::registeredEntries([](std::string_view name) {
    return name.starts_with("Modrak") || name.starts_with("nDGZ") || name == "tDMM" || name == "tVPS" ||
           name == "tFGen";
  });
}

// A lab station offers its instruments and its slot's cartridge primitives under the device's GUID,
// each channel's supply at its rest level; a generator task reserves through what the station
// registered, and the stop takes every entry and reservation back.
TEST_F(OrvikDriverUsbTest, ALabStationOffersItsInstrumentsAndCartridgesAndStopsWithNothingLeft) {
  for (const tStationRow& row : kStations) {
    plugStation(row.product, row.channels, row.digitizer);
    tStatus2 status;
    nRSLAY100::tResourcePool& resources = *nRSLAY100::tResourcePool::instance(status);
    populate(status);
    ASSERT_EQ(status.getCode(), 0) << std::hex << row.product;
    EXPECT_EQ(stationEntries(), row.entries);
    for (u16 channel = 0; channel < row.channels; ++channel) {
      const nSim::tVirtualPowerSupply::tChannel supply = station_->powerSupply().channel(channel);
      EXPECT_EQ(supply.startUps, 1u) << channel;
      EXPECT_EQ(supply.levels, (std::vector<u16>{channel == 0 ? u16{879} : u16{79}})) << channel;
    }
    EXPECT_EQ(station_->functionGenerator().state().startUps, 1u);

    const u32 idle = driver_->getOutstandingCount();
    {
      nRSLAY100::tTaskRunner runner(status);
      runner.addSupervisor("nACQRT100::tFGenSupervisor", nACQTEST::written(generatorSettings(), 0), status);
      runner.start(status);
      ASSERT_EQ(status.getCode(), 0);
      EXPECT_TRUE(station_->functionGenerator().state().running);
      EXPECT_EQ(driver_->getOutstandingCount(), idle + 1);
      runner.stop(status);
      EXPECT_EQ(status.getCode(), 0);
      EXPECT_FALSE(runner.getEvents().isRegistered(nRSLAY110::kEventKindDone));
    }
    EXPECT_EQ(driver_->getOutstandingCount(), idle);
    EXPECT_EQ(freeIds(), 6u);

    destroy();
    EXPECT_EQ(resources.getEntryCount(), 0u);
    EXPECT_EQ(usb_->streamsOpen(), 0u);
  }
}

// Requests the driver's switch does not take go to the lab station: 34 answers the hardware
// verification's word, 10002 and 10003 need the digitizer, any other code and any board without a
// station give -50256.
TEST_F(OrvikDriverUsbTest, ALabStationAnswersItsOwnRequestsAndLeavesTheRestUnsupported) {
  plugStation(nACQRT100::nProductId::kLabStationLite, 1, false);
  tStatus2 status;
  populate(status);
  ASSERT_EQ(status.getCode(), 0);
  station_->setVerificationResult(0x12345678);
  hardware_->board().clearLog();
  nRSLAY100::tControlParameterBlock word(4);
  driver_->control(34, nullptr, &word, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(std::vector<u8>(word.getData(), word.getData() + 4), (std::vector<u8>{0x78, 0x56, 0x34, 0x12}));
  EXPECT_EQ(calls(), "0B00:9");
  EXPECT_EQ(station_->verifications(), 1u);

  // Without room for the word or without a block nothing is asked, and the id goes back.
  struct tRefused {
    std::size_t size;
    i32 code;
  };
  for (const tRefused& refused : {tRefused{3, -50150}, tRefused{0, -50004}}) {
    nRSLAY100::tControlParameterBlock small(refused.size);
    tStatus2 outcome;
    driver_->control(34, nullptr, refused.size == 0 ? nullptr : &small, outcome);
    EXPECT_EQ(outcome.getCode(), refused.code) << refused.size;
  }
  EXPECT_EQ(station_->verifications(), 1u);
  EXPECT_EQ(freeIds(), 6u);

  for (const auto& [code, expected] :
       {std::pair<u32, i32>{10002, -223431}, {10003, -223431}, {9999, -50256}}) {
    nRSLAY100::tControlParameterBlock in(8);
    nRSLAY100::tControlParameterBlock out(8);
    tStatus2 outcome;
    driver_->control(code, &in, &out, outcome);
    EXPECT_EQ(outcome.getCode(), expected) << code;
  }
  destroy();

  plug(kSecondGeneration, 0x0260C000);
  tStatus2 plain;
  populate(plain);
  ASSERT_EQ(plain.getCode(), 0);
  nRSLAY100::tControlParameterBlock out(4);
  driver_->control(34, nullptr, &out, plain);
  EXPECT_EQ(plain.getCode(), -50256);
}

// A supply whose reset fails ends the station's build: no later channel or generator is made, and the
// stop takes down what was built.
TEST_F(OrvikDriverUsbTest, AFailedSupplyResetEndsTheStationsBuildAndTheStopTakesItDown) {
  plugStation(nACQRT100::nProductId::kLabStation, 3, true);
  hardware_->board().answerNext(0x0B01, 13, nSim::tUsbAnswer::error, -50103);
  tStatus2 status;
  nRSLAY100::tResourcePool& resources = *nRSLAY100::tResourcePool::instance(status);
  populate(status);
  EXPECT_EQ(status.getCode(), -50103);
  EXPECT_EQ(station_->powerSupply().channel(0).startUps, 1u);
  EXPECT_EQ(station_->powerSupply().channel(1).startUps, 0u);
  EXPECT_EQ(station_->functionGenerator().state().startUps, 0u);
  EXPECT_FALSE(driver_->isPopulated());
  destroy();
  EXPECT_EQ(resources.getEntryCount(), 0u);
  EXPECT_EQ(usb_->streamsOpen(), 0u);
}

// The station's object builds nothing for a device whose row has no lab-station description.
TEST_F(OrvikDriverUsbTest, TheLabStationObjectRefusesARowWithoutAStation) {
  plug(kSecondGeneration, 0x0260C000);
  tStatus2 status;
  populate(status);
  ASSERT_EQ(status.getCode(), 0);
  nKOSVA::tSyncAtomicU32 counter{0};
  nACQRT100::tDriverDeviceContext context;
  nACQRT100::tSaldor2Driver station;
  station.initialize(*driver_->getDevice(), driver_->getMessageDispatcher(), counter, &context, status);
  EXPECT_EQ(status.getCode(), -50300);
  EXPECT_EQ(station.multimeter(), nullptr);
  EXPECT_FALSE(station.isInitialized());
  tStatus2 registration;
  station.registerResources(registration);
  EXPECT_EQ(registration.getCode(), -50300);
  // Without a station description every code counts as taken and nothing is done.
  tStatus2 control;
  EXPECT_EQ(station.control(34, nullptr, nullptr, control), 1u);
  EXPECT_EQ(control.getCode(), 0);
  station.shutdown(control);
  EXPECT_EQ(freeIds(), 6u);
}

// Every allocation of a full lab station's population fails in turn, the station's instruments, pools
// and digitizer among them: each failure is reported and the stop leaves nothing behind.
TEST_F(OrvikDriverUsbTest, EveryFailedAllocationLeavesNothingBehindOnALabStation) {
  plugStation(nACQRT100::nProductId::kLabStation, 3, true);
  failEachAllocation(true);
}
