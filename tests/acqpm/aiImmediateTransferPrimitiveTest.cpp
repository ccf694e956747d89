// The immediate transfer of analog input on the virtual PCI board: the read plan, the read routines
// and their options, the four ways of waiting, the errors a read finds, the end of a retriggered
// acquisition, and the client's socket requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/busdv/tBus.h"
#include "platform/kosva/memory.h"
#include "platform/kosva/socketListener.h"
#include "source/acqpm/ai/tBaseAIImmediateTransferPrimitive.h"
#include "tests/acqpm/aiInputBoard.h"

using nACQPM::tBaseAIImmediateTransferPrimitive;
using nERTRC100::tStatus2;

namespace {

constexpr const char* kSocketName = "1a::3::0::tBaseAIImmediateTransferPrimitive::tLibSocketListener";

// The task's event stream: which events were written.
class tEvents final : public nRSLAY110::iSoftwareActionStreamWritable {
 public:
  void write(const nRSLAY110::iSoftwareAction& action, tStatus2& /*status*/) override {
    kinds.push_back(action.getKind());
  }
  void registerEvent(u32 /*kind*/, tStatus2& /*status*/) override {}
  void unregisterEvent(u32 /*kind*/, tStatus2& /*status*/) override {}
  std::vector<u32> kinds;
};

class tImmediateTest : public nACQTEST::tAIInputBoard {
 protected:
  tImmediateTest() : tAIInputBoard(12, 0) {
    board_.setProperty(nBUSDV100::kPropertyLocation, 0x1A);
    board_.setProperty(nBUSDV100::kPropertyLocation + 1, 3);
    setChannels({0, 1, 2});
    configureTiming(1, 0);
    immediate_.acquire(status_);
  }
  ~tImmediateTest() override {
    if (stepper_.joinable()) stepper_.join();
  }
  void configureTiming(i32 mode, i32 word7, i32 convertMode = 1, u32 scans = 0) {
    tAIInputBoard::configureTiming(mode, word7, 1, convertMode, scans);
  }
  void attachCommitArm(u32 kind = tBaseAIImmediateTransferPrimitive::kKindPolling) {
    immediate_.setBufferKind(kind);
    immediate_.attach(status_);
    immediate_.commit(status_);
    immediate_.arm(status_);
    ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
  }

  // Request 3: the client hands over the event of `handle`; answers the status word.
  i32 handOverEvent(u64 handle) {
    u64 request[2] = {0x5EED, handle};
    u32 out[9] = {};
    u32 written = 0;
    i32 code = 0;
    EXPECT_TRUE(nKOSVA::sendSocketRequest(kSocketName, request, 16, out, 36, &written, 3, 0, &code));
    return code;
  }
  // A read of one entry, waiting for ever, on a thread of its own.
  void startRead() {
    stepper_ = std::thread([&] {
      u32 buffer[3] = {};
      u32 bytes = 0;
      readCompleted_ = immediate_.read(buffer, 1, readStatus_, bytes, 0xFFFFFFFF, 3);
      readDone_ = true;
    });
  }

