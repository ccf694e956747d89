#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "platform/kosva/tClock.h"
#include "simulator/usb/tVirtualUsbController.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAIImmediateDMATransferPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAIScanningFrontEndPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAITimingControllerPrimitive.h"
#include "tests/acqpm/usbPrimitiveBoard.h"

namespace nTest {
namespace {

using nSim::tUsbReply;
using nSim::tUsbRequest;
using tBulk = nACQPM::tBaseAI_USBBulkImmediateTransferPrimitive;
using tDMARead = nACQPM::tVanticZarvoAIImmediateDMATransferPrimitive;

constexpr u16 kTap = 0x0315, kTiming = 0x0313, kStreaming = 0x0002;
constexpr u32 kEndpoint = 0x82;

u32 word(const std::vector<u8>& bytes, std::size_t at) {
  return (u32(bytes[at]) << 24) | (u32(bytes[at + 1]) << 16) | (u32(bytes[at + 2]) << 8) | bytes[at + 3];
}

// A USB board whose sample endpoint 0x82 the host reads through its USB device. Its streaming service
// answers each request for a scan by sending that many bytes on the endpoint: sample k of the
// acquisition as 0xA0, k, most significant byte first.
class tBulkBoard : public tUsbPrimitiveBoard {
 public:
  tBulkBoard() {
    controller.connectPipe(kEndpoint, nBUSDV100::kDirectionDeviceToHost, board.dataIn());
    board.onMethod(kStreaming, 8, [this](const tUsbRequest& request, tUsbReply&) {
      if (silent) return;
      std::vector<u8> bytes;
      for (u32 i = 0; i < word(request.arguments, 0) + extraBytes; i += 2) {
        bytes.push_back(0xA0);
        bytes.push_back(static_cast<u8>(next++));
      }
      tStatus2 status;
      board.dataIn().write(bytes, status);
    });
  }
  ~tBulkBoard() { EXPECT_EQ(device.streamsOpen(), 0u); }

  nKOSVA::tManualClock clock;
  nKOSVA::tClockOverride override_{clock};
  nSim::tVirtualUsbController controller;
  nBUSDV100::tUSBDevice device{controller};
  std::atomic<u32> next{0};
  std::atomic<bool> silent{false};
  u32 extraBytes = 0;
};

// The on-demand read over the DMA tap with a front end of `channels` sampled channels and one that
// takes no sample, 2-byte samples, opened, prepared, committed and armed.
class tDMAReadBoard : public tBulkBoard {
 public:
  explicit tDMAReadBoard(u32 channels = 2, u32 width = 2) {
    tStatus2 status;
    frontEnd.setChannelList(sampledChannels(channels), status);
    read.emplace(&guid, &device, context, frontEnd, timing, kEndpoint, 2, width, 0, status);
    read->acquire(status);
    read->attach(status);
    read->commit(status);
    read->arm(status);
    EXPECT_EQ(status.getCode(), 0);
    board.clearLog();
  }

