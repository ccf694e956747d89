// The lab station's register bus against the register file of a virtual USB board.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/kosva/memory.h"
#include "simulator/usb/tUSBRegisterFile.h"
#include "source/firmware/kbusb/tKitbayUSBBus.h"
#include "tests/firmware/usbBoardFixture.h"

namespace {

using nERTRC100::tStatus2;
using tBytes = std::vector<u8>;

class tSimulationProbe final : public nBUSDV100::iRegisterSimulation {
 public:
  void flushWrites(tStatus2& status) override {
    if (status.isNotFatal()) ++flushes;
  }
  void writeRegister(u32 space, u32 offset, u32 value, u32 flags, tStatus2&) override {
    accesses.push_back({space, offset, value, flags});
  }
  u32 readRegister(u32 space, u32 offset, u32 flags, tStatus2&) override {
    accesses.push_back({space, offset, 0, flags});
    return 0x5A5A0000 | offset;
  }
  u32 flushes = 0;
  std::vector<std::array<u32, 4>> accesses;
};

class USBRegisterBus : public ::testing::Test {
 protected:
  USBRegisterBus() {
    file.serve(usb.board);
    const u8 ids[] = {1};
    pool->initialize(ids, nERTRC100::kStatusReservationCancelled, status);
    reserver->attach(pool, status);
    completion.setup(usb.dispatcher, status);
    EXPECT_EQ(0, status.getCode());
  }
  ~USBRegisterBus() override {
    nVNTLB100::tVTIDReserverFactory::destroy(reserver);
    nVNTLB100::tVTIDPoolFactory::destroy(pool);
  }

  void initialize(kbusb::tKitbayUSBBus& bus) { bus.initialize(&access, &completion, &node, status); }
  // The write records of every write request, in order.
  std::vector<tBytes> writeRequests() {
    std::vector<tBytes> requests;
    for (const nSim::tUsbRequest& request : usb.board.calls()) {
      if (request.classKey == 0x0A00 && request.method == 1) requests.push_back(request.arguments);
    }
    return requests;
  }