  tBaseAIImmediateTransferPrimitive immediate_{&bus_, &guid_, frontEnd_, adc_, timing_, fifo_, &ai_, status_};
  std::thread stepper_;
  std::atomic<u32> readCompleted_{99};
  std::atomic<bool> readDone_{false};
  tStatus2 readStatus_;
};

TEST_F(tImmediateTest, EachOptionSwapsTheRoutineForItsPartner) {
  using T = tBaseAIImmediateTransferPrimitive;
  EXPECT_EQ(immediate_.installedOptions(), T::kOption1);
  immediate_.enableReadOption3(status_);
  EXPECT_EQ(immediate_.installedOptions(), T::kOption1 | T::kOption3);
  immediate_.disableReadOption1(status_);
  EXPECT_EQ(immediate_.installedOptions(), T::kOption3) << "the drain";
  immediate_.disableReadOption3(status_);
  immediate_.disableReadOption3(status_);
  EXPECT_EQ(immediate_.installedOptions(), 0u) << "the core routine";
  immediate_.enableReadOption2(status_);
  EXPECT_EQ(immediate_.installedOptions(), T::kOption2) << "the core routine with the late check";
}

TEST_F(tImmediateTest, ThePlanFollowsTheTimingModeAndTheChannelList) {
  struct tCase {
    i32 mode, word7;
    std::vector<i32> terminals;
    std::vector<u32> marks;
    std::vector<u32> plan;
  };
  const tCase cases[] = {
      {1, 0, {0, 1, 2}, {}, {1}},         {2, 0, {0, 271, 2}, {}, {1, 0, 1}},
      {3, 0, {271, 271}, {}, {0, 0}},     {2, 19, {0, 1, 271, 3, 4}, {0, 1, 0, 1, 1}, {2, 1, 1}},
      {3, 31, {0, 1, 2}, {0, 0, 1}, {3}}, {2, 5, {0, 1}, {}, {}},
  };
  for (const tCase& c : cases) {
    setChannels(c.terminals, c.marks);
    configureTiming(c.mode, c.word7);
    immediate_.attach(status_);
    ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
    EXPECT_EQ(std::vector<u32>(immediate_.plan().begin(), immediate_.plan().end()), c.plan) << c.word7;
    immediate_.detach(status_);
  }
  // The empty plan has no entry to read.
  immediate_.attach(status_);
  immediate_.arm(status_);
  u32 buffer[4] = {};
  u32 bytes = 0;
  EXPECT_EQ(immediate_.read(buffer, 1, status_, bytes, 0xFFFFFFFF, 3), 0u);
  EXPECT_EQ(status_.getCode(), -50150);
}

TEST_F(tImmediateTest, AnUnknownBufferKindOrAReadBeforeAttachIsRefused) {
  u32 buffer[4] = {};
  u32 bytes = 0;
  immediate_.cancel(status_);
  EXPECT_EQ(immediate_.read(buffer, 1, status_, bytes, 0xFFFFFFFF, 3), 0u);
  EXPECT_EQ(status_.getCode(), -50004) << "no wait object yet";
  tStatus2 attach;
  immediate_.setBufferKind(4);
  immediate_.attach(attach);
  EXPECT_EQ(attach.getCode(), -50150);
  EXPECT_FALSE(immediate_.hasWait());
  EXPECT_EQ(immediate_.getState(), tBaseAIImmediateTransferPrimitive::kReserved);
}

// The primitive stays in its pool from task to task: an attach refused at any allocation leaves
// nothing that refuses the next one.
TEST_F(tImmediateTest, AnAttachRefusedAtAnyAllocationLeavesTheNextAttachWhole) {
  configureTiming(2, 0);
  bool whole = false;
  for (u64 n = 1; n < 100 && !whole; ++n) {
    tStatus2 refused;
    nKOSVA::tAllocationControl::failNth(n);
    immediate_.attach(refused);
    nKOSVA::tAllocationControl::reset();
    whole = refused.isNotFatal();
    if (whole) break;
    ASSERT_EQ(refused.getCode(), -50352) << n;
    EXPECT_EQ(immediate_.getState(), tBaseAIImmediateTransferPrimitive::kReserved) << n;
    tStatus2 again;
    immediate_.attach(again);
    EXPECT_TRUE(again.isSuccess()) << n << ": " << again.getCode();
    EXPECT_EQ(std::vector<u32>(immediate_.plan().begin(), immediate_.plan().end()),
              (std::vector<u32>{1, 1, 1}))
        << n;
    immediate_.detach(again);
  }
  EXPECT_TRUE(whole) << "an attach with every allocation granted";
}

TEST_F(tImmediateTest, AReadTakesTheSamplesOfItsEntriesFromTheFIFO) {
  configureTiming(2, 0);
  immediate_.disableReadOption1(status_);
  attachCommitArm();
  runScans(2, 2);
  std::array<u32, 6> buffer{};
  u32 bytes = 0;
  EXPECT_EQ(immediate_.read(buffer.data(), 6, status_, bytes, 0xFFFFFFFF, 3), 6u);
  EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
  EXPECT_EQ(bytes, 4u) << "the last entry's bytes";
  EXPECT_EQ(buffer, (std::array<u32, 6>{sample(0, 0), sample(1, 0), sample(2, 0), sample(0, 1), sample(1, 1),
                                        sample(2, 1)}));
  EXPECT_EQ(immediate_.scansRead(), 6u);
}

// An entry of two scans (two samples a channel), of which the board converted one when the read
// ended: the next read hands the entry over whole, and an arm starts the plan afresh.
TEST_F(tImmediateTest, AnEntryLeftIncompleteComesWholeWithTheNextReadAndNotAfterAnArm) {
  struct tCase {
    const char* ending;
    bool cancel;
    u32 timeoutValue;
    i32 code;
  };
  const std::array<u32, 6> whole{sample(0, 0), sample(1, 0), sample(2, 0),
                                 sample(0, 1), sample(1, 1), sample(2, 1)};
  for (const tCase c : {tCase{"a time-out", false, 0, -200474}, tCase{"a cancel", true, 0xFFFFFFFF, 0}}) {
    setChannels({0, 1, 2}, {0, 0, 1});
    tAIInputBoard::configureTiming(2, 31, 2);
    immediate_.disableReadOption1(status_);
    attachCommitArm();
    ASSERT_EQ(std::vector<u32>(immediate_.plan().begin(), immediate_.plan().end()), (std::vector<u32>{6}));
    runScans(0, 1);
    if (c.cancel) immediate_.cancel(status_);
    std::array<u32, 6> buffer{};
    u32 bytes = 0;
    tStatus2 first;
    EXPECT_EQ(immediate_.read(buffer.data(), 1, first, bytes, c.timeoutValue, 3), 0u) << c.ending;
    EXPECT_EQ(first.getCode(), c.code) << c.ending;
    EXPECT_EQ(bytes, 12u) << c.ending;
    board_.step(1);
    buffer.fill(0);
    EXPECT_EQ(immediate_.read(buffer.data(), 1, status_, bytes, 0, 3), 1u) << c.ending;
    EXPECT_TRUE(status_.isSuccess()) << c.ending << ": " << status_.getCode();
    EXPECT_EQ(bytes, 24u) << c.ending;
    EXPECT_EQ(buffer, whole) << c.ending;
    // Left incomplete again, then armed: the board's first scan begins the first entry.
    board_.step(1);
    tStatus2 cut;
    EXPECT_EQ(immediate_.read(buffer.data(), 1, cut, bytes, c.timeoutValue, 3), 0u) << c.ending;
    immediate_.disarm(status_);
    runScans(0, 2);
    immediate_.arm(status_);
    buffer.fill(0);
    EXPECT_EQ(immediate_.read(buffer.data(), 1, status_, bytes, 0, 3), 1u) << c.ending;
    EXPECT_EQ(buffer, whole) << c.ending << ", after the arm";
    status_.clear();
    halt();
    immediate_.disarm(status_);
    immediate_.uncommit(status_);
    immediate_.detach(status_);
  }
}

// The FIFO that seemed empty when the fill stopped is asked once more: with a data notification
// counted and no more samples missing from the entry than the extra-read window, one more sample is
// read. This board's FIFO description gives a window of 3 (format 4 over word 2 of 1, less one); the
// catalog's rows give 0. The status register's answers are scripted: not empty for each sample the fill
// takes, then empty, then not empty; the FIFO holds the entry's six samples all along.
TEST_F(tImmediateTest, AFillThatStopsNearTheEntrysEndReadsOneMoreSampleAfterADataNotification) {
  constexpr u32 kNotEmpty = 0;
  constexpr u32 kEmpty = 0x1000;
  struct tCase {
    const char* what = nullptr;
    bool notified = false;
    std::initializer_list<u32> status;
    u32 bytes = 0;
  };
  const tCase cases[] = {
      {"two missing, notified", true, {kNotEmpty, kNotEmpty, kNotEmpty, kNotEmpty, kEmpty, kNotEmpty}, 20},
      {"three missing, notified", true, {kNotEmpty, kNotEmpty, kNotEmpty, kEmpty, kNotEmpty}, 16},
      {"two missing, no notification", false, {kNotEmpty, kNotEmpty, kNotEmpty, kNotEmpty, kEmpty}, 16},
      {"four missing, notified", true, {kNotEmpty, kNotEmpty, kEmpty, kNotEmpty}, 8},
  };
  const std::array<u32, 6> converted{sample(0, 0), sample(1, 0), sample(2, 0),
                                     sample(0, 1), sample(1, 1), sample(2, 1)};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    setChannels({0, 1, 2}, {0, 0, 1});
    tAIInputBoard::configureTiming(2, 31, 2);
    immediate_.disableReadOption1(status_);
    attachCommitArm();
    runScans(0, 2);
    if (c.notified) immediate_.handleInterrupt(nullptr, status_);
    board_.injectReads(nACQSIM::tSpaceId::controller, 0x104, 16, c.status);
    std::array<u32, 6> buffer{};
    u32 bytes = 0;
    tStatus2 cut;
    EXPECT_EQ(immediate_.read(buffer.data(), 1, cut, bytes, 0, 3), 0u);
    EXPECT_EQ(cut.getCode(), -200474) << "the entry is still short";
    EXPECT_EQ(bytes, c.bytes);
    std::array<u32, 6> expected{};
    std::copy_n(converted.begin(), c.bytes / 4, expected.begin());
    EXPECT_EQ(buffer, expected);
    status_.clear();
    halt();
    immediate_.disarm(status_);
    immediate_.uncommit(status_);
    immediate_.detach(status_);
  }
}