  nOBMOD100::tGUID guid{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  tStatus2 setup;
  nACQPM::tVanticZarvoAIScanningFrontEndPrimitive frontEnd{nullptr, context, 52, setup};
  nACQPM::tVanticZarvoAITimingControllerPrimitive timing{nullptr, nullptr, context, 1, 65, setup};
  std::optional<tDMARead> read;
};

TEST(VanticAIBulkImmediateTransfer, SamplesComeInHostOrderWholeSamplesOnly) {
  struct tCase {
    u32 width;
    std::vector<u8> in;
    std::vector<u8> out;
  };
  const tCase cases[] = {
      {2, {1, 2, 3, 4}, {2, 1, 4, 3}},
      {4, {1, 2, 3, 4}, {4, 3, 2, 1}},
      {1, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {2, {1, 2, 3}, {2, 1, 3}},  // the tail of no whole sample stays
      {4, {1, 2, 3, 4, 5, 6}, {4, 3, 2, 1, 5, 6}},
  };
  for (const tCase& c : cases) {
    std::vector<u8> bytes = c.in;
    tBulk::convertByteOrder(bytes.data(), static_cast<u32>(bytes.size()), c.width);
    EXPECT_EQ(bytes, c.out) << c.width << " " << c.in.size();
  }
  // A time-out in the caller's unit as the wait's milliseconds.
  EXPECT_EQ(tBulk::toWaitTime(0, 3), 1u);
  EXPECT_EQ(tBulk::toWaitTime(1500, 2), 1u);
  EXPECT_EQ(tBulk::toWaitTime(5, 4), 5000u);
  EXPECT_EQ(tBulk::toWaitTime(0xFFFFFFFF, 4), 0xFFFFFFFFu);
  EXPECT_EQ(tBulk::toWaitTime(2, 5), 120000u);
}

TEST(VanticAIBulkImmediateTransfer, ReadsEachScanByAStreamingRequestAndATimingStart) {
  tDMAReadBoard usb;
  EXPECT_EQ(usb.read->scanBytes(), 4u);  // the channel without a sample adds nothing
  std::vector<u8> buffer(12 + 2, 0xEE);
  tStatus2 status;
  u32 bytes = 0;
  EXPECT_EQ(usb.read->read(buffer.data(), 3, status, bytes, 0xFFFFFFFF, 3), 3u);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(usb.methods(kStreaming), "8 8 8");
  EXPECT_EQ(usb.methods(kTiming), "12 12 12");
  const std::vector<tUsbRequest> calls = usb.board.calls();
  EXPECT_EQ(calls[0].instance, 2);
  EXPECT_EQ(calls[0].flag, 0);
  EXPECT_EQ(word(calls[0].arguments, 0), 4u);
  for (std::size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(buffer[2 * k], k) << k;
    EXPECT_EQ(buffer[2 * k + 1], 0xA0) << k;
  }
  EXPECT_EQ(buffer[12], 0xEE);

  usb.board.clearLog();
  EXPECT_EQ(usb.read->read(buffer.data(), 0, status, bytes, 1000, 3), 0u);
  EXPECT_TRUE(usb.board.calls().empty());
}

TEST(VanticAIBulkImmediateTransfer, PrepareConnectsTheTapAndRefusesAScanLargerThanATransfer) {
  tBulkBoard usb;
  tStatus2 setup;
  nACQPM::tVanticZarvoAIScanningFrontEndPrimitive frontEnd(nullptr, usb.context, 52, setup);
  nACQPM::tVanticZarvoAITimingControllerPrimitive timing(nullptr, nullptr, usb.context, 1, 65, setup);
  nACQRT100::tAIChannelList list;
  list.channels.pushBack(nACQRT100::tAIChannelRecord{});
  frontEnd.setChannelList(list, setup);
  {
    tDMARead read(nullptr, &usb.device, usb.context, frontEnd, timing, kEndpoint, 2, 2, 0, setup);
    tStatus2 status;
    read.acquire(status);
    read.attach(status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(usb.sent(), (std::vector<u8>{1, 8, 0x03, 0x15, 0, 0, 0, 0, 0, 0, 0x02}));
    EXPECT_EQ(read.getState(), 3u);
    read.commit(status);
    read.arm(status);
    usb.board.clearLog();
  }
  // Destroying it armed stops the tap and disconnects it; the stream is closed.
  EXPECT_EQ(usb.methods(kTap), "13 9");

  // 2049 two-byte samples do not fit the 4096 bytes of a transfer.
  nACQRT100::tAITimingConfig record;
  record.samplesPerChannel = 2049;
  timing.configure(record, setup);
  tDMARead wide(nullptr, &usb.device, usb.context, frontEnd, timing, kEndpoint, 2, 2, 0, setup);
  tStatus2 status;
  wide.acquire(status);
  wide.attach(status);
  EXPECT_EQ(status.getCode(), -50150);
  EXPECT_EQ(wide.getState(), 2u);

  nACQPM::tVanticPrimitiveContext none;
  tStatus2 missing;
  tDMARead orphan(nullptr, &usb.device, none, frontEnd, timing, kEndpoint, 2, 2, 0, missing);
  EXPECT_EQ(missing.getCode(), -50150);
}

TEST(VanticAIBulkImmediateTransfer, AStalledBoardTimesOutOnceRecoversAndTheNextReadWorks) {
  tDMAReadBoard usb;
  tStatus2 status;
  std::vector<u8> buffer(12, 0xEE);
  u32 bytes = 0;
  EXPECT_EQ(usb.read->read(buffer.data(), 1, status, bytes, 1000, 3), 1u);
  usb.board.clearLog();
  usb.silent = true;
  EXPECT_EQ(usb.read->read(buffer.data() + 4, 2, status, bytes, 1000, 3), 0u);
  EXPECT_EQ(status.getCode(), -200474);
  EXPECT_STREQ(status.getFile(), "tVanticZarvoAIImmediateDMATransferPrimitive");
  ASSERT_NE(status.getDescription(), nullptr);
  // One request and the timing start went out; then the timing was disarmed, the tap stopped, the
  // FIFO emptied, the tap started again, and the timing armed again.
  EXPECT_EQ(trace(usb.board), "2.8 313.12 313.14 315.13 311.13 315.12 313.11 ");
  EXPECT_EQ(buffer[4], 0xEE);

  usb.silent = false;
  tStatus2 next;
  EXPECT_EQ(usb.read->read(buffer.data() + 4, 2, next, bytes, 1000, 3), 2u);
  EXPECT_EQ(next.getCode(), 0);
}

TEST(VanticAIBulkImmediateTransfer, AFailedOrOverlongTransferEndsTheRead) {
  tDMAReadBoard usb;
  std::vector<u8> buffer(8, 0xEE);
  u32 bytes = 0;
  // More than one scan in a transfer.
  usb.extraBytes = 2;
  tStatus2 longer;
  EXPECT_EQ(usb.read->read(buffer.data(), 2, longer, bytes, 1000, 3), 0u);
  EXPECT_EQ(longer.getCode(), -50150);
  EXPECT_EQ(usb.methods(kStreaming), "8");
  // Nothing of what came is handed out.
  EXPECT_EQ(buffer, std::vector<u8>(8, 0xEE));
  // More than the transfer's buffer holds: the transfer itself fails, and so does the read.
  usb.extraBytes = 4096;
  tStatus2 babble;
  EXPECT_EQ(usb.read->read(buffer.data(), 1, babble, bytes, 1000, 3), 0u);
  EXPECT_EQ(babble.getCode(), -50150);
  EXPECT_STREQ(babble.getFile(), "tBaseAI_USBBulkImmediateTransferPrimitive");
  EXPECT_EQ(buffer, std::vector<u8>(8, 0xEE));
}

TEST(VanticAIBulkImmediateTransfer, ACancelFreesABlockedReadAndNothingIsQueuedUntilTheNextArm) {
  tDMAReadBoard usb;
  usb.silent = true;
  std::vector<u8> buffer(4);
  tStatus2 status;
  std::atomic<u32> scans{99};
  std::thread reader([&] {
    u32 bytes = 0;
    scans = usb.read->read(buffer.data(), 1, status, bytes, 0xFFFFFFFF, 3);
  });
  // Bounded: the request goes out as soon as the reader runs.
  for (int spin = 0; spin < 100000 && usb.board.calls().size() < 2; ++spin) std::this_thread::yield();
  tStatus2 cancel;
  usb.read->cancel(cancel);
  reader.join();
  EXPECT_EQ(cancel.getCode(), 0);
  EXPECT_EQ(scans, 0u);
  EXPECT_EQ(status.getCode(), 0);

  usb.silent = false;
  usb.board.clearLog();
  u32 bytes = 0;
  EXPECT_EQ(usb.read->read(buffer.data(), 1, status, bytes, 1000, 3), 0u);
  EXPECT_TRUE(usb.board.calls().empty());
  usb.read->disarm(status);
  usb.read->arm(status);
  EXPECT_EQ(usb.read->read(buffer.data(), 1, status, bytes, 1000, 3), 1u);
  EXPECT_EQ(status.getCode(), 0);
}

TEST(VanticAIBulkImmediateTransfer, ASimulatedDeviceOpensNoStreamAndAnUnreadOneClosesAtOnce) {
  tBulkBoard usb;
  tStatus2 status;
  {
    tBulk simulated(&usb.device, kEndpoint, 2, 2, 1, status);
    EXPECT_EQ(simulated.isOpen(), 1u);
    simulated.acquire(status);
    EXPECT_EQ(simulated.getState(), 2u);
    EXPECT_EQ(simulated.isOpen(), 1u);
    EXPECT_EQ(usb.device.streamsOpen(), 0u);
    std::vector<u8> buffer(4);
    u32 bytes = 0;
    tStatus2 read;
    EXPECT_EQ(simulated.read(buffer.data(), 1, read, bytes, 10, 3), 0u);
    EXPECT_EQ(read.getCode(), -50150);
    simulated.release(status);
    EXPECT_EQ(simulated.getState(), 1u);
  }
  // Open, armed and never read: closing has no transfer to wait for.
  tBulk bulk(&usb.device, kEndpoint, 2, 2, 0, status);
  bulk.acquire(status);
  EXPECT_EQ(usb.device.streamsOpen(), 1u);
  bulk.attach(status);
  bulk.commit(status);
  bulk.arm(status);
  tStatus2 start;
  bulk.start(start);
  EXPECT_EQ(start.getCode(), -50256);
  bulk.release(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(bulk.getState(), 1u);
  EXPECT_EQ(bulk.isOpen(), 1u);
  EXPECT_EQ(usb.device.streamsOpen(), 0u);

  // Without a device, or made under an error (state 0, no event), it is not open.
  tBulk orphan(nullptr, kEndpoint, 2, 2, 0, status);
  EXPECT_EQ(orphan.isOpen(), 0u);
  tStatus2 failed;
  failed.raise(-50150);
  tBulk unmade(&usb.device, kEndpoint, 2, 2, 0, failed);
  EXPECT_EQ(unmade.getState(), 0u);
  EXPECT_EQ(unmade.isOpen(), 0u);
  EXPECT_EQ(failed.getCode(), -50150);

  // The reads' transfer parameter answers to the platform's class.
  nACQPM::tVanticTransferParameter parameter(nullptr, 4096);
  EXPECT_EQ(nOBMOD100::cast<nBUSDV100::tTransferParameter>(&parameter), &parameter);
  EXPECT_EQ(nOBMOD100::cast<nBUSDV100::tTransferParameterUSBBulk>(&parameter), nullptr);
}

}  // namespace
}  // namespace nTest
