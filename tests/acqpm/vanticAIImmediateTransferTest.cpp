#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/kosva/tClock.h"
#include "source/acqpm/zarvo/vantic/tVanticAIImmediateTransferPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAIDeviceFIFOPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAIScanningFrontEndPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAITimingControllerPrimitive.h"
#include "source/firmware/orvfw/tAIImmediateTap.h"
#include "tests/acqpm/usbPrimitiveBoard.h"

namespace nTest {
namespace {

using nSim::tUsbAnswer;
using nSim::tUsbReply;
using nSim::tUsbRequest;
using tImmediate = nACQPM::tVanticAIImmediateTransferPrimitive<nORVFW::tAIImmediateTap>;

constexpr u16 kTap = 0x0314;

u32 word(const std::vector<u8>& bytes, std::size_t at) {
  return (u32(bytes[at]) << 24) | (u32(bytes[at + 1]) << 16) | (u32(bytes[at + 2]) << 8) | bytes[at + 3];
}

// A USB board whose immediate tap answers each method 10 with the samples asked, sample k of the
// acquisition sent as 0x12, k most significant byte first; the board's clock is the test's.
class tImmediateBoard : public tUsbPrimitiveBoard {
 public:
  tImmediateBoard(u32 channels, u16 replyBudget) {
    tStatus2 status;
    nACQPM::tAIDeviceFIFOConfig config;
    config.words[5] = 2;
    fifo.configure(config, status);
    frontEnd.setChannelList(sampledChannels(channels), status);
    perScan = channels;
    immediate.emplace(context, frontEnd, timing, fifo, replyBudget, &guid, 0, status);
    board.onMethod(kTap, 10, [this](const tUsbRequest& request, tUsbReply& reply) {
      const u32 asked = word(request.arguments, 0) * perScan + word(request.arguments, 4);
      const u32 perReply = (u32(request.arguments[12]) << 8) | request.arguments[13];
      const u32 samples = std::min(asked, perReply);
      std::vector<u8> bytes;
      for (u32 k = 0; k < samples; ++k) {
        bytes.push_back(0x12);
        bytes.push_back(static_cast<u8>(next++));
      }
      reply.u16Value(samples).byteArray(bytes);
      if (advanceNs != 0) clock.advanceNs(advanceNs);
    });
    immediate->acquire(status);
    immediate->attach(status);
    immediate->commit(status);
    immediate->setSoftwareAction(&events, status);
    immediate->arm(status);
    EXPECT_EQ(status.getCode(), 0);
    board.clearLog();
  }

  // (whole scans, extra samples) of each method 10 sent.
  std::string asked() {
    std::string out;
    for (const tUsbRequest& request : board.calls()) {
      if (request.method != 10) continue;
      out += "(" + std::to_string(word(request.arguments, 0)) + "," +
             std::to_string(word(request.arguments, 4)) + ")";
    }
    return out;
  }