TEST_F(tImmediateTest, WithoutSamplesKindZeroGivesUpAndNoTimeOutFailsAtOnce) {
  configureTiming(2, 0);
  immediate_.disableReadOption1(status_);
  attachCommitArm(tBaseAIImmediateTransferPrimitive::kKindNoWait);
  u32 buffer[3] = {};
  u32 bytes = 0;
  EXPECT_EQ(immediate_.read(buffer, 3, status_, bytes, 0xFFFFFFFF, 3), 0u);
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_EQ(immediate_.scansRead(), 0u) << "an entry not completed is no scan";
  EXPECT_EQ(immediate_.read(buffer, 3, status_, bytes, 0, 3), 0u);
  EXPECT_EQ(status_.getCode(), -200474);
  EXPECT_FALSE(status_.getDescription() == nullptr) << "names the device";
}

TEST_F(tImmediateTest, APollingReadWaitsUntilTheSamplesComeOrTheDeadlinePasses) {
  configureTiming(2, 0);
  immediate_.disableReadOption1(status_);
  attachCommitArm();
  runScans(0, 0);
  // Exactly the two scans the read waits for: more could overflow the FIFO of 12 before it is read.
  stepper_ = std::thread([&] {
    for (int scan = 0; scan < 2; ++scan) {
      std::this_thread::yield();
      board_.step(1);
    }
  });
  std::array<u32, 6> buffer{};
  u32 bytes = 0;
  EXPECT_EQ(immediate_.read(buffer.data(), 6, status_, bytes, 0xFFFFFFFF, 3), 6u);
  EXPECT_EQ(buffer[5], sample(2, 1));
  stepper_.join();
  ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
  // Nothing more comes: the deadline of 5 ms passes while the clock moves on.
  halt();
  EXPECT_NE(fifo_.isEmpty(status_), 0u);
  std::atomic<bool> stop{false};
  stepper_ = std::thread([&] {
    while (!stop.load()) {
      clock_.advanceNs(100'000);
      std::this_thread::yield();
    }
  });
  EXPECT_EQ(immediate_.read(buffer.data(), 1, status_, bytes, 5, 3), 0u);
  EXPECT_EQ(status_.getCode(), -200474);
  stop = true;
}

TEST_F(tImmediateTest, AnOverflowOrAConverterErrorFoundAfterAReadFailsIt) {
  configureTiming(2, 0);
  immediate_.disableReadOption1(status_);
  attachCommitArm();
  input_.setOverrun(true);
  runScans(0, 6);
  u32 buffer[3] = {};
  u32 bytes = 0;
  immediate_.read(buffer, 3, status_, bytes, 0xFFFFFFFF, 3);
  EXPECT_EQ(status_.getCode(), -200010);
  tStatus2 second;
  input_.setOverrun(false);
  write(tInput::kFIFOClear, 16, 1);
  input_.injectADCError();
  board_.step(1);
  immediate_.read(buffer, 1, second, bytes, 0, 3);
  EXPECT_EQ(second.getCode(), -200019);
}

TEST_F(tImmediateTest, LateReadsAfterTheWarmUpAreErrorsOrWarningsStoredBare) {
  struct tCase {
    u32 warningOnly;
    i32 code;
  };
  for (const tCase c : {tCase{0, -209800}, tCase{1, 209800}}) {
    configureTiming(2, 0);
    immediate_.disableReadOption1(status_);
    immediate_.enableReadOption2(status_);
    immediate_.readParameterA = 1;
    immediate_.readParameterB = c.warningOnly;
    attachCommitArm();
    runScans(0, 3);
    u32 buffer[1] = {};
    u32 bytes = 0;
    immediate_.read(buffer, 1, status_, bytes, 0xFFFFFFFF, 3);
    immediate_.read(buffer, 1, status_, bytes, 0xFFFFFFFF, 3);
    EXPECT_TRUE(status_.isSuccess()) << "the first A + 1 reads are exempt";
    immediate_.read(buffer, 1, status_, bytes, 0xFFFFFFFF, 3);
    EXPECT_EQ(status_.getCode(), c.code);
    EXPECT_EQ(status_.getFile(), nullptr) << "stored without a raise record";
    status_.clear();
    immediate_.disarm(status_);
    immediate_.uncommit(status_);
    immediate_.detach(status_);
  }
}

TEST_F(tImmediateTest, ADrainKeepsTheNewestSamplesAndComparesSamplesWithTheFIFOSize) {
  configureTiming(2, 0);
  immediate_.disableReadOption1(status_);
  immediate_.enableReadOption3(status_);
  immediate_.enableReadOption2(status_);
  immediate_.readParameterA = 0;
  attachCommitArm();
  runScans(0, 3);
  u32 buffer[1] = {};
  u32 bytes = 0;
  // Nine samples of the 12 the FIFO holds: well within its size, though 36 bytes.
  EXPECT_EQ(immediate_.read(buffer, 1, status_, bytes, 0xFFFFFFFF, 3), 1u);
  EXPECT_TRUE(status_.isSuccess()) << status_.getCode() << ": the first read is exempt";
  EXPECT_EQ(buffer[0], sample(2, 2)) << "each pass reads into the same place";
  EXPECT_EQ(bytes, 4u);
  // A second, late drain of more than the FIFO holds.
  fifoDescription_.size = 4;
  nACQPM::tZarvoAIDeviceFIFOPrimitive small{&fifoDescription_, *resources_, status_};
  tBaseAIImmediateTransferPrimitive drained{&bus_, &guid_, frontEnd_, adc_, timing_, small, &ai_, status_};
  drained.disableReadOption1(status_);
  drained.enableReadOption3(status_);
  drained.enableReadOption2(status_);
  drained.readParameterA = 0;
  drained.attach(status_);
  drained.arm(status_);
  runScans(0, 2);
  drained.read(buffer, 1, status_, bytes, 0xFFFFFFFF, 3);
  board_.step(2);
  drained.read(buffer, 1, status_, bytes, 0xFFFFFFFF, 3);
  EXPECT_EQ(status_.getCode(), -200714);
  tStatus2 down;
  drained.detach(down);
}

TEST_F(tImmediateTest, ARetriggeredAcquisitionFinishesAfterItsScansAndThenRefusesReads) {
  // Three entries counted; the FIFO holds more, which a finished run does not read.
  configureTiming(3, 0, 2, 3);
  immediate_.disableReadOption1(status_);
  attachCommitArm(tBaseAIImmediateTransferPrimitive::kKindNoWait);
  u32 buffer[6] = {};
  u32 bytes = 0;
  EXPECT_EQ(immediate_.read(buffer, 6, status_, bytes, 0xFFFFFFFF, 3), 0u);
  EXPECT_EQ(immediate_.scansRead(), 0u);
  runScans(0, 2);
  EXPECT_EQ(immediate_.read(buffer, 6, status_, bytes, 0xFFFFFFFF, 3), 3u) << "finished after three";
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_EQ(immediate_.read(buffer, 1, status_, bytes, 0xFFFFFFFF, 3), 0u);
  EXPECT_EQ(status_.getCode(), -200278);
  // Arming again starts afresh.
  tStatus2 again;
  immediate_.arm(again);
  EXPECT_EQ(immediate_.read(buffer, 1, again, bytes, 0xFFFFFFFF, 3), 1u);
  EXPECT_TRUE(again.isSuccess());
}

TEST_F(tImmediateTest, AnEventReadSleepsOnTheClientsEventUntilItIsSignalledOrCancelled) {
  configureTiming(2, 0);
  immediate_.disableReadOption1(status_);
  immediate_.configuration = 0x5EED;
  attachCommitArm(tBaseAIImmediateTransferPrimitive::kKindEvent);
  u32 buffer[3] = {};
  u32 bytes = 0;
  EXPECT_EQ(immediate_.read(buffer, 1, status_, bytes, 0xFFFFFFFF, 3), 0u);
  EXPECT_EQ(status_.getCode(), -50004) << "the client has not handed over its event";
  status_.clear();
  i32 code = 0;
  const u64 handle = nKOSVA::syncCreateClientEvent(&code);
  u64 request[2] = {0x5EED, handle};
  u32 out[9] = {};
  u32 written = 0;
  ASSERT_TRUE(nKOSVA::sendSocketRequest(kSocketName, request, 16, out, 36, &written, 3, 0, &code));
  EXPECT_EQ(code, 0);
  // The client's signal ends the wait; the samples are then read as they come.
  runScans(0, 0);
  stepper_ = std::thread([&] {
    nKOSVA::syncSetClientEvent(handle);
    for (int i = 0; i < 3; ++i) board_.step(1);
  });
  EXPECT_EQ(immediate_.read(buffer, 3, status_, bytes, 0xFFFFFFFF, 3), 3u);
  EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
  stepper_.join();
  // A cancel from another thread ends a wait for ever.
  halt();
  while (fifo_.isEmpty(status_) == 0) immediate_.read(buffer, 1, status_, bytes, 0xFFFFFFFF, 3);
  stepper_ = std::thread([&] {
    tStatus2 cancel;
    immediate_.cancel(cancel);
  });
  EXPECT_EQ(immediate_.read(buffer, 1, status_, bytes, 0xFFFFFFFF, 3), 0u);
  EXPECT_TRUE(status_.isSuccess());
  stepper_.join();
  immediate_.disarm(status_);
  immediate_.uncommit(status_);
  immediate_.detach(status_);
  nKOSVA::syncDestroyClientEvent(handle);
  EXPECT_EQ(nKOSVA::clientEventCount(), 0u);
}

TEST_F(tImmediateTest, AClientsEventRequestLeavesTheWaitOfAPollingReadInPlace) {
  configureTiming(2, 0);
  immediate_.disableReadOption1(status_);
  immediate_.configuration = 0x5EED;
  attachCommitArm();
  board_.clearLog();
  // The read polls the empty FIFO for ever, on its own thread, until it is cancelled.
  startRead();
  while (board_.accessLog(nACQSIM::tSpaceId::controller).empty()) std::this_thread::yield();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(handOverEvent(0), 0);
  immediate_.cancel(status_);
  stepper_.join();
  EXPECT_EQ(readCompleted_, 0u);
  EXPECT_TRUE(readStatus_.isSuccess()) << readStatus_.getCode();
}

// The client hands over a new event while a read sleeps on the old one: the read wakes, and the old
// event is closed only once the read has let it go.
TEST_F(tImmediateTest, AClientsNewEventWakesAReadAsleepOnTheOldOne) {
  configureTiming(2, 0);
  immediate_.disableReadOption1(status_);
  immediate_.configuration = 0x5EED;
  attachCommitArm(tBaseAIImmediateTransferPrimitive::kKindEvent);
  i32 code = 0;
  const u64 first = nKOSVA::syncCreateClientEvent(&code);
  const u64 second = nKOSVA::syncCreateClientEvent(&code);
  EXPECT_EQ(handOverEvent(first), 0);
  runScans(0, 0);
  board_.clearLog();
  startRead();
  // The read looked at the empty FIFO; give it a moment to fall asleep on the first event.
  while (board_.accessLog(nACQSIM::tSpaceId::controller).empty()) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(handOverEvent(second), 0);
  // Woken, the read takes the samples as they come.
  for (int i = 0; i < 5000 && !readDone_; ++i) {
    board_.step(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(readDone_) << "the read still sleeps on the event it was given first";
  if (!readDone_) nKOSVA::syncSetClientEvent(first);
  stepper_.join();
  EXPECT_EQ(readCompleted_, 1u);
  EXPECT_TRUE(readStatus_.isSuccess()) << readStatus_.getCode();
  immediate_.disarm(status_);
  immediate_.uncommit(status_);
  immediate_.detach(status_);
  nKOSVA::syncDestroyClientEvent(first);
  nKOSVA::syncDestroyClientEvent(second);
  EXPECT_EQ(nKOSVA::clientEventCount(), 0u);
}

TEST_F(tImmediateTest, TheClientAsksForThePlanAndTheSettingsWithTheTag) {
  setChannels({0, 1, 2}, {});
  configureTiming(2, 0);
  immediate_.configuration = 0x5EED;
  immediate_.readParameterA = 7;
  attachCommitArm();
  EXPECT_EQ(immediate_.isSocketRegistered(), 1u);
  struct tCase {
    u64 tag, argument;
    u32 inputSize, outputSize, code;
    i32 status;
    u32 written;
    std::vector<u32> words;
  };
  const tCase cases[] = {
      {0x5EED, 0, 16, 36, 1, 0, 36, {3}},
      {0x5EED, 3, 16, 44, 2, 0, 44, {1, 0, 7, 0, 0, 1, 0xFFFFFFFF, 4, 1, 1, 1}},
      {0x5EED, 3, 16, 36, 2, -223749, 36, {}},
      {0x5EED, 2, 16, 44, 2, -223749, 36, {}},
      {0x5EEE, 0, 16, 36, 1, -223749, 0, {}},
      {0x5EED, 0, 24, 36, 1, -223749, 0, {}},
      {0x5EED, 0, 16, 36, 9, -223749, 36, {}},
  };
  for (const tCase& c : cases) {
    u64 request[3] = {c.tag, c.argument, 0};
    std::array<u32, 11> out{};
    u32 written = 0;
    i32 code = 0;
    ASSERT_TRUE(nKOSVA::sendSocketRequest(kSocketName, request, c.inputSize, out.data(), c.outputSize,
                                          &written, c.code, 0, &code));
    EXPECT_EQ(code, c.status) << c.code;
    EXPECT_EQ(written, c.written) << c.code;
    for (std::size_t i = 0; i < c.words.size(); ++i) EXPECT_EQ(out[i], c.words[i]) << c.code << " word " << i;
  }
  immediate_.uncommit(status_);
  EXPECT_EQ(immediate_.isSocketRegistered(), 0u);
}

TEST_F(tImmediateTest, StopAndTheDeferredDataNotificationReportDoneOnlyToAnAction) {
  immediate_.stop(status_);
  immediate_.handleDeferred(nullptr, status_);
  EXPECT_TRUE(status_.isSuccess()) << "no action: nothing to report to";
  tEvents events;
  immediate_.setSoftwareAction(&events, status_);
  immediate_.stop(status_);
  immediate_.handleDeferred(nullptr, status_);
  EXPECT_EQ(events.kinds, (std::vector<u32>{1, 1}));
  immediate_.disableReadOption1(status_);
  nACQRT100::tAITimingConfig record = timing_.record();
  record.item4 = 1;
  timing_.configure(record, status_);
  immediate_.stop(status_);
  immediate_.handleDeferred(nullptr, status_);
  EXPECT_EQ(events.kinds, (std::vector<u32>{1, 1, 1})) << "a retrigger-stopped run ends by stop only";
}

}  // namespace
