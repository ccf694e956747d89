// The virtual USB board's device events: what a firmware object that starts anew takes back; and what
// it refuses, as a firmware does: a method it has no handler for, arguments that are not the method's,
// and the requests of its firmware objects that their state forbids.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/ertrc/tStatusDescription.h"
#include "simulator/usb/tVirtualUsbChangeDetection.h"
#include "simulator/usb/tVirtualUsbDevice.h"
#include "simulator/usb/tVirtualUsbFlashEEPROM.h"
#include "simulator/usb/tVirtualUsbFrequencyOutput.h"

namespace {

using nERTRC100::tStatus2;
using nSim::tVirtualUsbBoard;
using tBytes = std::vector<u8>;

constexpr u16 kOtherKey = 0x0306;

// A change detection that starts anew takes back its events the host has not yet read from the
// interrupt endpoint, as it does those a polled board has not yet polled: they carry nothing that tells
// one run from the next. The events of other objects stay, in their order.
TEST(UsbBoard, TakingBackEventsDropsOnlyThoseOfTheirObjectFromTheInterruptEndpoint) {
  tVirtualUsbBoard board(tVirtualUsbBoard::tKind::sixIdsInterrupt);
  constexpr u16 kChange = nSim::tVirtualUsbChangeDetection::kChangeDetectionKey;
  const u8 lines[] = {0x81, 0, 0, 0, 0, 0, 0};
  board.raiseEvent(kChange, 0, 1, 0, lines);
  board.raiseEvent(kOtherKey, 0, 2, 0);
  board.raiseEvent(kChange, 0, 1, 0, lines);
  board.raiseEvent(kOtherKey, 0, 3, 0);
  board.takeBackEvents(kChange);
  tStatus2 status;
  for (const u8 eventId : {2, 3}) {
    tBytes record(64);
    record.resize(board.interrupt().read(record, status));
    EXPECT_EQ(record, (tBytes{0x03, 0x06, 0, 0, 0, eventId, 0, 0, 0, 0, 0, 0}));
  }
  EXPECT_EQ(status.getCode(), 0);
  // Nothing of the change detection is left: the next record is one raised now.
  board.raiseEvent(kOtherKey, 0, 4, 0);
  tBytes record(64);
  record.resize(board.interrupt().read(record, status));
  EXPECT_EQ(record, (tBytes{0x03, 0x06, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0}));
}

// Sends one request as the packet endpoint carries it and answers the status its reply holds.
// The whole reply packet to one request.
tBytes replyTo(tVirtualUsbBoard& board, u16 classKey, u8 method, const tBytes& arguments, u16 instance = 0) {
  tBytes request{1, 0, 1, method, u8(classKey >> 8), u8(classKey), u8(instance >> 8), u8(instance)};
  request.insert(request.end(), arguments.begin(), arguments.end());
  tStatus2 status;
  board.bulkOut().write(request, status);
  tBytes reply(64);
  reply.resize(board.bulkIn().read(reply, status));
  EXPECT_EQ(status.getCode(), 0);
  return reply;
}

i32 answerTo(tVirtualUsbBoard& board, u16 classKey, u8 method, const tBytes& arguments, u16 instance = 0) {
  const tBytes reply = replyTo(board, classKey, method, arguments, instance);
  if (reply.size() < 12 || reply[7] != 6) return 0;
  return i32(u32(reply[8]) << 24 | u32(reply[9]) << 16 | u32(reply[10]) << 8 | reply[11]);
}

TEST(UsbBoard, ItRefusesAMethodWithoutHandlerAndArgumentsThatAreNotTheMethods) {
  tVirtualUsbBoard board(tVirtualUsbBoard::tKind::sixIdsInterrupt);
  const tVirtualUsbBoard::tHandler done = [](const nSim::tUsbRequest&, nSim::tUsbReply&) {};
  board.onMethod(0x0311, 9, {nSim::kU32}, done);
  board.onMethod(0x0312, 10, {nSim::kU8, nSim::kU16Array}, done);
  board.onMethod(0x0329, 14, {nSim::kU32Array}, done);
  struct tCase {
    u16 classKey;
    u8 method;
    tBytes arguments;
    i32 status;
  };
  const tCase cases[] = {
      {0x0311, 9, {0, 0, 0, 2}, 0},
      {0x0311, 9, {0, 0, 2}, -225211},
      {0x0311, 9, {0, 0, 0, 2, 0}, -225211},
      {0x0311, 14, {}, -225210},
      {0x0313, 9, {0, 0, 0, 2}, -225210},
      {0x0312, 10, {9, 0, 6, 0, 1, 0, 2}, 0},
      {0x0312, 10, {9, 0, 2}, 0},
      // An odd array, one longer than its bytes, one with bytes after it.
      {0x0312, 10, {9, 0, 5, 0, 1, 0}, -225211},
      {0x0312, 10, {9, 0, 8, 0, 1, 0, 2}, -225211},
      {0x0312, 10, {9, 0, 4, 0, 1, 0, 2}, -225211},
      {0x0312, 10, {9}, -225211},
      // A u32 array's length counts as a byte array's would.
      {0x0329, 14, {0, 0, 0, 6, 0, 0, 0, 7}, 0},
      {0x0329, 14, {0, 6, 0, 0, 0, 7}, -225211},
  };
  const u64 unhandled = tVirtualUsbBoard::unhandledInProcess();
  for (const tCase& each : cases) {
    EXPECT_EQ(answerTo(board, each.classKey, each.method, each.arguments), each.status)
        << std::hex << each.classKey << " method " << std::dec << int(each.method);
  }
  EXPECT_EQ(board.refusals(), 9u);
  EXPECT_EQ(
      board.firstRefusal(),
      "class 0x0311 method 9 instance 0, arguments 00 00 02: 3 argument bytes where the method takes 4");
  EXPECT_EQ(board.refusal(3),
            "class 0x0313 method 9 instance 0, arguments 00 00 00 02: no such class or method");
  EXPECT_EQ(board.refusal(9), "");
  EXPECT_EQ(tVirtualUsbBoard::unhandledInProcess() - unhandled, 2u);

  // A test that looks only at what is sent answers every other method; the declared ones still judge.
  board.answerAnyOther(done);
  EXPECT_EQ(answerTo(board, 0x0313, 9, {1, 2, 3}), 0);
  EXPECT_EQ(answerTo(board, 0x0311, 9, {}), -225211);
  EXPECT_EQ(tVirtualUsbBoard::unhandledInProcess() - unhandled, 2u);
}

// A request of a firmware object against the status it is answered with.
struct tStep {
  u16 classKey;
  u8 method;
  tBytes arguments;
  i32 status;
};

void expectAnswers(tVirtualUsbBoard& board, std::initializer_list<tStep> steps, u16 instance = 0) {
  u32 at = 0;
  for (const tStep& step : steps) {
    EXPECT_EQ(answerTo(board, step.classKey, step.method, step.arguments, instance), step.status)
        << "step " << at << ": method " << int(step.method);
    ++at;
  }
}

// An endpoint manager takes a transfer direction of 1 (to the host) or 0, and starts its endpoint only
// once configured and not yet started; a stop keeps it configured, to be started again.
TEST(UsbBoard, AnEndpointManagerTakesADirectionAndStartsOnlyAConfiguredEndpointOnce) {
  nSim::tVirtualUsbDevice device(tVirtualUsbBoard::tKind::sixIdsInterrupt, 2, 0x0260C000, 1000);
  constexpr u16 kManager = 0x02FC;
  expectAnswers(device.board(),
                {{kManager, 9, {}, -50150},
                 {kManager, 8, {16, 1}, -225211},
                 {kManager, 9, {}, -50150},
                 {kManager, 8, {1, 16}, 0},
                 {kManager, 9, {}, 0},
                 {kManager, 9, {}, -50150},
                 {kManager, 10, {}, 0},
                 {kManager, 9, {}, 0},
                 {kManager, 9, {}, -50150},
                 {kManager, 8, {0, 32}, 0},
                 {kManager, 9, {}, 0}},
                4);
  EXPECT_EQ(device.board().refusal(1),
            "class 0x02FC method 8 instance 4, arguments 10 01: no transfer direction 16");
  EXPECT_EQ(device.board().refusal(3),
            "class 0x02FC method 9 instance 4, arguments none: the endpoint is started already");
  EXPECT_EQ(device.endpointState(4), nSim::tVirtualUsbDevice::tEndpointState::started);
  EXPECT_EQ(device.endpointState(5), nSim::tVirtualUsbDevice::tEndpointState::stopped);
}

// On the six-id board an IN data endpoint hands over nothing until its manager has started it for
// transfers to the host: a read waits, and a cancel ends it empty, the board keeping that it waited;
// once started so, what the firmware sent arrives. The one-id board's endpoints have no managers.
TEST(UsbBoard, AnInDataEndpointSendsOnlyOnceItsManagerStartedItToTheHost) {
  nSim::tVirtualUsbDevice device(tVirtualUsbBoard::tKind::sixIdsInterrupt, 2, 0x0260C000, 1000);
  const u8 samples[] = {1, 2, 3};
  tStatus2 status;
  device.board().dataIn(4).write(samples, status);
  nBUSDV100::iUSBBulkStream& pipe = *device.pipe(0x84, nBUSDV100::kDirectionDeviceToHost);
  tBytes got(8);
  constexpr u16 kManager = 0x02FC;
  EXPECT_EQ(device.unstartedReads(), "");
  // Not started, then started for transfers from the host.
  for (const bool configured : {false, true}) {
    if (configured) expectAnswers(device.board(), {{kManager, 8, {0, 32}, 0}, {kManager, 9, {}, 0}}, 4);
    tStatus2 readStatus;
    u32 length = 0;
    std::atomic<bool> reading{false};
    std::thread reader([&] {
      reading = true;
      length = pipe.read(got, readStatus);
    });
    // The read has a moment to take the transfer, as it would from an endpoint that sends.
    while (!reading) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pipe.cancel();
    reader.join();
    ASSERT_EQ(length, 0u) << configured;
    EXPECT_EQ(readStatus.getCode(), -50150);
    pipe.resume();
    // The board keeps the read that waited for a start that did not come, until the endpoint starts.
    EXPECT_EQ(device.unstartedReads(),
              "a read waited at IN endpoint 4, which is not started for transfers to "
              "the host");
  }
  expectAnswers(device.board(), {{kManager, 10, {}, 0}, {kManager, 8, {1, 16}, 0}, {kManager, 9, {}, 0}}, 4);
  EXPECT_EQ(device.unstartedReads(), "");
  tStatus2 started;
  EXPECT_EQ(pipe.read(got, started), 3u);
  EXPECT_EQ(started.getCode(), 0);
  EXPECT_EQ(got[2], 3);

  nSim::tVirtualUsbDevice first(tVirtualUsbBoard::tKind::oneIdPolled, 1, 0x0160C000, 0);
  first.board().dataIn(8).write(samples, status);
  EXPECT_EQ(first.pipe(0x88, nBUSDV100::kDirectionDeviceToHost)->read(got, status), 3u);
  EXPECT_EQ(status.getCode(), 0);
}

// The controller answers its reply-size question at instance 1 for each IN endpoint the board has: the
// packet endpoint's reply size, another endpoint's packet size; it refuses another instance and an
// endpoint the board lacks.
TEST(UsbBoard, TheControllerAnswersTheReplySizeOfEachInEndpointItHasAtItsOwnInstance) {
  nSim::tVirtualUsbDevice six(tVirtualUsbBoard::tKind::sixIdsInterrupt, 2, 0x0260C000, 1000);
  nSim::tVirtualUsbDevice one(tVirtualUsbBoard::tKind::oneIdPolled, 1, 0x0160C000, 0);
  constexpr u16 kControl = 0x02FE;
  const tBytes refused{0x06, 0xFF, 0xFC, 0x90, 0x45};
  struct tCase {
    nSim::tVirtualUsbDevice& device;
    u16 instance;
    u8 endpoint;
    tBytes reply;  // from the record's type on: the size and the u8, or the refusal's code
  };
  for (const tCase& c :
       {tCase{six, 1, 0x81, {0x02, 0x03, 0xE8, 0x00}}, tCase{six, 1, 0x83, {0x02, 0x00, 0x40, 0x00}},
        tCase{six, 1, 0x85, {0x02, 0x02, 0x00, 0x00}}, tCase{six, 0, 0x81, refused},
        tCase{six, 2, 0x81, refused}, tCase{six, 1, 0x01, refused}, tCase{six, 1, 0x80, refused},
        tCase{six, 1, 0x90, refused}, tCase{one, 1, 0x83, refused}}) {
    const tBytes reply = replyTo(c.device.board(), kControl, 13, {c.endpoint}, c.instance);
    ASSERT_GE(reply.size(), 7u);
    EXPECT_EQ(tBytes(reply.begin() + 7, reply.end()), c.reply) << c.instance << " " << int(c.endpoint);
  }
  EXPECT_EQ(six.board().refusal(2), "class 0x02FE method 13 instance 1, arguments 01: no IN endpoint 0x01");
  EXPECT_EQ(six.board().refusal(0),
            "class 0x02FE method 13 instance 0, arguments 81: no controller instance 0");
}

// The identity answers the framework's version pair, the firmware's version and, as its oldest
// compatible one, the first build of that release: a reader that took one for the other would see a
// firmware older than the one it requires.
TEST(UsbBoard, TheIdentityNamesAnOldestCompatibleFirmwareOlderThanItsOwn) {
  nSim::tVirtualUsbDevice device(tVirtualUsbBoard::tKind::sixIdsInterrupt, 2, 0x0260C000, 1000);
  const tBytes reply = replyTo(device.board(), 0x0000, 0, {});
  ASSERT_GE(reply.size(), 7u);
  // From the record's type on: the pair 1.0, the version 0x0260C000, the oldest 0x02600000, no text.
  EXPECT_EQ(tBytes(reply.begin() + 7, reply.end()), (tBytes{0x02, 0x00, 0x01, 0x00, 0x00, 0x02, 0x60, 0xC0,
                                                            0x00, 0x02, 0x60, 0x00, 0x00, 0x00, 0x02}));
}

// An OUT data endpoint of the six-id board takes the host's transfers only while its manager has it
// started for transfers from the host; before that, or once stopped, a write is stalled at once. The
// one-id board has no managers and takes them always.
TEST(UsbBoard, AnOutDataEndpointTakesTransfersOnlyWhileItsManagerHasItStartedFromTheHost) {
  nSim::tVirtualUsbDevice device(tVirtualUsbBoard::tKind::sixIdsInterrupt, 2, 0x0260C000, 1000);
  std::vector<tBytes> taken;
  device.board().onDataOut([&](u32 endpoint, std::span<const u8> transfer) {
    tBytes each{u8(endpoint)};
    each.insert(each.end(), transfer.begin(), transfer.end());
    taken.push_back(each);
  });
  nBUSDV100::iUSBBulkStream& pipe = *device.pipe(4, nBUSDV100::kDirectionHostToDevice);
  constexpr u16 kManager = 0x02FC;
  const u8 samples[] = {7, 8};
  struct tCase {
    std::vector<tStep> requests;  // sent to manager 4 before the write, each taken
    i32 write;
  };
  for (const tCase& c : {tCase{{}, -50401}, tCase{{{kManager, 8, {1, 16}, 0}, {kManager, 9, {}, 0}}, -50401},
                         tCase{{{kManager, 10, {}, 0}, {kManager, 8, {0, 32}, 0}}, -50401},
                         tCase{{{kManager, 9, {}, 0}}, 0}, tCase{{{kManager, 10, {}, 0}}, -50401}}) {
    for (const tStep& step : c.requests)
      EXPECT_EQ(answerTo(device.board(), step.classKey, step.method, step.arguments, 4), step.status);
    tStatus2 status;
    pipe.write(samples, status);
    EXPECT_EQ(status.getCode(), c.write) << c.requests.size();
    if (c.write != 0) {
      ASSERT_NE(status.getDescription(), nullptr);
      EXPECT_EQ(status.getDescription()->findItem(nSim::tVirtualUsbDevice::kStalledEndpointItem),
                "OUT endpoint 4 is not started for transfers from the host");
    }
  }
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0], (tBytes{4, 7, 8}));

  nSim::tVirtualUsbDevice first(tVirtualUsbBoard::tKind::oneIdPolled, 1, 0x0160C000, 0);
  u32 firstTaken = 0;
  first.board().onDataOut([&](u32, std::span<const u8>) { ++firstTaken; });
  tStatus2 status;
  first.pipe(6, nBUSDV100::kDirectionHostToDevice)->write(samples, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(firstTaken, 1u);
}