  nKOSVA::tManualClock clock;
  nKOSVA::tClockOverride override_{clock};
  nOBMOD100::tGUID guid{};
  tStatus2 setup;
  nACQPM::tVanticZarvoAIDeviceFIFOPrimitive fifo{nullptr, context, 1, setup};
  nACQPM::tVanticZarvoAIScanningFrontEndPrimitive frontEnd{nullptr, context, 52, setup};
  nACQPM::tVanticZarvoAITimingControllerPrimitive timing{nullptr, nullptr, context, 1, 65, setup};
  tReportedEvents events;
  std::optional<tImmediate> immediate;
  u32 perScan = 0;
  std::atomic<u32> next{0};
  u64 advanceNs = 0;
};

TEST(VanticAIImmediateTransfer, ReadsScansInRepliesOfTheBudgetAndSwapsEachSample) {
  tImmediateBoard usb(4, 18);  // 8 samples a reply
  EXPECT_EQ(usb.immediate->samplesPerScan(), 4u);
  EXPECT_EQ(usb.immediate->samplesPerReply(), 8u);
  std::vector<u8> buffer(40 + 2, 0xEE);
  tStatus2 status;
  u32 bytes = 0;
  EXPECT_EQ(usb.immediate->read(buffer.data(), 5, status, bytes, 1000, 3), 5u);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(usb.asked(), "(5,0)(3,0)(1,0)");
  for (std::size_t k = 0; k < 20; ++k) {
    EXPECT_EQ(buffer[2 * k], k) << k;
    EXPECT_EQ(buffer[2 * k + 1], 0x12) << k;
  }
  EXPECT_EQ(buffer[40], 0xEE);  // nothing past the samples asked
  EXPECT_EQ(usb.board.calls()[0].arguments[14], 3);

  usb.board.clearLog();
  EXPECT_EQ(usb.immediate->read(buffer.data(), 0, status, bytes, 1000, 3), 0u);
  EXPECT_TRUE(usb.board.calls().empty());

  // 12 samples a scan and 5 a reply: a scan begun is finished before whole scans are asked again.
  tImmediateBoard wide(12, 12);
  std::vector<u8> scans(48);
  EXPECT_EQ(wide.immediate->read(scans.data(), 2, status, bytes, 1000, 3), 2u);
  EXPECT_EQ(wide.asked(), "(2,0)(0,5)(0,2)(1,0)(0,5)(0,2)");
  EXPECT_EQ(scans[46], 23);
  EXPECT_EQ(status.getCode(), 0);
}

TEST(VanticAIImmediateTransfer, ATimeOutOrAFaultyReplyEndsTheReadWithTheWholeScansReceived) {
  tImmediateBoard usb(4, 18);
  std::vector<u8> buffer(40);
  u32 bytes = 0;
  usb.advanceNs = 600'000'000;  // each reply takes 600 ms of the 1 s allowed
  tStatus2 late;
  EXPECT_EQ(usb.immediate->read(buffer.data(), 5, late, bytes, 1000, 3), 4u);  // two replies of two scans
  EXPECT_EQ(late.getCode(), -200474);
  EXPECT_STREQ(late.getFile(), "tVanticInputReadStrategy");
  EXPECT_EQ(usb.asked(), "(5,0)(3,0)");
  // The second request was told what was left of the time-out.
  EXPECT_EQ(word(usb.board.calls()[1].arguments, 8), 400u);

  // The firmware's own time-out reads as the read's, and the next read works.
  usb.advanceNs = 0;
  usb.board.clearLog();
  usb.board.answerNext(kTap, 10, tUsbAnswer::error, -225202);
  tStatus2 firmware;
  EXPECT_EQ(usb.immediate->read(buffer.data(), 1, firmware, bytes, 1000, 3), 0u);
  EXPECT_EQ(firmware.getCode(), -200474);
  tStatus2 next;
  EXPECT_EQ(usb.immediate->read(buffer.data(), 1, next, bytes, 1000, 3), 1u);
  EXPECT_EQ(next.getCode(), 0);

  // A good reply that is short counts nothing it did not bring.
  usb.board.answerNext(kTap, 10, tUsbAnswer::shortReply, 0, 2);
  tStatus2 shortReply;
  EXPECT_EQ(usb.immediate->read(buffer.data(), 1, shortReply, bytes, 1000, 3), 0u);
  EXPECT_NE(shortReply.getCode(), 0);

  // More samples than 32 bits count are refused before anything is sent.
  usb.board.clearLog();
  tStatus2 huge;
  EXPECT_EQ(usb.immediate->read(buffer.data(), 0x40000000, huge, bytes, 1000, 3), 0u);
  EXPECT_EQ(huge.getCode(), -50175);
  EXPECT_TRUE(usb.board.calls().empty());
}

TEST(VanticAIImmediateTransfer, ACancelFreesABlockedRead) {
  tImmediateBoard usb(4, 18);
  usb.board.answerNext(kTap, 10, tUsbAnswer::never);
  std::vector<u8> buffer(8);
  tStatus2 status;
  u32 scans = 99;
  std::thread reader([&] {
    u32 bytes = 0;
    scans = usb.immediate->read(buffer.data(), 1, status, bytes, 0xFFFFFFFF, 3);
  });
  // Bounded: the request goes out as soon as the reader runs.
  for (int spin = 0; spin < 100000 && usb.board.calls().empty(); ++spin) std::this_thread::yield();
  ASSERT_EQ(usb.board.calls().size(), 1u);
  tStatus2 cancel;
  usb.immediate->cancel(cancel);
  reader.join();
  EXPECT_EQ(cancel.getCode(), 0);
  EXPECT_EQ(scans, 0u);
  EXPECT_LT(status.getCode(), 0);
  // A commit ends the aborted state, and the next read works.
  tStatus2 again;
  usb.immediate->disarm(again);
  usb.immediate->uncommit(again);
  usb.immediate->commit(again);
  usb.immediate->arm(again);
  u32 bytes = 0;
  EXPECT_EQ(usb.immediate->read(buffer.data(), 1, again, bytes, 1000, 3), 1u);
  EXPECT_EQ(again.getCode(), 0);
}

TEST(VanticAIImmediateTransfer, TheEndIsReportedOncePerArm) {
  tImmediateBoard usb(4, 18);
  tStatus2 status;
  usb.immediate->handleDeferred(nullptr, status);  // the timing engine ended the transfer
  usb.immediate->stop(status);
  EXPECT_EQ(usb.events.kinds, "21");
  EXPECT_EQ(usb.events.reported, -200992);
  usb.immediate->disarm(status);
  usb.immediate->arm(status);
  usb.immediate->stop(status);
  usb.immediate->handleSecondDeferred(nullptr, status);
  EXPECT_EQ(usb.events.kinds, "211");
  EXPECT_EQ(status.getCode(), 0);
  tStatus2 start;
  usb.immediate->start(start);
  EXPECT_EQ(start.getCode(), -50256);

  // Without a target nothing is posted and nothing fails.
  usb.immediate->setSoftwareAction(nullptr, status);
  usb.immediate->disarm(status);
  usb.immediate->arm(status);
  usb.immediate->stop(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(usb.events.kinds, "211");
}

TEST(VanticAIImmediateTransfer, PrepareRefusesAWidthOrBudgetWithNoSampleInAReply) {
  // A width of all ones is what an unconfigured FIFO without a description leaves.
  for (u32 width : {0u, 4u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
    tUsbPrimitiveBoard usb;
    tStatus2 setup;
    nACQPM::tVanticZarvoAIDeviceFIFOPrimitive fifo(nullptr, usb.context, 1, setup);
    nACQPM::tAIDeviceFIFOConfig config;
    config.words[5] = width;
    fifo.configure(config, setup);
    nACQPM::tVanticZarvoAIScanningFrontEndPrimitive frontEnd(nullptr, usb.context, 52, setup);
    nACQPM::tVanticZarvoAITimingControllerPrimitive timing(nullptr, nullptr, usb.context, 1, 65, setup);
    tImmediate immediate(usb.context, frontEnd, timing, fifo, 5, nullptr, 1, setup);
    EXPECT_TRUE(usb.board.calls().empty());  // simulated: no initial request
    tStatus2 status;
    immediate.acquire(status);
    immediate.attach(status);
    EXPECT_EQ(status.getCode(), -50150) << width;
    EXPECT_EQ(immediate.getState(), 2u);
  }
}

}  // namespace
}  // namespace nTest
