// The virtual USB firmware's correlated FIFOs over the bulk data endpoints their clock sources name:
// the output takes what arrives on its OUT endpoint, what does not fit waiting there, and the input
// answers the counts granted its IN endpoint with whole transfers of what it sampled, the rest short
// or empty once it stops, and drops what is left of its stream when its clock disconnects; the analog
// input still sees every grant. With no endpoint the FIFOs run on the clock all the same, their samples
// moved by requests. The clock a bench runs waits for
// the consumer and the producer, and the instrument's pattern shows on the lines nothing drives.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "simulator/usb/tVirtualUsbCorrelatedDigital.h"
#include "source/firmware/kerrin/SignalStreaming.h"
#include "source/firmware/orvfw/tCDI_FIFO.h"
#include "source/firmware/orvfw/tCDO_FIFO.h"
#include "tests/firmware/usbBoardFixture.h"

namespace {

using nERTRC100::tStatus2;
using tBytes = std::vector<u8>;

constexpr u32 kInEndpoint = 4, kOutEndpoint = 5;

tBytes nextTransfer(nBUSDV100::iUSBBulkStream& stream) {
  tBytes transfer(64);
  tStatus2 status;
  transfer.resize(stream.read(transfer, status));
  EXPECT_EQ(status.getCode(), 0);
  return transfer;
}

// Nothing else went out on the stream: the next transfer is one the test writes.
void expectNothingMore(nBUSDV100::iUSBBulkStream& stream) {
  const tBytes marker{0xEE};
  tStatus2 status;
  stream.write(marker, status);
  EXPECT_EQ(nextTransfer(stream), marker);
}

// Both FIFOs of a board, two samples deep, driven by requests alone.
struct tRequestedFIFOs {
  nTest::tUsbBoard usb;
  nSim::tVirtualUsbDigitalLines lines{usb.board};
  nSim::tVirtualUsbCorrelatedDigital fifos{usb.board, lines, 2, 4};
  tStatus2 status;
  nORVFW::tCDO_FIFO output{1, 0, usb.dispatcher, status};
  nORVFW::tCDI_FIFO input{1, 0, usb.dispatcher, status};
};

TEST(UsbCorrelatedDigital, TheFIFOsMoveSamplesOverTheEndpointsTheirClocksName) {
  nTest::tUsbBoard usb;
  std::vector<u32> passed;
  usb.board.onMethod(0x0002, 8, [&passed](const nSim::tUsbRequest& request, nSim::tUsbReply&) {
    passed.push_back(request.instance);
  });
  nSim::tVirtualUsbDigitalLines lines(usb.board);
  nSim::tVirtualUsbCorrelatedDigital fifos(usb.board, lines, 4, 4);
  tStatus2 status;
  nORVFW::tCDO_FIFO output(1, 0, usb.dispatcher, status);
  nORVFW::tCDI_FIFO input(1, 0, usb.dispatcher, status);
  Kerrin::SignalStreaming streaming(1, kInEndpoint, usb.dispatcher, status);
  Kerrin::SignalStreaming other(1, 7, usb.dispatcher, status);

  // Before the output's clock names it, the endpoint's samples are dropped.
  const tBytes early{9, 0, 0, 0};
  usb.board.dataOut(kOutEndpoint).write(early, status);
  output.callMethod15(u8(kOutEndpoint), status);
  output.callMethod08(status);
  // Six samples for a FIFO of four: two wait on the endpoint; another endpoint's are not the FIFO's.
  const tBytes six{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 0x06, 0x05, 0x04, 0xA3};
  usb.board.dataOut(kOutEndpoint).write(six, status);
  usb.board.dataOut(kOutEndpoint + 1).write(early, status);
  EXPECT_EQ(fifos.outputHeld(), 4u);

  // A count granted before the clock connects waits for it; two samples a transfer.
  streaming.callMethod08(8, 0, status);
  other.callMethod08(8, 0, status);
  input.callMethod13(u8(kInEndpoint), status);
  input.callMethod08(status);
  ASSERT_EQ(status.getCode(), 0);
  fifos.tick(3);
  EXPECT_EQ(nextTransfer(usb.board.dataIn(kInEndpoint)), (tBytes{1, 0, 0, 0, 2, 0, 0, 0}));
  EXPECT_EQ(fifos.inputHeld(), 1u);
  EXPECT_EQ(fifos.outputHeld(), 3u);
  streaming.callMethod08(8, 0, status);
  fifos.tick(3);
  EXPECT_EQ(nextTransfer(usb.board.dataIn(kInEndpoint)), (tBytes{3, 0, 0, 0, 4, 0, 0, 0}));
  EXPECT_EQ(fifos.driven(), (std::vector<u32>{1, 2, 3, 4, 5, 0xA3040506}));

  // Three samples asked and two held: the stop answers the count short; later counts are answered
  // empty at once.
  streaming.callMethod08(12, 0, status);
  input.callMethod09(status);
  EXPECT_EQ(nextTransfer(usb.board.dataIn(kInEndpoint)), (tBytes{5, 0, 0, 0, 0x06, 0x05, 0x04, 0xA3}));
  streaming.callMethod08(8, 0, status);
  EXPECT_EQ(nextTransfer(usb.board.dataIn(kInEndpoint)), tBytes{});
  expectNothingMore(usb.board.dataIn(kInEndpoint));
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(passed, (std::vector<u32>{kInEndpoint, 7, kInEndpoint, kInEndpoint, kInEndpoint}));
}

// Started with no clock source connected, each FIFO still moves a sample at each tick of the board's
// clock, and the host moves them by requests: a read hands out whole samples, least significant byte
// first. A disconnect of its source leaves it without a clock until its next start. The paced clock then
// waits only while the input is full or the output empty: with no endpoint to wait on, the output's last
// sample goes out too.
TEST(UsbCorrelatedDigital, FIFOsWithNoEndpointRunOnTheClockAndMoveTheirSamplesByRequests) {
  tRequestedFIFOs board;
  auto& [usb, lines, fifos, status, output, input] = board;
  output.callMethod08(status);
  output.callMethod13(0x1234, status);
  output.callMethod13(0x5678, status);
  EXPECT_EQ(fifos.tickPaced(5), 2u) << "the output is empty";
  EXPECT_EQ(fifos.driven(), (std::vector<u32>{0x1234, 0x5678}));
  // Its clock source disconnected, the output stands until it is started again.
  output.callMethod13(0x9ABC, status);
  output.callMethod15(u8(kOutEndpoint), status);
  output.callMethod16(status);
  fifos.tick(3);
  EXPECT_EQ(fifos.outputHeld(), 1u);
  output.callMethod08(status);
  fifos.tick(1);
  EXPECT_EQ(fifos.driven(), (std::vector<u32>{0x1234, 0x5678, 0x9ABC}));
  output.callMethod09(status);

  input.callMethod08(status);
  lines.setExternal(0, 0xA1B2C3D4);
  EXPECT_EQ(fifos.tickPaced(5), 2u) << "the input is full";
  nKOSVA::tVector<u8> bytes;
  input.callMethod12(4, 4, bytes, status);
  EXPECT_EQ(tBytes(bytes.begin(), bytes.end()), (tBytes{0xD4, 0xC3, 0xB2, 0xA1}));
  EXPECT_EQ(fifos.inputHeld(), 1u);
  // What a task would leave behind: a running FIFO, then what it holds, then its clock source.
  EXPECT_EQ(fifos.leftOver(), "the correlated input FIFO still runs");
  input.callMethod09(status);
  EXPECT_EQ(fifos.leftOver(), "the correlated input FIFO still holds 1 sample");
  input.callMethod10(status);
  output.callMethod15(u8(kOutEndpoint), status);
  EXPECT_EQ(fifos.leftOver(), "the correlated output FIFO's clock source is still connected");
  output.callMethod16(status);
  EXPECT_EQ(fifos.leftOver(), "");
  // An output stopped before its end still holds what it had to drive: the next start clears it.
  output.callMethod13(0x1234, status);
  EXPECT_EQ(fifos.outputHeld(), 1u);
  EXPECT_EQ(fifos.leftOver(), "");
  EXPECT_EQ(status.getCode(), 0);
}

// The output's mode flag and flag A and the input's notification mode are 0 or 1; the output's flag B
// and the input's second flag are kept as they come. A refused word leaves the words as they were.
TEST(UsbCorrelatedDigital, TheFIFOsKeepTheirModeWordsAndRefuseAFlagOtherThan0Or1) {
  tRequestedFIFOs board;
  auto& [usb, lines, fifos, status, output, input] = board;
  output.callMethod12(1, 0, 7, status);
  input.callMethod11(1, status);
  input.callMethod15(5, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(fifos.configuration(), (std::vector<u32>{1, 5, 1, 0, 7}));
  const std::vector<u32> kept = fifos.configuration();
  tStatus2 mode;
  output.callMethod12(2, 0, 1, mode);
  EXPECT_EQ(mode.getCode(), nSim::kUsbArgumentRejected);
  EXPECT_EQ(
      usb.board.firstRefusal(),
      "class 0x0329 method 12 instance 0, arguments 00 00 00 02 00 00 00 00 00 00 00 01: a mode flag of 2");
  tStatus2 flagA;
  output.callMethod12(0, 3, 1, flagA);
  EXPECT_EQ(flagA.getCode(), nSim::kUsbArgumentRejected);
  tStatus2 notification;
  input.callMethod11(2, notification);
  EXPECT_EQ(notification.getCode(), nSim::kUsbArgumentRejected);
  EXPECT_EQ(
      usb.board.refusal(1),
      "class 0x0329 method 12 instance 0, arguments 00 00 00 00 00 00 00 03 00 00 00 01: a flag A of 3");
  EXPECT_EQ(usb.board.refusal(2),
            "class 0x032A method 11 instance 0, arguments 00 00 00 02: a notification mode of 2");
  EXPECT_EQ(fifos.configuration(), kept);
}

// Disconnecting the input's clock ends its stream on the endpoint: what it sent that the host never
// read, and the counts still granted, are not the next stream's.
TEST(UsbCorrelatedDigital, DisconnectingTheInputsClockDropsWhatItsStreamLeftOnTheEndpoint) {
  nTest::tUsbBoard usb;
  nSim::tVirtualUsbDigitalLines lines(usb.board);
  nSim::tVirtualUsbCorrelatedDigital fifos(usb.board, lines, 4, 4);
  tStatus2 status;
  nORVFW::tCDI_FIFO input(1, 0, usb.dispatcher, status);
  Kerrin::SignalStreaming streaming(1, kInEndpoint, usb.dispatcher, status);
  input.callMethod13(u8(kInEndpoint), status);
  input.callMethod08(status);
  lines.setExternal(0, 0x11);
  fifos.tick(1);
  // One transfer sent and never read, one count still granted.
  streaming.callMethod08(4, 0, status);
  streaming.callMethod08(4, 0, status);
  input.callMethod14(status);
  input.callMethod10(status);
  input.callMethod13(u8(kInEndpoint), status);
  streaming.callMethod08(4, 0, status);
  lines.setExternal(0, 0x22);
  fifos.tick(1);
  EXPECT_EQ(nextTransfer(usb.board.dataIn(kInEndpoint)), (tBytes{0x22, 0, 0, 0}));
  expectNothingMore(usb.board.dataIn(kInEndpoint));
  EXPECT_EQ(status.getCode(), 0);
}

// Clearing the output FIFO drops what waits on its endpoint as well.
TEST(UsbCorrelatedDigital, ClearingTheOutputDropsWhatWaitsOnItsEndpoint) {
  nTest::tUsbBoard usb;
  nSim::tVirtualUsbDigitalLines lines(usb.board);
  nSim::tVirtualUsbCorrelatedDigital fifos(usb.board, lines, 1, 1);
  tStatus2 status;
  nORVFW::tCDO_FIFO output(1, 0, usb.dispatcher, status);
  output.callMethod15(u8(kOutEndpoint), status);
  output.callMethod08(status);
  const tBytes three{1, 2, 3};
  usb.board.dataOut(kOutEndpoint).write(three, status);
  output.callMethod10(status);
  fifos.tick(2);
  EXPECT_TRUE(fifos.driven().empty());
  usb.board.dataOut(kOutEndpoint).write(three, status);
  fifos.tick(4);
  EXPECT_EQ(fifos.driven(), (std::vector<u32>{1, 2, 3}));
  EXPECT_EQ(status.getCode(), 0);
}

// The paced clock stands still while the input is full, and while the output is empty or holds its
// last sample with its run-empty event off; the output gives the lines back when it stops.
TEST(UsbCorrelatedDigital, APacedClockWaitsForTheConsumerAndTheProducer) {
  nTest::tUsbBoard usb;
  nSim::tVirtualUsbDigitalLines lines(usb.board);
  nSim::tVirtualUsbCorrelatedDigital fifos(usb.board, lines, 2, 4);
  fifos.setInputInstrument([](u64 sample) { return u32(0x100 + sample); });
  tStatus2 status;
  nORVFW::tCDO_FIFO output(1, 0, usb.dispatcher, status);
  nORVFW::tCDI_FIFO input(1, 0, usb.dispatcher, status);
  Kerrin::SignalStreaming streaming(1, kInEndpoint, usb.dispatcher, status);

  input.callMethod13(u8(kInEndpoint), status);
  input.callMethod08(status);
  EXPECT_EQ(fifos.tickPaced(5), 2u) << "the input is full";
  streaming.callMethod08(8, 0, status);
  EXPECT_EQ(nextTransfer(usb.board.dataIn(kInEndpoint)), (tBytes{0x00, 0x01, 0, 0, 0x01, 0x01, 0, 0}));
  input.callMethod09(status);

  output.callMethod15(u8(kOutEndpoint), status);
  output.callMethod08(status);
  EXPECT_EQ(fifos.tickPaced(3), 0u) << "the output is empty";
  const tBytes three{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
  usb.board.dataOut(kOutEndpoint).write(three, status);
  EXPECT_EQ(fifos.tickPaced(10), 2u) << "the last sample waits for the run-empty event";
  EXPECT_EQ(lines.levels(0), 2u);
  output.callMethod20(1, status);
  EXPECT_EQ(fifos.tickPaced(10), 1u);
  EXPECT_EQ(fifos.driven(), (std::vector<u32>{1, 2, 3}));
  output.callMethod09(status);
  EXPECT_EQ(lines.levels(0), 0x101u) << "the instrument's last pattern";
  EXPECT_EQ(lines.driven(0), 0u);
  EXPECT_EQ(status.getCode(), 0);
}

// A stop is answered once the sample the clock took before it is on the lines: nothing is driven after
// the answer, and the lines stay given back. Another reader of the lines makes the clock wait for them
// now and then, between the sample it takes and its drive.
TEST(UsbCorrelatedDigital, AStopIsAnsweredOnceTheSampleTheClockTookIsDriven) {
  constexpr u32 kRounds = 300, kSamples = 1024;
  nTest::tUsbBoard usb;
  nSim::tVirtualUsbDigitalLines lines(usb.board);
  nSim::tVirtualUsbCorrelatedDigital fifos(usb.board, lines, kSamples, 4);
  tStatus2 status;
  nORVFW::tCDO_FIFO output(1, 0, usb.dispatcher, status);
  output.callMethod15(u8(kOutEndpoint), status);
  std::atomic<bool> done{false};
  std::atomic<u64> ticks{0};
  // Both give up the processor after each turn, so that on a busy machine they leave it to the stops.
  std::thread clock([&] {
    for (; !done; ++ticks) {
      fifos.tick(1);
      std::this_thread::yield();
    }
  });
  std::thread reader([&] {
    while (!done) {
      lines.levels(0);
      std::this_thread::yield();
    }
  });
  const tBytes samples(std::size_t{kSamples} * 4, 0x5A);
  u32 drivenLate = 0, linesKept = 0;
  for (u32 round = 0; round < kRounds && status.isNotFatal(); ++round) {
    usb.board.dataOut(kOutEndpoint).write(samples, status);
    output.callMethod08(status);
    // Until the first sample is on the lines, which the last stop gave back. Read from the lines, not
    // from the FIFO's record of what it drove: a copy of that record under the FIFO's lock on every
    // turn would hold the clock off, for longer with each round.
    while (lines.driven(0) == 0 && status.isNotFatal()) std::this_thread::yield();
    output.callMethod09(status);
    const std::size_t answered = fifos.driven().size();
    // Two whole ticks on, a tick under way at the stop has ended.
    const u64 now = ticks;
    while (ticks < now + 2) std::this_thread::yield();
    if (fifos.driven().size() != answered) ++drivenLate;
    if (lines.driven(0) != 0) ++linesKept;
    output.callMethod10(status);
  }
  done = true;
  clock.join();
  reader.join();
  EXPECT_EQ(drivenLate, 0u) << "of " << kRounds << " stops";
  EXPECT_EQ(linesKept, 0u) << "of " << kRounds << " stops";
  EXPECT_EQ(status.getCode(), 0);
}

}  // namespace
