/*
 * Tests the analog-output side on a simulated USB board: the converter channels (class 0x0320),
 * the timing controller (0x0321), the FIFO (0x0322), the subsystem that builds them, and the wait
 * for the next sample clock. Requests and observer changes are compared as text: 321.10 is method
 * 10, and -321/1:5 is an observer removed with five ids free. Timing tests use a rig that takes
 * its primitives from a subsystem or makes them itself. The waiting tests need no board: a fake
 * controller supplies indications and counters, while helper threads raise clocks or wait to be
 * cancelled.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/ertrc/newObject.h"
#include "platform/kosva/memory.h"
#include "platform/kosva/tClock.h"
#include "source/acqpm/aoRefactor/tAOWaitForNextSampleClockPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAOSubsystem.h"
#include "tests/acqpm/usbPrimitiveBoard.h"

namespace nTest {
namespace {

using nACQPM::tVanticZarvoAO_DACPrimitive;
using nACQPM::tVanticZarvoAO_FIFOPrimitive;
using nACQPM::tVanticZarvoAOSubsystem;
using nACQPM::tVanticZarvoAOTimingControllerPrimitive;
using nACQRT100::tAO_DACConfig;
using nSim::tUsbAnswer;
using nSim::tUsbReply;
using nSim::tUsbRequest;
using bytes = std::vector<u8>;

constexpr u16 kDAC = 0x0320, kTiming = 0x0321, kFIFO = 0x0322;
constexpr i32 kBoardError = -200361;

const std::array<u32, 4> kOutputTiming{0x11, 0x22, 0x33, 0x44};
// Holds the address of the timing table above, and the board records in turn hold the address of
// this one, so these constants must live as long as the tests run.
const nACQRT100::tAODescription kOutput{2, 2, nullptr, 1, 0, 0, 0, 0, nullptr, &kOutputTiming, 5, nullptr};
const nACQRT100::tFirstGenerationUSBDescription kFirstGeneration;
// Tag 0 gives a board without the first-generation record. A nonzero tag sets both the tag and the
// record, and cancelling a write then takes a different path.
nACQRT100::tOrvikBoardDescription board(u32 tag = 0) {
  nACQRT100::tOrvikBoardDescription description;
  description.analogOutput = &kOutput;
  description.boardTag = tag;
  if (tag != 0) description.firstGenerationUSB = &kFirstGeneration;
  return description;
}
const nACQRT100::tOrvikBoardDescription kBoard = board();
// Both boards of the first USB generation: the family tag does not matter.
const nACQRT100::tOrvikBoardDescription kPyrrinBoard = board(nACQRT100::kTagPyrrin);
const nACQRT100::tOrvikBoardDescription kQuennaBoard = board(nACQRT100::kTagQuenna);

using tAOBoard = tUsbEventBoard;

// The arguments of the logged requests to `key`, in order.
std::vector<bytes> argumentsTo(tUsbPrimitiveBoard& usb, u16 key) {
  std::vector<bytes> out;
  for (const tUsbRequest& request : usb.board.calls())
    if (request.classKey == key) out.push_back(request.arguments);
  return out;
}

TEST(VanticAO_DAC, CommitMapsTheChannelRecordIntoItsSixBytesOrRefusesIt) {
  struct tCase {
    u32 channel;
    i32 mode;       // field 4
    i32 reference;  // field 5
    i32 error;
    bytes sent;  // method 8's six bytes
  };
  // Mode decides the third byte and reference the fourth, and both depend on the channel: mode 10
  // is refused on channel 2 but gives 6 on channel 3, and reference 9 gives 4 on channel 0 but is
  // refused on channel 1. Mode 6 also sets the last byte. Reference 0 is refused with -200269
  // whether the mode is 0 or 2.
  const tCase cases[] = {
      {2, 9, 7, 0, {0, 1, 5, 0, 5, 0}}, {2, 10, 7, -200153, {}},          {3, 10, 7, 0, {0, 1, 6, 0, 5, 0}},
      {0, 6, 7, 0, {0, 1, 1, 0, 5, 1}}, {0, 0, 7, 0, {0, 1, 0, 0, 5, 0}}, {0, 8, 7, -200153, {}},
      {1, 8, 7, 0, {0, 1, 4, 0, 5, 0}}, {0, 0, 0, -200269, {}},           {0, 2, 0, -200269, {}},
      {0, 0, 5, -200268, {}},           {0, 0, 2, -224604, {}},           {2, 0, 11, 0, {0, 1, 0, 6, 5, 0}},
      {0, 0, 9, 0, {0, 1, 0, 4, 5, 0}}, {1, 0, 9, -224604, {}},           {0, 0, 1, 0, {0, 1, 0, 1, 5, 0}},
      {0, 7, 4, -200153, {}},
  };
  for (const tCase& c : cases) {
    tAOBoard usb;
    tStatus2 status;
    tVanticZarvoAO_DACPrimitive dac(&kBoard, c.channel, usb.context, 1, status);
    tAO_DACConfig config;
    config.modeCode = c.mode;
    config.referenceCode = c.reference;
    dac.setConfig(config, status);
    dac.commit(status);
    EXPECT_EQ(status.getCode(), c.error) << c.channel << " " << c.mode << " " << c.reference;
    const auto log = usb.board.calls();
    if (c.error == 0) {
      ASSERT_EQ(log.size(), 1u);
      EXPECT_EQ(log[0].method, 8);
      EXPECT_EQ(log[0].instance, c.channel);
      EXPECT_EQ(log[0].arguments, c.sent);
    } else {
      EXPECT_EQ(usb.methods(kDAC), "9");  // nothing programmed; the undo uncommits
    }
  }
}

// With the fourth argument 0 the constructor itself sends default settings by method 8 and writes
// code 0 by method 10, so the test's own write is entry 2 of the log.
TEST(VanticAO_DAC, StartUpProgramsTheDefaultsAndWritesCodesMostSignificantByteFirst) {
  tAOBoard usb;
  tStatus2 status;
  tVanticZarvoAO_DACPrimitive dac(&kBoard, 1, usb.context, 0, status);
  EXPECT_EQ(usb.methods(kDAC), "8 10");
  EXPECT_EQ(argumentsTo(usb, kDAC)[0], (bytes{0, 1, 0, 0, 5, 0}));
  EXPECT_EQ(argumentsTo(usb, kDAC)[1], (bytes{0, 4, 0, 0}));
  const u16 code = 0x1234;
  EXPECT_TRUE(dac.writeValue(reinterpret_cast<const u8*>(&code), status));
  // The six header bytes end with instance 1. Then come a two-byte length that counts itself, 2 +
  // 2 = 4, and the code 0x1234 with its high byte first.
  EXPECT_EQ(usb.sent(2), (bytes{1, 10, 0x03, 0x20, 0, 1, 0, 4, 0x12, 0x34}));
  dac.setSwitch(1, status);
  EXPECT_EQ(argumentsTo(usb, kDAC)[3], (bytes{1}));
  for (auto refused : {&tVanticZarvoAO_DACPrimitive::arm, &tVanticZarvoAO_DACPrimitive::start,
                       &tVanticZarvoAO_DACPrimitive::stop, &tVanticZarvoAO_DACPrimitive::disarm}) {
    tStatus2 s;
    (dac.*refused)(s);
    EXPECT_EQ(s.getCode(), -50256);
  }
  usb.board.answerNext(kDAC, 10, tUsbAnswer::error, kBoardError);
  tStatus2 failed;
  // A refused write returns false, keeps the board's code and gives its id back.
  EXPECT_FALSE(dac.writeValue(reinterpret_cast<const u8*>(&code), failed));
  EXPECT_EQ(failed.getCode(), kBoardError);
  EXPECT_EQ(usb.freeIds(), 6u);

  tAOBoard quiet;
  tVanticZarvoAO_DACPrimitive simulated(&kBoard, 0, quiet.context, 1, status);
  EXPECT_TRUE(quiet.board.calls().empty());
}

TEST(VanticAO_DAC, ACancelFromAnotherThreadEndsAWriteThatWaitsForTheBoard) {
  tAOBoard usb;
  tStatus2 setup;
  tVanticZarvoAO_DACPrimitive dac(&kBoard, 0, usb.context, 1, setup);
  tStatus2 idle;
  dac.cancel(idle);  // nothing outstanding: nothing sent
  EXPECT_EQ(idle.getCode(), 0);
  // The board takes this write and does not answer, so the writer stays blocked until it is
  // cancelled.
  usb.board.answerNext(kDAC, 10, tUsbAnswer::never);
  tStatus2 status;
  bool written = true;
  std::thread writer([&] {
    const u16 code = 7;
    written = dac.writeValue(reinterpret_cast<const u8*>(&code), status);
  });
  while (usb.board.calls().empty()) std::this_thread::yield();
  // The loop above waits until the request is out. A cancel before that could find nothing
  // outstanding, as the idle one did, and the writer would go on waiting.
  tStatus2 cancel;
  dac.cancel(cancel);
  writer.join();
  EXPECT_FALSE(written);
  // The abort of the call (-88710) or, when the cancel overtook the wait, the pool's own cancel code:
  // the device's pool answers -88710 for both.
  EXPECT_TRUE(status.getCode() == -88710 || status.getCode() == kPoolCancelled) << status.getCode();
  EXPECT_EQ(usb.freeIds(), 6u);
  // The next commit clears what the abort left, and works.
  tStatus2 again;
  dac.commit(again);
  EXPECT_EQ(again.getCode(), 0);

  // The dispatcher of a board of the first generation is not asked to abort: the id given back ends
  // the write with the pool's cancel code alone.
  for (const nACQRT100::tOrvikBoardDescription* description : {&kPyrrinBoard, &kQuennaBoard}) {
    tAOBoard firstGeneration;
    tVanticZarvoAO_DACPrimitive first(description, 0, firstGeneration.context, 1, setup);
    firstGeneration.board.answerNext(kDAC, 10, tUsbAnswer::late);
    tStatus2 held;
    std::thread blocked([&] {
      const u16 code = 7;
      EXPECT_FALSE(first.writeValue(reinterpret_cast<const u8*>(&code), held));
    });
    while (firstGeneration.board.calls().empty()) std::this_thread::yield();
    tStatus2 given;
    first.cancel(given);
    blocked.join();
    EXPECT_EQ(held.getCode(), kPoolCancelled) << description->boardTag;
    EXPECT_EQ(given.getCode(), 0);
    // Lets the held answer through now that its id has been given back; the late arrival must not
    // change the count of six.
    firstGeneration.board.releaseLate();
    EXPECT_EQ(firstGeneration.freeIds(), 6u);
  }
}

TEST(VanticAO_FIFO, WritesTheBlockReversedAndTellsTheOwnerThatTheOutputStopped) {
  tAOBoard usb;
  tStatus2 status;
  tVanticZarvoAO_FIFOPrimitive fifo(usb.context, 0, status);
  const u8 block[] = {1, 2, 3, 4};
  EXPECT_TRUE(fifo.write(block, 4, status));
  EXPECT_TRUE(fifo.write(block, 0, status));
  fifo.setHold(1, status);
  EXPECT_EQ(usb.methods(kFIFO), "9 9 8");
  // The length 6 counts its own two bytes and the four of the block, which follows last byte
  // first. A block of size 0 still sends a request, with the length 2 alone.
  EXPECT_EQ(argumentsTo(usb, kFIFO)[0], (bytes{0, 6, 4, 3, 2, 1}));
  EXPECT_EQ(argumentsTo(usb, kFIFO)[1], (bytes{0, 2}));
  EXPECT_EQ(argumentsTo(usb, kFIFO)[2], (bytes{1}));
  // 0xFFFFFFFF stands for no channel. Setting and clearing the index stay on the host: the method
  // list further down shows no request for them.
  EXPECT_EQ(fifo.channelIndex(), 0xFFFFFFFFu);
  fifo.setChannelIndex(3, status);
  EXPECT_EQ(fifo.channelIndex(), 3u);
  fifo.clearChannelIndex(status);
  EXPECT_EQ(fifo.channelIndex(), 0xFFFFFFFFu);

  // An answer of 2 is followed by reportFinalStatus and an answer of 1 is not, so the text in told
  // shows both the value passed and whether a report came.
  struct tOwner final : nACQPM::iOutputStopListener {
    u32 outputStopped(u32 aborted) override {
      told += std::to_string(aborted) + " ";
      return answer;
    }
    void reportFinalStatus() override { told += "report "; }
    u32 answer = 2;
    std::string told;
  } owner;
  // The first byte of the payload goes to outputStopped and the second becomes the state flag.
  // With an empty payload both read as 255, which is the last entry in told.
  const u8 starved[] = {0, 1};
  EXPECT_EQ(fifo.onEvent(kFIFO, 0, 1, 0, starved, status), 1u);
  EXPECT_EQ(fifo.outputStateFlag(), 0u);  // no owner: the payload is not read
  fifo.setOwner(&owner, status);
  fifo.onEvent(kFIFO, 0, 1, 0, starved, status);
  EXPECT_EQ(fifo.outputStateFlag(), 1u);
  owner.answer = 1;
  const u8 empty[] = {0, 0};
  fifo.onEvent(kFIFO, 0, 1, 0, empty, status);
  fifo.onEvent(kFIFO, 0, 1, 0, {}, status);
  EXPECT_EQ(owner.told, "0 report 0 255 ");
  EXPECT_EQ(fifo.outputStateFlag(), 0xFFu);
  EXPECT_EQ(status.getCode(), 0);

  // A block the board refuses, or one the buffer cannot hold, is not written.
  usb.board.answerNext(kFIFO, 9, tUsbAnswer::error, kBoardError);
  tStatus2 board;
  EXPECT_FALSE(fifo.write(block, 4, board));
  EXPECT_EQ(board.getCode(), kBoardError);
  const std::vector<u8> large(64, 7);
  tStatus2 noRoom;
  // Set after the block has been built, so that the failure can only hit what write allocates.
  nKOSVA::tAllocationControl::failNth(1);
  EXPECT_FALSE(fifo.write(large.data(), 64, noRoom));
  nKOSVA::tAllocationControl::reset();
  EXPECT_EQ(noRoom.getCode(), -50352);
  // Just the block the board refused adds a 9; the one without memory fails before a request is
  // made.
  EXPECT_EQ(usb.methods(kFIFO), "9 9 8 9");
  EXPECT_EQ(usb.freeIds(), 6u);

  for (auto refused : {&tVanticZarvoAO_FIFOPrimitive::needsData, &tVanticZarvoAO_FIFOPrimitive::queryFlagA,
                       &tVanticZarvoAO_FIFOPrimitive::queryFlagB}) {
    tStatus2 s;
    EXPECT_EQ((fifo.*refused)(s), 0u);
    EXPECT_EQ(s.getCode(), -50256);
  }
  for (auto refused :
       {&tVanticZarvoAO_FIFOPrimitive::enableDataRequests, &tVanticZarvoAO_FIFOPrimitive::disableDataRequests,
        &tVanticZarvoAO_FIFOPrimitive::clearDataRequestListener}) {
    tStatus2 s;
    (fifo.*refused)(s);
    EXPECT_EQ(s.getCode(), -50256);
  }
}

// The timing controller and FIFO as the subsystem of a board with `description` builds them, or, with
// none, as a simulated device has them, never initialized.
struct tTimingRig {
  // Gives the tests the same two pointers either way, from a subsystem that owns the primitives or
  // from primitives owned here. Start-up requests are dropped from the log, so a test sees just
  // its own.
  explicit tTimingRig(const nACQRT100::tOrvikBoardDescription* description = nullptr) {
    tStatus2 status;
    if (description != nullptr) {
      subsystem = nERTRC100::makeOwned<tVanticZarvoAOSubsystem>(status, description, usb.context, 0, status);
      fifo = subsystem->fifo();
      timing = subsystem->timing();
    } else {
      ownFIFO = nERTRC100::makeOwned<tVanticZarvoAO_FIFOPrimitive>(status, usb.context, 0u, status);
      ownTiming = nERTRC100::makeOwned<tVanticZarvoAOTimingControllerPrimitive>(status, usb.context,
                                                                                ownFIFO.get(), status);
      fifo = ownFIFO.get();
      timing = ownTiming.get();
    }
    EXPECT_EQ(status.getCode(), 0);
    usb.board.clearLog();
  }
  // Members are destroyed from the bottom up: the timing goes before the FIFO it was given, and
  // the board with its context goes last.
  tAOBoard usb;
  std::unique_ptr<tVanticZarvoAOSubsystem> subsystem;
  std::unique_ptr<tVanticZarvoAO_FIFOPrimitive> ownFIFO;
  std::unique_ptr<tVanticZarvoAOTimingControllerPrimitive> ownTiming;
  tVanticZarvoAO_FIFOPrimitive* fifo = nullptr;
  tVanticZarvoAOTimingControllerPrimitive* timing = nullptr;
};

// timingStopped answers 2, which brings a final report, and outputStopped answers 1, which does
// not, so reports counts the timing's ends alone.
struct tStopListener final : nACQPM::iOutputTimingListener, nACQPM::iOutputStopListener {
  u32 timingStopped() override {
    ++stopped;
    return 2;
  }
  u32 outputStopped(u32) override { return 1; }
  void reportFinalStatus() override { ++reports; }
  u32 stopped = 0;
  u32 reports = 0;
};

TEST(VanticAOTiming, RunsTheLifeCycleWithTheRecordsValuesAndItsObservers) {
  tTimingRig rig(&kQuennaBoard);
  tStatus2 status;
  nACQRT100::tOutputTimingConfig config;
  config.runtimeValue = 100;
  config.firstIterationCount = 1000;
  config.iterationCount = 1000;
  config.iterations = 1;
  config.startArgument = 3;
  rig.timing->setConfig(config, status);
  rig.timing->commit(status);
  tStopListener listener;
  rig.timing->setStopListener(&listener, status);
  rig.fifo->setOwner(&listener, status);
  rig.timing->arm(status);
  rig.timing->start(status);
  rig.timing->softwareUpdate(status);
  rig.timing->setUpdateInterval(1000, status);
  EXPECT_EQ(rig.timing->getConfig().runtimeValue, 1000u);
  rig.timing->stop(status);
  rig.timing->disarm(status);
  rig.timing->uncommit(status);
  EXPECT_EQ(status.getCode(), 0);
  // Stop accounts for two of these, 12 and then 18, which reads the counters; the other calls send
  // one each.
  EXPECT_EQ(rig.usb.methods(kTiming), "9 10 11 16 17 12 18 13 14");
  const auto sent = argumentsTo(rig.usb, kTiming);
  EXPECT_EQ(sent[0].size(), 28u);  // 36 declared: u32, an empty array, 22 bytes
  EXPECT_EQ((bytes(sent[0].begin(), sent[0].begin() + 6)), (bytes{0, 0, 0, 0, 0, 2}));
  // The interval 100 goes out as 0x63, which is 99, and of the two counts of 1000 one goes out as
  // 999 and the other as 1000. setUpdateInterval(1000) is likewise sent as 999 in entry 4, while
  // getConfig returns the 1000 that was set.
  EXPECT_EQ(sent[1], (bytes{0, 0, 0, 1, 0, 0, 0, 0x63, 0, 0, 3, 0xE7, 0, 0, 3, 0xE8, 0xFF}));
  EXPECT_EQ(sent[2], (bytes{3}));
  EXPECT_EQ(sent[4], (bytes{0, 0, 3, 0xE7}));
  // Armed at the dispatcher too, as the board's events are polled. The disarm takes the FIFO's
  // observer away before method 13 and its own after it, with method 13's id still out.
  EXPECT_EQ(rig.usb.events.sequence(),
            "321.9 321.10 +322/1 arm on322/1 +321/1 arm on321/1 321.11 321.16 321.17 321.12 321.18 "
            "off322/1 disarm -322/1:6 321.13 off321/1 disarm -321/1:5 321.14 ");

  // Without the description (a simulated device) the flag is clear; field 4 set needs no listener.
  tTimingRig plain;
  // With this field set, arm succeeds without a stop listener and registers no observer; with the
  // default record the initialization test below gets -50150 instead.
  config.item5 = 1;
  plain.timing->setConfig(config, status);
  plain.timing->arm(status);
  plain.timing->disarm(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(plain.usb.events.sequence(), "321.10 321.13 ");
}

// The event thread asks the firmware's counters under the primitive's id while the dispatcher's lock
// is held, and the disarm removes its observer under that lock with its id out: the event is not
// served on the event thread then, but by the disarm once the id is back.
TEST(VanticAOTiming, AnEventThatComesWhileTheDisarmRemovesItsObserverIsServed) {
  tTimingRig rig(&kQuennaBoard);
  tStatus2 status;
  rig.timing->commit(status);
  tStopListener listener;
  rig.timing->setStopListener(&listener, status);
  rig.timing->arm(status);
  rig.timing->start(status);
  rig.timing->stop(status);
  ASSERT_EQ(status.getCode(), 0);
  std::atomic<bool> served{false};
  bool servedInTime = false;
  std::thread eventThread;
  // Called while the dispatcher removes an observer. It starts an event thread and waits for it a
  // limited time, so an onEvent that blocked would show as servedInTime false instead of hanging
  // the disarm.
  rig.usb.events.duringRemoval = [&](u16 classKey) {
    if (classKey != kTiming) return;
    eventThread = std::thread([&] {
      tStatus2 event;
      rig.timing->onEvent(kTiming, 0, 1, 0, {}, event);
      served.store(true);
    });
    servedInTime = nTest::eventually([&] { return served.load(); });
  };
  rig.timing->disarm(status);
  ASSERT_TRUE(eventThread.joinable()) << "the disarm removed no observer of the timing";
  // Joined before the second disarm stores a new thread here: assigning to a std::thread that is
  // still joinable ends the program.
  eventThread.join();
  EXPECT_TRUE(servedInTime);
  EXPECT_EQ(status.getCode(), 0);
  // The last 321.18 is the disarm itself asking the counters about the event it took over, after
  // 321.13 and the removal.
  EXPECT_EQ(rig.usb.events.sequence(),
            "321.9 321.10 +321/1 arm on321/1 321.11 321.12 321.18 321.13 off321/1 disarm -321/1:5 321.18 ");
  EXPECT_EQ(rig.timing->isGenerationComplete(status), 1u);
  EXPECT_EQ(listener.stopped, 1u);
  EXPECT_EQ(listener.reports, 1u);

  // An event while the firmware still generates is not the end, whoever serves it.
  rig.usb.board.onMethod(
      kTiming, 18, [](const tUsbRequest&, tUsbReply& reply) { reply.u32Value(5).u32Value(1).u8Value(0); });
  // Cleared, or the wait in the callback would succeed at once on the first round's value.
  served.store(false);
  rig.timing->arm(status);
  rig.timing->disarm(status);
  ASSERT_TRUE(eventThread.joinable());
  eventThread.join();
  EXPECT_TRUE(servedInTime);
  EXPECT_EQ(status.getCode(), 0);
  // The first round's flag is gone, and the counters now answer that the run is not finished, so
  // the listener stays at one call.
  EXPECT_EQ(rig.timing->isGenerationComplete(status), 0u);
  EXPECT_EQ(listener.stopped, 1u);
}

TEST(VanticAOTiming, InitializationSendsTheIntervalTableAndArmWithoutAListenerIsRefused) {
  tTimingRig rig;
  tStatus2 status;
  rig.timing->initialize(&kBoard, status);
  // The last entry of the table, 0x44, goes first, and the other three follow in order.
  EXPECT_EQ(rig.usb.sent(0), (bytes{1, 8, 0x03, 0x21, 0, 0, 0x44, 0x11, 0x22, 0x33}));
  rig.timing->arm(status);
  EXPECT_EQ(status.getCode(), -50150);
  // Arm finds the missing listener after method 10 has gone out, and no observer is left
  // registered.
  EXPECT_EQ(rig.usb.methods(kTiming), "8 10");
  EXPECT_EQ(rig.timing->observerRegistered(), 0u);

  // A failed arm is disarmed; what it registered goes again.
  tTimingRig failing;
  tStopListener listener;
  // The status still holds -50150 and is reset in passing, as setStopListener would otherwise
  // start with an error.
  failing.timing->setStopListener(&listener, status = tStatus2());
  failing.usb.events.failAdd = 1;
  tStatus2 failed;
  failing.timing->arm(failed);
  EXPECT_EQ(failed.getCode(), -50352);
  EXPECT_EQ(failing.usb.methods(kTiming), "10 13");
}

TEST(VanticAOTiming, TheUpdateCountFollowsTheFirmwaresCounters) {
  struct tCase {
    u32 first, each, buffers;
    u32 updatesLeft, buffersLeft;
    u8 finished;
    u64 count;
  };
  // The whole run is first + (buffers - 1) * each, here 10 + 4 * 100 = 410, and a finished run
  // counts in full. While it runs, the buffers left and updatesLeft + 1 come off: 410 - 3 * 100 -
  // 50 = 60 in the second row and 410 - 4 * 100 - 4 = 6 in the third.
  const tCase cases[] = {
      {10, 100, 5, 0, 0, 1, 410},
      {10, 100, 5, 49, 3, 0, 60},
      {10, 100, 5, 3, 4, 0, 6},
      // Past 2^32 updates the count does not wrap.
      {1000, 0x80000000u, 4, 0, 0, 1, 3 * u64{0x80000000u} + 1000},
  };
  for (const tCase& c : cases) {
    tTimingRig rig;
    rig.usb.board.onMethod(kTiming, 18, [&](const tUsbRequest&, tUsbReply& reply) {
      reply.u32Value(c.updatesLeft).u32Value(c.buffersLeft).u8Value(c.finished);
    });
    tStatus2 status;
    nACQRT100::tOutputTimingConfig config;
    config.firstIterationCount = c.first;
    config.iterationCount = c.each;
    config.iterations = c.buffers;
    rig.timing->setConfig(config, status);
    EXPECT_EQ(rig.timing->getUpdateCount(status), c.count);  // running since construction: asks
    EXPECT_EQ(rig.timing->isGenerationComplete(status), c.finished);
    EXPECT_EQ(status.getCode(), 0);
  }
  // A failed read leaves count and flag as they were; once stopped the count is not asked again.
  tTimingRig rig;
  rig.usb.board.onMethod(
      kTiming, 18, [](const tUsbRequest&, tUsbReply& reply) { reply.u32Value(0).u32Value(0).u8Value(1); });
  nACQRT100::tOutputTimingConfig config;
  config.firstIterationCount = 7;
  config.iterations = 1;
  tStatus2 status;
  rig.timing->setConfig(config, status);
  rig.timing->commit(status);
  // Stop reads the counters itself, so the count asked for next is the one it stored: a single
  // buffer of 7, finished.
  rig.timing->stop(status);
  EXPECT_EQ(rig.timing->getUpdateCount(status), 7u);
  // The failure waits for the next method 18. Arm does not send one, so it is the count query
  // below that meets it.
  rig.usb.board.answerNext(kTiming, 18, tUsbAnswer::error, kBoardError);
  tStatus2 failed;
  rig.timing->arm(failed = tStatus2());
  tStatus2 read;
  EXPECT_EQ(rig.timing->getUpdateCount(read), 0u);  // arm cleared it
  EXPECT_EQ(read.getCode(), kBoardError);
  EXPECT_EQ(rig.timing->isGenerationComplete(read), 0u);
  rig.usb.board.clearLog();
  rig.timing->stop(status);
  EXPECT_EQ(rig.timing->getUpdateCount(status), 7u);
  EXPECT_EQ(rig.usb.methods(kTiming), "12 18");
}

TEST(VanticAOTiming, TheFinishedEventTellsTheListenerAndTheSampleClockOperationsAreRefused) {
  tTimingRig rig;
  tStatus2 status;
  tStopListener listener;
  // Without a listener the event is still taken, answered with 1, and marks the generation
  // complete.
  EXPECT_EQ(rig.timing->onEvent(kTiming, 0, 1, 0, {}, status), 1u);
  EXPECT_EQ(rig.timing->isGenerationComplete(status), 1u);
  rig.timing->setStopListener(&listener, status);
  rig.timing->onEvent(kTiming, 0, 1, 0, {}, status);
  EXPECT_EQ(listener.stopped, 1u);
  EXPECT_EQ(listener.reports, 1u);
  rig.timing->clearStopListener(status);
  rig.timing->onEvent(kTiming, 0, 1, 0, {}, status);
  EXPECT_EQ(listener.stopped, 1u);
  EXPECT_EQ(rig.timing->getFIFO(), rig.fifo);
  EXPECT_EQ(rig.timing->isStopExpected(status), 0u);

  // One status per call, since an error left by the first would hide whether the others refuse by
  // themselves.
  tStatus2 s1, s2, s3, s4, s5;
  EXPECT_EQ(rig.timing->sampleClockIndicated(s1), 0u);
  EXPECT_EQ(rig.timing->getSampleClockReload(s2), 0xFFFFFFFFu);
  EXPECT_EQ(rig.timing->getSampleClockCounter(s3), 0xFFFFFFFFu);
  rig.timing->prepareSampleClockWait(s4);
  rig.timing->addSampleClockListener(nullptr, s5);
  for (const tStatus2* s : {&s1, &s2, &s3, &s4, &s5}) EXPECT_EQ(s->getCode(), -50256);
}

// The last run's end can reach this run once it listens, handed over late. While the firmware's counters
// say the generation runs, the event is not this run's end; once they say it finished, it is.
TEST(VanticAOTiming, AFinishedEventWhileTheFirmwareStillGeneratesIsNotTheEnd) {
  tTimingRig rig(&kPyrrinBoard);
  // Captured by reference in the board's answer, so changing it later turns the same reply from
  // running into finished.
  u8 finished = 0;
  rig.usb.board.onMethod(kTiming, 18, [&](const tUsbRequest&, tUsbReply& reply) {
    reply.u32Value(5).u32Value(0).u8Value(finished);
  });
  tStatus2 status;
  nACQRT100::tOutputTimingConfig config;
  config.firstIterationCount = 10;
  config.iterations = 1;
  rig.timing->setConfig(config, status);
  tStopListener listener;
  rig.timing->setStopListener(&listener, status);
  rig.timing->arm(status);
  rig.usb.board.clearLog();
  EXPECT_EQ(rig.timing->onEvent(kTiming, 0, 1, 0, {}, status), 1u);
  EXPECT_EQ(listener.stopped, 0u);
  EXPECT_EQ(rig.timing->isGenerationComplete(status), 0u);
  finished = 1;
  EXPECT_EQ(rig.timing->onEvent(kTiming, 0, 1, 0, {}, status), 1u);
  EXPECT_EQ(listener.stopped, 1u);
  EXPECT_EQ(listener.reports, 1u);
  EXPECT_EQ(rig.timing->isGenerationComplete(status), 1u);
  // One 18 per event: the two isGenerationComplete calls sent none of their own.
  EXPECT_EQ(rig.usb.methods(kTiming), "18 18");
  // A board that cannot be asked leaves the event believed.
  tTimingRig refusing(&kPyrrinBoard);
  tStopListener told;
  refusing.timing->setStopListener(&told, status);
  refusing.usb.board.answerNext(kTiming, 18, tUsbAnswer::error, kBoardError);
  refusing.timing->onEvent(kTiming, 0, 1, 0, {}, status);
  EXPECT_EQ(told.stopped, 1u);
  // The failed query stays inside onEvent and does not reach the caller's status.
  EXPECT_EQ(status.getCode(), 0);
}

TEST(VanticAOSubsystem, BuildsTheBoardsPrimitivesAndBringsThemToCodeZero) {
  tAOBoard usb;
  tStatus2 status;
  {
    tVanticZarvoAOSubsystem subsystem(&kBoard, usb.context, 0, status);
    EXPECT_EQ(status.getCode(), 0);
    ASSERT_EQ(subsystem.dacCount(), 2u);
    EXPECT_EQ(subsystem.timing()->getFIFO(), subsystem.fifo());
    std::string sent;
    for (const tUsbRequest& r : usb.board.calls())
      sent += std::to_string(r.classKey & 0xFF) + "." + std::to_string(r.instance) + ":" +
              std::to_string(r.method) + " ";
    // Class keys are cut to their low byte and printed in decimal: 32 is 0x20, the DACs, and 33 is
    // 0x21, the timing. Each DAC gets its two start-up requests and one further write before the
    // timing is initialized. The FIFO would show as 34 and gets nothing.
    EXPECT_EQ(sent, "32.0:8 32.0:10 32.0:10 32.1:8 32.1:10 32.1:10 33.0:8 32.0:11 ");
    EXPECT_EQ(argumentsTo(usb, kDAC).back(), (bytes{0}));
  }
  tAOBoard quiet;
  tVanticZarvoAOSubsystem simulated(&kBoard, quiet.context, 1, status);
  EXPECT_EQ(simulated.dacCount(), 2u);
  EXPECT_TRUE(quiet.board.calls().empty());
  // A description without an analog output is not an error: it gives no DACs and null pointers.
  nACQRT100::tOrvikBoardDescription none;
  tVanticZarvoAOSubsystem nothing(&none, quiet.context, 0, status);
  EXPECT_EQ(nothing.dacCount(), 0u);
  EXPECT_EQ(nothing.fifo(), nullptr);
  EXPECT_EQ(nothing.timing(), nullptr);
  EXPECT_EQ(status.getCode(), 0);
}

// A timing controller that offers the sample-clock indication and counter the USB boards lack.
class tClockedTiming final : public nACQPM::iOutputTimingControllerPrimitive {
 public:
  void setConfig(const nACQRT100::tOutputTimingConfig&, tStatus2&) override {}
  void commit(tStatus2&) override {}
  void arm(tStatus2&) override {}
  void start(tStatus2&) override {}
  void stop(tStatus2&) override {}
  void disarm(tStatus2&) override {}
  void uncommit(tStatus2&) override {}
  void setOption(u8, tStatus2&) override {}
  void softwareUpdate(tStatus2&) override {}
  void setUpdateInterval(u32, tStatus2&) override {}
  const u64& getUpdateCount(tStatus2&) override { return count; }
  u32 sampleClockIndicated(tStatus2& status) override {
    if (error != 0) status.raise(error);
    if (advanceNs != 0) nKOSVA::clock().sleepNs(advanceNs);
    // Counted after the take, so that a clock raised once a poll is seen belongs to a later poll.
    const u32 was = indicated.exchange(0);
    ++polls;
    return was;
  }
  void acknowledgeSampleClock(tStatus2&) override { ++acknowledged; }
  void prepareSampleClockWait(tStatus2&) override { ++prepared; }
  u32 getSampleClockReload(tStatus2& status) override {
    if (reloadError != 0) status.raise(reloadError);
    return reload;
  }
  u32 getSampleClockCounter(tStatus2&) override { return counter; }
  void setStopListener(nACQPM::iOutputTimingListener*, tStatus2&) override {}
  void clearStopListener(tStatus2&) override {}
  u32 isStopExpected(tStatus2&) override { return 0; }
  u32 isGenerationComplete(tStatus2&) override { return 0; }
  void addSampleClockListener(nACQPM::iSampleClockListener* l, tStatus2&) override { listener = l; }
  void removeSampleClockListener(tStatus2&) override { listener = nullptr; }
  nACQPM::iAO_FIFOPrimitive* getFIFO() override { return nullptr; }
  void setSignals(const tSignals&, tStatus2&) override {}

  u64 count = 0;
  i32 error = 0, reloadError = 0;
  // Moves the clock in use on by this much at each poll, which lets a time-out pass without real
  // waiting.
  u64 advanceNs = 0;
  // Set by test threads and taken by exchange, which reads and clears in one step, so a clock
  // raised at that moment is neither lost nor seen twice.
  std::atomic<u32> indicated{0};
  std::atomic<u32> polls{0};
  u32 acknowledged = 0, prepared = 0;
  u32 reload = 999, counter = 0;
  nACQPM::iSampleClockListener* listener = nullptr;
};

// A sleeping wait that the controller's next sample clock ends.
void waitForClock(nACQPM::tAOWaitForNextSampleClockPrimitive& wait, tClockedTiming& timing,
                  tStatus2& status) {
  // Clocks are raised again and again, because one raised before the wait begins might not end it.
  // The wait must be committed already, as the thread calls through timing.listener, and done is
  // set before the join, or the thread would not stop.
  std::atomic<bool> done{false};
  std::thread clock([&] {
    while (!done) {
      timing.listener->sampleClockOccurred();
      std::this_thread::yield();
    }
  });
  wait.waitForNextSampleClock(status);
  done = true;
  clock.join();
}

TEST(AOWaitForNextSampleClock, ASleepingWaitReportsAClockMissedAfterTheWarmUp) {
  struct tCase {
    u32 previous, now;
    u32 lateIsWarning;
    i32 code;
    u32 stored;
  };
  // The counter runs down and restarts at the reload value 999, so 999 after 0 and 4 after 5 are
  // simply the next clock. 3 after 5 means that one clock was missed: as an error it keeps the
  // stored 5, as a warning it stores 3.
  const tCase cases[] = {
      {0, 999, 0, 0, 999},
      {5, 4, 0, 0, 4},
      {5, 3, 0, -209802, 5},
      {5, 3, 1, 209802, 3},
  };
  for (const tCase& c : cases) {
    tStatus2 status;
    tClockedTiming timing;
    nACQPM::tAOWaitForNextSampleClockPrimitive wait(status);
    wait.pollingWait = 0;
    // The first wait after arm just stores the counter, and the second is the one that compares
    // with it.
    wait.warmupSampleCount = 1;
    wait.lateIsWarning = c.lateIsWarning;
    wait.timingController = &timing;
    wait.commit(status);
    ASSERT_EQ(timing.listener, &wait);
    wait.arm(status);
    timing.counter = c.previous;
    waitForClock(wait, timing, status);  // the one warm-up wait never reports
    EXPECT_EQ(status.getCode(), 0);
    timing.counter = c.now;
    waitForClock(wait, timing, status);
    EXPECT_EQ(status.getCode(), c.code) << c.previous << " " << c.now;
    EXPECT_EQ(timing.prepared, 1u);
    // The counter is stored unless the miss was an error: the next wait compares with it.
    timing.counter = c.stored == 0 ? 999 : c.stored - 1;
    // One below the stored value is what the next clock should show, so a wrong stored value would
    // make this wait report a miss.
    tStatus2 next;
    waitForClock(wait, timing, next);
    EXPECT_EQ(next.getCode(), 0);
    tStatus2 uncommitted;
    wait.uncommit(uncommitted);
    EXPECT_EQ(timing.listener, nullptr);
  }
}

TEST(AOWaitForNextSampleClock, ACancelEndsEitherWaitAndTheControllersErrorEndsItAtOnce) {
  // Stands in for the real clock during this test. It is declared before the override, so it still
  // exists when the override goes away.
  nKOSVA::tManualClock clock;
  nKOSVA::tClockOverride override(clock);
  tStatus2 status;
  tClockedTiming timing;
  nACQPM::tAOWaitForNextSampleClockPrimitive wait(status);
  wait.pollingWait = 0;
  wait.timingController = &timing;
  wait.setTimeout(nACQPM::tAOWaitForNextSampleClockPrimitive::kNoTimeout, status);
  // A cancel just before the wait is not lost.
  wait.cancel();
  tStatus2 early;
  wait.waitForNextSampleClock(early);
  EXPECT_EQ(early.getCode(), -224608);
  wait.arm(status);
  tStatus2 sleeping;
  std::thread waiter([&] { wait.waitForNextSampleClock(sleeping); });
  // No hand-over with the thread is needed: whether it comes before or during the wait, the cancel
  // ends it, as the early case shows.
  wait.cancel();
  waiter.join();
  EXPECT_EQ(sleeping.getCode(), -224608);

  wait.arm(status);
  wait.setTimeout(500, status);
  tStatus2 late;
  wait.waitForNextSampleClock(late);
  EXPECT_EQ(late.getCode(), -200474);

  // Polling without a time-out runs until the clock or a cancel.
  wait.pollingWait = 1;
  wait.setTimeout(nACQPM::tAOWaitForNextSampleClockPrimitive::kNoTimeout, status);
  tStatus2 polled;
  std::thread poller([&] { wait.pollForNextSampleClock(polled); });
  timing.indicated = 1;
  poller.join();
  EXPECT_EQ(polled.getCode(), 0);
  tStatus2 cancelled;
  std::thread cancelledPoller([&] { wait.pollForNextSampleClock(cancelled); });
  wait.cancel();
  cancelledPoller.join();
  EXPECT_EQ(cancelled.getCode(), -224608);

  // A time-out of 500 ms ends the poll once that much has passed.
  wait.arm(status);
  wait.setTimeout(500, status);
  // Each poll moves the clock on by 1 ms, so 500 ms take about 500 polls, and the upper bound
  // leaves room for 20 more.
  timing.advanceNs = 1'000'000;
  const u64 before = clock.nowNs();
  tStatus2 timedOut;
  wait.pollForNextSampleClock(timedOut);
  EXPECT_EQ(timedOut.getCode(), -200474);
  EXPECT_GE(clock.nowNs() - before, 500'000'000u);
  EXPECT_LE(clock.nowNs() - before, 520'000'000u);

  // The controller's error (a USB board's -50256) ends the wait at once, even without a time-out.
  timing.error = -50256;
  wait.setTimeout(nACQPM::tAOWaitForNextSampleClockPrimitive::kNoTimeout, status);
  tStatus2 refused;
  wait.pollForNextSampleClock(refused);
  EXPECT_EQ(refused.getCode(), -50256);
  wait.timingController = nullptr;
  tStatus2 unlinked;
  wait.waitForNextSampleClock(unlinked);
  EXPECT_EQ(unlinked.getCode(), -50004);

  // A sleeping wait whose commit cannot read the reload value does not stay the controller's listener.
  wait.pollingWait = 0;
  wait.timingController = &timing;
  timing.reloadError = -50256;
  tStatus2 noReload;
  wait.commit(noReload);
  EXPECT_EQ(noReload.getCode(), -50256);
  // Commit had to withdraw itself, or the controller would go on calling a wait that is not
  // committed.
  EXPECT_EQ(timing.listener, nullptr);
}

TEST(AOWaitForNextSampleClock, APolledWaitAfterTheWarmUpReportsAClockAlreadyIndicated) {
  tStatus2 status;
  tClockedTiming timing;
  nACQPM::tAOWaitForNextSampleClockPrimitive wait(status);
  wait.timingController = &timing;
  wait.warmupSampleCount = 1;
  wait.lateIsWarning = 1;
  wait.arm(status);
  timing.indicated = 1;
  wait.pollForNextSampleClock(status);  // warm-up: the early indication ends the wait
  EXPECT_EQ(status.getCode(), 0);
  timing.indicated = 1;
  // The warm-up wait used poll 1. The second wait takes the old indication in poll 2 and notes it
  // as late; this thread then raises the clock that ends the wait, so the warning 209802 comes
  // back from a completed wait.
  std::thread clockThread([&] {
    while (timing.polls < 2) std::this_thread::yield();
    timing.indicated = 1;
  });
  wait.pollForNextSampleClock(status);
  clockThread.join();
  EXPECT_EQ(status.getCode(), 209802);
}

}  // namespace
}  // namespace nTest