// The frequency output runs between its enable and its disable, each taken in either state, and its
// reset takes it back to divisor 1 and the first timebase, stopped; until then a task left it behind.
TEST(UsbBoard, AFrequencyOutputRunsFromItsEnableToItsDisableAndItsResetStopsIt) {
  tVirtualUsbBoard board(tVirtualUsbBoard::tKind::sixIdsInterrupt);
  nSim::tVirtualUsbFrequencyOutput output(board);
  constexpr u16 kFreqOut = 0x032D;
  expectAnswers(
      board,
      {{kFreqOut, 10, {}, 0}, {kFreqOut, 8, {0, 5, 1}, 0}, {kFreqOut, 9, {}, 0}, {kFreqOut, 9, {}, 0}});
  EXPECT_EQ(output.divisor(), 5u);
  EXPECT_EQ(output.option(), 1u);
  EXPECT_TRUE(output.isRunning());
  EXPECT_EQ(output.leftOver(), "the frequency output still runs");
  expectAnswers(board, {{kFreqOut, 10, {}, 0}, {kFreqOut, 10, {}, 0}});
  EXPECT_FALSE(output.isRunning());
  EXPECT_EQ(output.leftOver(), "the frequency output is still set up");
  expectAnswers(board, {{kFreqOut, 9, {}, 0}, {kFreqOut, 11, {}, 0}});
  EXPECT_EQ(output.divisor(), 1u);
  EXPECT_EQ(output.option(), 0u);
  EXPECT_FALSE(output.isRunning());
  EXPECT_EQ(output.leftOver(), "");
}