  tStatus2 status;
  nTest::tUsbBoard usb;
  nSim::tUSBRegisterFile file;
  nVNTLB100::iVTIDPool* pool = nVNTLB100::tVTIDPoolFactory::create(status);
  nVNTLB100::iVTIDReserver* reserver = nVNTLB100::tVTIDReserverFactory::create(status);
  kbusb::tUSBRegAccess access{reserver, 0, usb.dispatcher, status};
  kbusb::tUSBBusCompletion completion{status};
  nBUSDV100::tDeviceTreeNode node{1, nullptr};
};

TEST_F(USBRegisterBus, WritesGoOutInChunksOfFortyEightBytesAndEachRecordIsLittleEndian) {
  kbusb::tKitbayUSBBus bus;
  initialize(bus);
  bus.setDeferred(1);
  for (u32 i = 0; i < 9; ++i) bus.write32(4 + 4 * i, 5 + i, status);
  EXPECT_TRUE(writeRequests().empty());
  bus.flushWrites(status);
  ASSERT_EQ(0, status.getCode());
  const std::vector<tBytes> requests = writeRequests();
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ(50u, requests[0].size());
  EXPECT_EQ((tBytes{0x00, 0x32, 0x04, 0x00, 0x05, 0x00, 0x00, 0x00, 0x08, 0x00, 0x06, 0x00, 0x00, 0x00}),
            tBytes(requests[0].begin(), requests[0].begin() + 14));
  EXPECT_EQ((tBytes{0x00, 0x08, 0x24, 0x00, 0x0D, 0x00, 0x00, 0x00}), requests[1]);
  EXPECT_EQ(0u, bus.queuedBytes());
  EXPECT_EQ(13u, file.get(36));
  EXPECT_EQ(0u, reserver->isOutstanding(status));
}

TEST_F(USBRegisterBus, AnUndeferredWriteIsFlushedAtOnce) {
  kbusb::tKitbayUSBBus bus;
  initialize(bus);
  bus.write32(4, 5, status);
  bus.write32(0x1234, 0xA1B2C3D4, status);
  EXPECT_EQ(0, status.getCode());
  EXPECT_EQ((std::vector<tBytes>{{0x00, 0x08, 0x04, 0x00, 0x05, 0x00, 0x00, 0x00},
                                 {0x00, 0x08, 0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1}}),
            writeRequests());
}

TEST_F(USBRegisterBus, TheDigitizerMapWritesOneSixByteRecordPerFlush) {
  kbusb::tKitbayUSBBus bus;
  initialize(bus);
  nACQRT100::tTovanDigitizerRegisterMap map(bus, status);
  map.getRegister(nACQRT100::kTriggerLine3)->setFieldAndFlush(0, 0x01020304, &status, 0);
  file.set(0x4C, 1);
  EXPECT_EQ(1u, map.getRegister(nACQRT100::kTimingHandshakeRead)->readField(1, &status));
  EXPECT_EQ(0, status.getCode());
  EXPECT_EQ((std::vector<tBytes>{{0x00, 0x08, 0x34, 0x00, 0x04, 0x03, 0x02, 0x01}}), writeRequests());
  EXPECT_EQ(0x01020304u, file.get(0x34));
}

TEST_F(USBRegisterBus, AReadSendsItsAddressLeastSignificantByteFirst) {
  kbusb::tKitbayUSBBus bus;
  initialize(bus);
  file.set(258, 0x00000201);
  EXPECT_EQ(513u, bus.read32(258, status));
  EXPECT_EQ(0, status.getCode());
  EXPECT_EQ((tBytes{0x01, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x04, 0x02, 0x01}), usb.sent());
}

TEST_F(USBRegisterBus, AReadWhileWritesAreQueuedSendsNothing) {
  kbusb::tKitbayUSBBus bus;
  initialize(bus);
  bus.setDeferred(1);
  bus.write32(4, 5, status);
  EXPECT_EQ(0u, bus.read32(4, status));
  EXPECT_EQ(-50403, status.getCode());
  EXPECT_TRUE(usb.board.calls().empty());
}

// A failed chunk keeps only what the device did not take: the next flush repeats no write.
TEST_F(USBRegisterBus, AFailedFlushKeepsOnlyTheUnsentRecords) {
  kbusb::tKitbayUSBBus bus;
  initialize(bus);
  bus.setDeferred(1);
  for (u32 i = 0; i < 9; ++i) bus.write32(4 * i, 100 + i, status);
  file.failWriteRequest(1, -50405);
  bus.flushWrites(status);
  EXPECT_EQ(-50405, status.getCode());
  EXPECT_EQ(6u, bus.queuedBytes());
  tStatus2 read;
  EXPECT_EQ(0u, bus.read32(0, read));
  EXPECT_EQ(-50403, read.getCode());

  tStatus2 again;
  bus.flushWrites(again);
  EXPECT_EQ(0, again.getCode());
  EXPECT_EQ((std::vector<u32>{48, 6}), file.writeRequestSizes());
  EXPECT_EQ(108u, file.get(32));
  EXPECT_EQ(100u, bus.read32(0, again));
  EXPECT_EQ(0, again.getCode());
}

TEST_F(USBRegisterBus, ARefusedQueueKeepsNoHalfRecordAndIsReportedAgainAtInitialize) {
  kbusb::tKitbayUSBBus bus;
  initialize(bus);
  bus.setDeferred(1);
  nKOSVA::tAllocationControl::failNth(1);
  bus.write32(4, 5, status);
  nKOSVA::tAllocationControl::failNth(0);
  EXPECT_EQ(-50352, status.getCode());
  EXPECT_EQ(0u, bus.queuedBytes());
  tStatus2 again;
  bus.initialize(&access, &completion, &node, again);
  EXPECT_EQ(-50352, again.getCode());
}

TEST_F(USBRegisterBus, AReplyShorterThanARegisterIsMalformed) {
  kbusb::tKitbayUSBBus bus;
  initialize(bus);
  file.set(8, 0x11223344);
  usb.board.answerNext(0x0A00, 0, nSim::tUsbAnswer::shortReply, 0, 1);
  EXPECT_EQ(0u, bus.read32(8, status));
  EXPECT_EQ(-228700, status.getCode());
}

TEST_F(USBRegisterBus, ASimulatedDeviceTakesTheFlushAndIsGivenBack) {
  tSimulationProbe simulation;
  node.setTagAttribute(2, 0x2073696D);
  node.setSimulation(&simulation);
  {
    kbusb::tKitbayUSBBus bus;
    initialize(bus);
    EXPECT_EQ(1u, bus.isSimulated());
    EXPECT_EQ(&simulation, bus.simulation());
    bus.setDeferred(1);
    bus.write32(4, 5, status);
    bus.flushWrites(status);
    EXPECT_EQ(1u, simulation.flushes);
    bus.writeRegister(0, 0x34, 7, status);
    EXPECT_EQ(0x5A5A004Cu, bus.readRegister(0, 0x4C, status));
    EXPECT_EQ((std::vector<std::array<u32, 4>>{{0, 0x34, 7, 0x40000000}, {0, 0x4C, 0, 0xC0000000}}),
              simulation.accesses);
    EXPECT_EQ(1u, node.simulationsLent());
  }
  EXPECT_EQ(0u, node.simulationsLent());
  EXPECT_TRUE(usb.board.calls().empty());
}

TEST_F(USBRegisterBus, RegisterAccessNeedsADispatcherAndAReserver) {
  tStatus2 noDispatcher;
  kbusb::tUSBRegAccess orphan(reserver, 0, nullptr, noDispatcher);
  EXPECT_EQ(-50004, noDispatcher.getCode());
  tStatus2 noReserver;
  kbusb::tUSBRegAccess unreserved(nullptr, 0, usb.dispatcher, noReserver);
  const u8 records[] = {0x04, 0x00, 0x05, 0x00, 0x00, 0x00};
  unreserved.callMethod01(records, noReserver);
  EXPECT_EQ(-50004, noReserver.getCode());
  EXPECT_TRUE(usb.board.calls().empty());
}

}  // namespace