// The flash reads only once started; a write's count is that of the bytes it carries, and the end of a
// write takes no arguments.
TEST(UsbBoard, TheFlashReadsOnceStartedAndWritesTheBytesItsCountNames) {
  tVirtualUsbBoard board(tVirtualUsbBoard::tKind::sixIdsInterrupt);
  nSim::tVirtualUsbFlashEEPROM flash(board, 16);
  constexpr u16 kFlash = 0x0305;
  expectAnswers(board, {{kFlash, 8, {0, 0, 0, 0, 0, 0, 0, 2}, -50150},
                        {kFlash, 12, {}, 0},
                        {kFlash, 8, {0, 0, 0, 0, 0, 0, 0, 2}, 0},
                        {kFlash, 9, {0, 0, 0, 2, 0, 0, 0, 0, 0, 4, 0xAA, 0xBB}, -225211},
                        {kFlash, 9, {0, 0, 0, 2, 0, 0, 0, 2, 0, 4, 0xAA, 0xBB}, 0},
                        {kFlash, 10, {0, 0, 0, 2}, -225211},
                        {kFlash, 10, {}, 0}});
  EXPECT_EQ(board.refusal(0),
            "class 0x0305 method 8 instance 0, arguments 00 00 00 00 00 00 00 02: the flash is not started");
  EXPECT_EQ(board.refusal(1),
            "class 0x0305 method 9 instance 0, arguments 00 00 00 02 00 00 00 00 00 04 AA BB: a count of 0 "
            "bytes with 2 bytes to write");
  const std::vector<u8> bytes = flash.bytes();
  EXPECT_EQ(tBytes(bytes.begin(), bytes.begin() + 5), (tBytes{0xFF, 0xFF, 0xAA, 0xBB, 0xFF}));
}

}  // namespace
