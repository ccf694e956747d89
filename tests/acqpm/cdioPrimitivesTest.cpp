// The correlated digital FIFOs and transfers on the virtual PCI board: register traces, the sources
// each FIFO enables for its listeners, finite and stopped transfers by interrupt, programmed I/O and
// DMA end reports, and the output FIFO's completion thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ertrc/newObject.h"
#include "platform/kosva/tClock.h"
#include "simulator/pci/tVirtualCorrelatedDigital.h"
#include "source/acqpm/zarvo/cdio/tZarvoCDIOSet.h"
#include "tests/acqpm/zarvoBoard.h"

using nACQSIM::tVirtualCorrelatedDigital;
using nACQTEST::w32;
using nACQTEST::w8;
using nERTRC100::tStatus2;

namespace {

constexpr u32 kDepth = 16;

// Collects what a transfer reports and, for input, moves FIFO bytes into a vector of words.
class tMover final : public nACQPM::iCDIODataMover,
                     public nACQPM::iCDIOEndObserver,
                     public nACQPM::iCDIODoneNotifier {
 public:
  explicit tMover(nACQPM::tBaseCDI_FIFOPrimitive* in, nACQPM::tBaseCDO_FIFOPrimitive* out = nullptr)
      : in_(in), out_(out) {}
  u32 move(u32 byteCount, tStatus2& status) override {
    std::vector<u8> bytes(byteCount);
    if (in_ != nullptr) {
      // A stream with room for fewer bytes takes only those.
      const u32 taken = std::min(byteCount, room.load());
      room -= taken;
      const u32 stored = in_->readSamples(bytes.data(), taken, status);
      const std::scoped_lock guard(lock_);
      for (u32 k = 0; k + 4 <= stored; k += 4)
        words_.push_back(bytes[k] | bytes[k + 1] << 8 | bytes[k + 2] << 16 | u32(bytes[k + 3]) << 24);
      return stored;
    }
    const std::scoped_lock guard(lock_);
    u32 taken = 0;
    while (taken < byteCount && next_ < source_.size()) {
      const u32 word = source_[next_++];
      for (u32 k = 0; k < 4; ++k) bytes[taken + k] = u8(word >> (8 * k));
      taken += 4;
    }
    return out_->writeSamples(bytes.data(), taken, status);
  }
  void end(const tStatus2& endStatus, tStatus2&) override { record(endStatus); }
  void transferEnded(const tStatus2& endStatus, tStatus2&) override { record(endStatus); }
  void attach(nACQPM::tPrimitive*, tStatus2&) override { attached.fetch_add(1); }
  void notifyDone(const tStatus2&) override { done.fetch_add(1); }

  void supply(std::vector<u32> words) {
    const std::scoped_lock guard(lock_);
    source_ = std::move(words);
  }
  std::vector<u32> words() {
    const std::scoped_lock guard(lock_);
    return words_;
  }
  std::vector<i32> ends() {
    const std::scoped_lock guard(lock_);
    return ends_;
  }

  std::atomic<u32> room{0xFFFFFFFF};
  std::atomic<u32> reports{0};
  std::atomic<u32> attached{0};
  std::atomic<u32> done{0};

 private:
  void record(const tStatus2& endStatus) {
    const std::scoped_lock guard(lock_);
    ends_.push_back(endStatus.getCode());
    reports.fetch_add(1);
  }
  nACQPM::tBaseCDI_FIFOPrimitive* in_;
  nACQPM::tBaseCDO_FIFOPrimitive* out_;
  std::mutex lock_;
  std::vector<u32> words_;
  std::vector<i32> ends_;
  std::vector<u32> source_;
  std::size_t next_ = 0;
};

class tCDIOTest : public nACQTEST::tZarvoBoard {
 protected:
  tCDIOTest() {
    board_.clearLog();
    virtual_.setInputInstrument(true);
  }
  ~tCDIOTest() override { set_.reset(); }

  // Steps the board until `done()` holds, at most `bound` of real time: the board's interrupt thread
  // and the completion thread run meanwhile.
  template <class Done>
  bool stepUntil(Done done, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      board_.step(1);
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return done();
  }
  // A finite generation of `waveform` by interrupt, its first `prefill` samples moved before the start,
  // run until it reports its end: every sample is driven and the end reported once, with success.
  void generateByInterrupt(nACQPM::tBaseCDO_FIFOPrimitive& out,
                           nACQPM::tBaseCDOInterruptTransferPrimitive& transfer,
                           const std::vector<u32>& waveform, u32 prefill) {
    tMover mover(nullptr, &out);
    mover.supply(waveform);
    transfer.dataMover = &mover;
    transfer.sampleMode = 1;
    transfer.targetSamples = u32(waveform.size());
    transfer.blockSamples = 8;
    transfer.maxSamplesPerPass = 1000;
    out.interruptMode = 1;
    transfer.addListeners(status_);
    out.commit(status_);
    out.clearFIFO(status_);
    transfer.samplesMoved = mover.move(4 * prefill, status_) / 4;
    out.start(status_);
    transfer.start(status_);
    ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
    ASSERT_TRUE(stepUntil([&] { return mover.reports.load() == 1; }))
        << transfer.samplesMoved << " " << virtual_.outputWords().size() << " " << virtual_.outputCount()
        << " " << transfer.completionPending << " " << out.isThreadStarted();
    EXPECT_EQ(virtual_.outputWords(), waveform);
    EXPECT_EQ(mover.ends(), std::vector<i32>{0});
    transfer.stop(status_);
    EXPECT_TRUE(status_.isSuccess());
    EXPECT_EQ(mover.reports.load(), 1u);
    out.stop(status_);
    out.uncommit(status_);
    transfer.unlink(status_);
    transfer.dataMover = nullptr;
    EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
  }
  std::vector<nACQSIM::tAccess> commandWrites() {
    std::vector<nACQSIM::tAccess> writes;
    for (const nACQSIM::tAccess& a : log()) {
      if (a.direction == nACQSIM::tDirection::write && (a.offset == 0x224 || a.offset == 0x007))
        writes.push_back(a);
    }
    return writes;
  }

  nACQSIM::tVirtualDigitalLines lines_{board_};
  nACQSIM::tVirtualDmaEngine dma_{board_};
  tVirtualCorrelatedDigital virtual_{board_, lines_, dma_, kDepth};
  nACQPM::tCDIOFIFOConfig config_{kDepth, 7, 4};
  nACQPM::tDeviceSyncContext sync_;
  std::unique_ptr<nACQPM::tZarvoCDIOSet> set_ =
      nERTRC100::makeOwned<nACQPM::tZarvoCDIOSet>(status_, &config_, *resources_, &sync_, status_);
};

u32 pattern(u64 k) { return tVirtualCorrelatedDigital::inputPattern(k); }

TEST_F(tCDIOTest, TheDMASelectKeepsTheOtherFIFOsNibbleAndRefusesChannelsAbove15) {
  ASSERT_TRUE(set_->isComplete());
  set_->cdiFIFO()->startDMA(4, status_);
  set_->cdoFIFO()->startDMA(0, status_);
  EXPECT_EQ(board_.written(nACQSIM::tSpaceId::controller, 0x007, 8), 0x13u);
  set_->cdiFIFO()->stopDMA(4, status_);
  set_->cdoFIFO()->startDMA(15, status_);
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_EQ(commandWrites(), (std::vector<nACQSIM::tAccess>{w8(0x007, 0x03), w8(0x007, 0x13), w8(0x007, 0x10),
                                                            w8(0x007, 0x00)}));
  board_.clearLog();
  set_->cdiFIFO()->startDMA(16, status_);
  EXPECT_EQ(status_.getCode(), -50005);
  EXPECT_TRUE(commandWrites().empty());
}

TEST_F(tCDIOTest, ConfigurationBitsAreWrittenOnlyForValuesThatSetThem) {
  nACQPM::tZarvoCDI_FIFOPrimitive& in = *set_->cdiFIFO();
  in.applyInterruptMode(status_);  // not set: nothing
  in.interruptMode = 1;
  in.applyInterruptMode(status_);
  in.settingA = 0;
  in.applySettingA(status_);
  nACQPM::tZarvoCDO_FIFOPrimitive& out = *set_->cdoFIFO();
  out.interruptMode = 1;
  out.applyInterruptMode(status_);
  out.modeBit8 = 1;
  out.applyModeBit8(status_);
  ASSERT_TRUE(status_.isSuccess());
  std::vector<nACQSIM::tAccess> writes;
  for (const nACQSIM::tAccess& a : log()) {
    if (a.direction == nACQSIM::tDirection::write) writes.push_back(a);
  }
  EXPECT_EQ(writes, (std::vector<nACQSIM::tAccess>{w32(0x228, 0x800), w32(0x22C, 0x800), w32(0x22C, 0x900)}));
  EXPECT_TRUE(in.getInterruptMode(status_));
  EXPECT_EQ(out.getInterruptMode(status_), 1u);
}

TEST_F(tCDIOTest, TheInputFIFOAttachesAndEnablesOnlyTheListsThatAreListenedTo) {
  nACQPM::tZarvoCDI_FIFOPrimitive& in = *set_->cdiFIFO();
  in.interruptMode = 0;
  // No listener: the configuration bits only.
  in.commit(status_);
  in.start(status_);
  in.stop(status_);
  in.uncommit(status_);
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_TRUE(commandWrites().empty());
  EXPECT_EQ(bus_.interruptConnectionCount(), 0u);
  // The DMA transfer listens to the stop and error conditions: their shared strobe enables both.
  nACQPM::tBaseCDI_DMATransferPrimitive& dma = *set_->cdiDMA();
  dma.setChannelIndex(1);
  dma.link(status_);
  in.commit(status_);
  in.start(status_);
  EXPECT_EQ(in.getState(), 3u);
  EXPECT_EQ(bus_.interruptConnectionCount(), 1u);
  in.stop(status_);
  in.uncommit(status_);
  dma.unlink(status_);
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_EQ(commandWrites(), (std::vector<nACQSIM::tAccess>{w32(0x224, 0x100), w32(0x224, 0x100),
                                                            w32(0x224, 0x200), w32(0x224, 0x200)}));
  EXPECT_EQ(bus_.interruptConnectionCount(), 0u);
}

// Finite input by interrupt: whole blocks while more than half a FIFO remains, then single samples.
TEST_F(tCDIOTest, AFiniteInterruptTransferMeetsItsTargetAndRestoresTheBlockModeAtStop) {
  nACQPM::tZarvoCDI_FIFOPrimitive& in = *set_->cdiFIFO();
  nACQPM::tBaseCDIInterruptTransferPrimitive& transfer = *set_->cdiInterrupt();
  tMover mover(&in);
  transfer.dataMover = &mover;
  transfer.sampleMode = 1;
  transfer.targetSamples = 21;
  transfer.blockSamples = 8;
  transfer.maxSamplesPerPass = 1000;
  in.interruptMode = 1;
  transfer.addListeners(status_);
  transfer.state = 2;
  ASSERT_TRUE(transfer.isConsistent());
  in.commit(status_);
  in.start(status_);
  transfer.start(status_);
  ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
  ASSERT_TRUE(stepUntil([&] { return mover.reports.load() == 1; }));
  std::vector<u32> expected;
  for (u64 k = 0; k < 21; ++k) expected.push_back(pattern(k));
  EXPECT_EQ(mover.words(), expected);
  EXPECT_EQ(mover.ends(), std::vector<i32>{0});
  EXPECT_EQ(transfer.finished.load(), 1u);
  EXPECT_EQ(transfer.blockSamples, 1u);
  EXPECT_FALSE(in.getInterruptMode(status_));
  transfer.stop(status_);
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_EQ(mover.reports.load(), 1u);
  EXPECT_EQ(transfer.blockSamples, 8u);
  EXPECT_TRUE(in.getInterruptMode(status_));
  in.stop(status_);
  in.uncommit(status_);
  transfer.unlink(status_);
  EXPECT_EQ(bus_.interruptConnectionCount(), 0u);
}

TEST_F(tCDIOTest, AnInterruptTransferStoppedEarlyWarnsAndReportsOnce) {
  nACQPM::tZarvoCDI_FIFOPrimitive& in = *set_->cdiFIFO();
  nACQPM::tBaseCDIInterruptTransferPrimitive& transfer = *set_->cdiInterrupt();
  tMover mover(&in);
  transfer.dataMover = &mover;
  transfer.sampleMode = 1;
  transfer.targetSamples = 1000;
  transfer.blockSamples = 0;  // a block of 0 would loop for ever at interrupt level
  transfer.maxSamplesPerPass = 100;
  in.interruptMode = 0;
  transfer.addListeners(status_);
  in.commit(status_);
  in.start(status_);
  transfer.start(status_);
  ASSERT_TRUE(stepUntil([&] { return mover.reports.load() == 1; }));
  EXPECT_EQ(mover.ends(), std::vector<i32>{-50005});
  transfer.stop(status_);
  EXPECT_EQ(status_.getCode(), 200010);
  EXPECT_EQ(mover.reports.load(), 1u);
  in.stop(status_);
  in.uncommit(status_);
  transfer.unlink(status_);
}

// How a transfer by interrupt ends, in block mode (half a FIFO at a time).
struct tInterruptEnd {
  const char* name;
  u32 sampleMode;
  u32 targetSamples;
  u32 maxSamplesPerPass;
  u32 stream;     // input: the bytes the stream takes; output: the words it supplies
  i32 condition;  // a tVirtualCorrelatedDigital::tCondition raised before the first tick, or -1
  i32 end;
  i32 wordsMoved;  // input: the samples the stream got; -1: not fixed
  u32 blockSamples = 8;
};

class tInterruptEndTest : public tCDIOTest, public ::testing::WithParamInterface<tInterruptEnd> {
 protected:
  // Runs the transfer until it has reported its end once, which must be the case's, and stops it; the
  // stop must report nothing more.
  template <class FIFO, class Transfer>
  void runToItsEnd(FIFO& fifo, Transfer& transfer, tMover& mover) {
    const tInterruptEnd& c = GetParam();
    transfer.dataMover = &mover;
    transfer.sampleMode = c.sampleMode;
    transfer.targetSamples = c.targetSamples;
    transfer.blockSamples = c.blockSamples;
    transfer.maxSamplesPerPass = c.maxSamplesPerPass;
    fifo.interruptMode = 1;
    transfer.addListeners(status_);
    fifo.commit(status_);
    fifo.start(status_);
    transfer.start(status_);
    ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
    if (c.condition >= 0) virtual_.raiseCondition(tVirtualCorrelatedDigital::tCondition(c.condition));
    ASSERT_TRUE(stepUntil([&] { return mover.reports.load() == 1; }));
    EXPECT_EQ(mover.ends(), std::vector<i32>{c.end});
    transfer.stop(status_);
    EXPECT_EQ(mover.reports.load(), 1u);
    fifo.stop(status_);
    fifo.uncommit(status_);
    transfer.unlink(status_);
    EXPECT_EQ(bus_.interruptConnectionCount(), 0u);
  }
};

using tCDIInterruptEndTest = tInterruptEndTest;

TEST_P(tCDIInterruptEndTest, EndsOnceWithWhatStoppedIt) {
  nACQPM::tZarvoCDI_FIFOPrimitive& in = *set_->cdiFIFO();
  tMover mover(&in);
  mover.room = GetParam().stream;
  runToItsEnd(in, *set_->cdiInterrupt(), mover);
  if (GetParam().wordsMoved < 0) return;
  std::vector<u32> expected;
  for (i32 k = 0; k < GetParam().wordsMoved; ++k) expected.push_back(pattern(u64(k)));
  EXPECT_EQ(mover.words(), expected);
}

std::string caseName(const ::testing::TestParamInfo<tInterruptEnd>& each) { return each.param.name; }
constexpr i32 kNoCondition = -1;
constexpr i32 kInputStop = i32(tVirtualCorrelatedDigital::tCondition::inputStop);
constexpr i32 kInputError = i32(tVirtualCorrelatedDigital::tCondition::inputError);

INSTANTIATE_TEST_SUITE_P(Ends, tCDIInterruptEndTest,
                         ::testing::Values(
                             // A finite target below one block: the first pass moves only what remains.
                             tInterruptEnd{"TargetBelowABlock", 1, 5, 1000, 0xFFFFFFFF, kNoCondition, 0, 5},
                             tInterruptEnd{"StreamTakesLess", 0, 0, 1000, 12, kNoCondition, -200222, 3},
                             tInterruptEnd{"StopCondition", 0, 0, 1000, 0xFFFFFFFF, kInputStop, -200010, 8},
                             tInterruptEnd{"PassLimit", 0, 0, 8, 0xFFFFFFFF, kNoCondition, -200322, 8},
                             tInterruptEnd{"ErrorCondition", 0, 0, 1000, 0xFFFFFFFF, kInputError, -200715,
                                           -1}),
                         caseName);

TEST_F(tCDIOTest, ImmediateReadsTimeOutKeepTheNewestAndEndAtTheTarget) {
  nACQPM::tZarvoCDI_FIFOPrimitive& in = *set_->cdiFIFO();
  nACQPM::tBaseCDIImmediateTransferPrimitive& transfer = *set_->cdiImmediate();
  tMover notifier(&in);
  transfer.doneNotifier = &notifier;
  u32 words[4] = {};
  transfer.timeout.start(0, 3, status_);
  transfer.start(status_);
  EXPECT_EQ(transfer.read(reinterpret_cast<u8*>(words), 4, status_), 0u);
  EXPECT_EQ(status_.getCode(), -200474);
  status_.clear();
  // Six samples waiting, four asked for: the newest four stay, with warning 209800.
  in.startFIFO(status_);
  board_.step(6);
  in.stopFIFO(status_);
  transfer.keepLatest = 1;
  transfer.timeout.start(0xFFFFFFFF, 3, status_);
  EXPECT_EQ(transfer.read(reinterpret_cast<u8*>(words), 4, status_), 4u);
  EXPECT_EQ(status_.getCode(), 209800);
  EXPECT_EQ(std::vector<u32>(words, words + 4),
            (std::vector<u32>{pattern(2), pattern(3), pattern(4), pattern(5)}));
  status_.clear();
  // A time-out after two samples answers the two it stored.
  transfer.keepLatest = 0;
  in.startFIFO(status_);
  board_.step(2);
  in.stopFIFO(status_);
  transfer.timeout.start(0, 3, status_);
  EXPECT_EQ(transfer.read(reinterpret_cast<u8*>(words), 4, status_), 2u);
  EXPECT_EQ(status_.getCode(), -200474);
  EXPECT_EQ(words[1], pattern(1));
  status_.clear();
  // A finite target of 3: the read ends there, done is told once, and the next read fails.
  transfer.sampleMode = 1;
  transfer.targetSamples = 3;
  transfer.start(status_);
  in.startFIFO(status_);
  board_.step(4);
  transfer.timeout.start(0xFFFFFFFF, 3, status_);
  EXPECT_EQ(transfer.read(reinterpret_cast<u8*>(words), 4, status_), 3u);
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_EQ(notifier.done.load(), 1u);
  EXPECT_EQ(transfer.read(reinterpret_cast<u8*>(words), 4, status_), 0u);
  EXPECT_EQ(status_.getCode(), -200278);
  status_.clear();
  transfer.stop(status_);
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_EQ(notifier.done.load(), 1u);
  // Asked for no sample, a read that keeps the newest gives up none and writes nothing.
  transfer.sampleMode = 0;
  transfer.keepLatest = 1;
  transfer.start(status_);
  in.startFIFO(status_);
  board_.step(2);
  in.stopFIFO(status_);
  words[0] = 0xA5A5A5A5;
  transfer.timeout.start(0xFFFFFFFF, 3, status_);
  EXPECT_EQ(transfer.read(reinterpret_cast<u8*>(words + 1), 0, status_), 0u);
  EXPECT_EQ(status_.getCode(), 209800);
  EXPECT_EQ(words[0], 0xA5A5A5A5u);
  EXPECT_FALSE(in.isEmpty(status_));
}

TEST_F(tCDIOTest, ADMATransferEndedByTheStopConditionReportsOnceAndAbortSilencesTheWarning) {
  nACQPM::tZarvoCDI_FIFOPrimitive& in = *set_->cdiFIFO();
  nACQPM::tBaseCDI_DMATransferPrimitive& dma = *set_->cdiDMA();
  tMover observer(&in);
  dma.setSampleMode(1, status_);
  dma.setEndObserver(&observer, status_);
  dma.setChannelIndex(2);
  dma.link(status_);
  EXPECT_EQ(observer.attached.load(), 1u);
  dma.setSampleMode(0, status_);
  EXPECT_EQ(status_.getCode(), -223748);
  status_.clear();
  in.interruptMode = 0;
  in.commit(status_);
  dma.commit(status_);
  dma.arm(status_);
  in.start(status_);
  dma.start(status_);
  ASSERT_TRUE(status_.isSuccess());
  virtual_.raiseCondition(tVirtualCorrelatedDigital::tCondition::inputStop);
  ASSERT_TRUE(stepUntil([&] { return observer.reports.load() == 1; }));
  dma.stop(status_);
  EXPECT_EQ(status_.getCode(), 200010);
  EXPECT_EQ(observer.ends(), std::vector<i32>{-200010});
  status_.clear();
  // A second run: all data moved, the coordinator aborts; the stop then reports success.
  dma.disarm(status_);
  dma.arm(status_);
  dma.abort(status_);
  dma.stop(status_);
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_EQ(observer.ends(), (std::vector<i32>{-200010, 0}));
  dma.disarm(status_);
  dma.uncommit(status_);
  in.stop(status_);
  in.uncommit(status_);
  dma.unlink(status_);
  EXPECT_EQ(dma.getState(), 1u);
}

// Output by programmed writes, read back on the lines: a finite generation ends when the FIFO has
// run empty after its last sample, told on the completion thread.
TEST_F(tCDIOTest, AFiniteImmediateGenerationEndsWhenItsFIFORunsEmpty) {
  nACQPM::tZarvoCDO_FIFOPrimitive& out = *set_->cdoFIFO();
  nACQPM::tBaseCDOImmediateTransferPrimitive& transfer = *set_->cdoImmediate();
  tMover notifier(nullptr, &out);
  transfer.doneNotifier = &notifier;
  transfer.sampleMode = 1;
  transfer.targetSamples = 5;
  out.interruptMode = 2;
  transfer.commit(status_);
  transfer.arm(status_);
  out.commit(status_);
  EXPECT_EQ(out.isThreadStarted(), 1u);
  out.start(status_);
  transfer.start(status_);
  out.startFIFO(status_);
  const u32 words[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
  transfer.timeout.start(0xFFFFFFFF, 3, status_);
  EXPECT_EQ(transfer.write(5, reinterpret_cast<const u8*>(words), status_), 5u);
  ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
  ASSERT_TRUE(stepUntil([&] { return notifier.done.load() == 1; }));
  EXPECT_EQ(virtual_.outputWords(), (std::vector<u32>{0x11, 0x22, 0x33, 0x44, 0x55}));
  EXPECT_EQ(transfer.write(1, reinterpret_cast<const u8*>(words), status_), 0u);
  EXPECT_EQ(status_.getCode(), -200288);
  status_.clear();
  out.stop(status_);
  transfer.uncommit(status_);
  out.uncommit(status_);
  EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
  EXPECT_EQ(out.isThreadStarted(), 0u);
  EXPECT_EQ(notifier.done.load(), 1u);
}

TEST_F(tCDIOTest, AnImmediateGenerationStoppedBeforeItsTargetWarns) {
  nACQPM::tZarvoCDO_FIFOPrimitive& out = *set_->cdoFIFO();
  nACQPM::tBaseCDOImmediateTransferPrimitive& transfer = *set_->cdoImmediate();
  tMover notifier(nullptr, &out);
  transfer.doneNotifier = &notifier;
  transfer.sampleMode = 1;
  transfer.targetSamples = 5;
  out.interruptMode = 2;
  transfer.commit(status_);
  transfer.arm(status_);
  // The observer leaves before the FIFO's uncommit: the thread still ends there.
  out.commit(status_);
  out.start(status_);
  transfer.start(status_);
  const u32 word = 0x5A;
  transfer.timeout.start(0xFFFFFFFF, 3, status_);
  EXPECT_EQ(transfer.writeOne(reinterpret_cast<const u8*>(&word), status_), 1u);
  out.startFIFO(status_);
  board_.step(1);
  transfer.stop(status_);
  EXPECT_EQ(status_.getCode(), 200010);
  EXPECT_EQ(notifier.done.load(), 1u);
  status_.clear();
  out.stop(status_);
  transfer.uncommit(status_);
  out.uncommit(status_);
  EXPECT_EQ(out.isThreadStarted(), 0u);
  EXPECT_EQ(virtual_.outputWords(), std::vector<u32>{0x5A});
}

TEST_F(tCDIOTest, WritingEachSampleStrobesOutWhatIsLeftAndWaitsForEverySample) {
  nACQPM::tZarvoCDO_FIFOPrimitive& out = *set_->cdoFIFO();
  nACQPM::tBaseCDOImmediateTransferPrimitive& transfer = *set_->cdoImmediate();
  transfer.sampleMode = 0;
  out.interruptMode = 2;
  transfer.commit(status_);
  transfer.arm(status_);
  out.commit(status_);
  out.start(status_);
  transfer.start(status_);
  // Two samples left over in a FIFO that does not run.
  const u32 old[2] = {0x11, 0x22};
  transfer.timeout.start(0xFFFFFFFF, 3, status_);
  EXPECT_EQ(transfer.write(2, reinterpret_cast<const u8*>(old), status_), 2u);
  {
    // The leftovers are strobed out; the new sample never leaves, and the deadline passes.
    nKOSVA::tManualClock clock;
    nKOSVA::tClockOverride installed(clock);
    transfer.timeout.start(5, 3, status_);
    std::atomic<bool> returned{false};
    std::thread ticker([&] {
      while (!returned.load()) {
        if (virtual_.outputWords().size() == 2 && virtual_.outputCount() == 1) clock.advanceNs(1'000'000);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    });
    const u32 next = 0x33;
    EXPECT_EQ(transfer.writeEachSample(1, reinterpret_cast<const u8*>(&next), status_), 1u);
    returned = true;
    ticker.join();
    EXPECT_EQ(status_.getCode(), -200474);
    EXPECT_EQ(virtual_.outputWords(), (std::vector<u32>{0x11, 0x22}));
  }
  // Running, each sample leaves before the next goes in; flag 4 is cleared with warning 209801.
  status_.clear();
  out.startFIFO(status_);
  virtual_.raiseCondition(tVirtualCorrelatedDigital::tCondition::outputFlag4);
  transfer.timeout.start(0xFFFFFFFF, 3, status_);
  std::atomic<bool> returned{false};
  std::thread clocking([&] {
    while (!returned.load()) {
      board_.step(1);
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  const u32 more[2] = {0x44, 0x55};
  EXPECT_EQ(transfer.writeEachSample(2, reinterpret_cast<const u8*>(more), status_), 2u);
  returned = true;
  clocking.join();
  EXPECT_EQ(status_.getCode(), 209801);
  EXPECT_FALSE(out.isFlag4Set(status_));
  EXPECT_EQ(virtual_.outputWords(), (std::vector<u32>{0x11, 0x22, 0x33, 0x44, 0x55}));
  status_.clear();
  transfer.stop(status_);
  out.stop(status_);
  transfer.uncommit(status_);
  out.uncommit(status_);
  EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
}

// Output by interrupt: the prefill and the data requests fill the FIFO; the poll ends it once empty.
TEST_F(tCDIOTest, AFiniteInterruptGenerationDrivesEverySampleAndEndsOnce) {
  std::vector<u32> waveform;
  for (u32 k = 0; k < 37; ++k) waveform.push_back(0xA0000000 | k);
  generateByInterrupt(*set_->cdoFIFO(), *set_->cdoInterrupt(), waveform, 8);
  EXPECT_EQ(bus_.interruptConnectionCount(), 0u);
}

// Serves the output data request on the caller's thread the moment it is enabled, as a board whose
// FIFO can already take a block raises it, and hands every other source on to the board's.
class tRequestOnEnable final : public nACQPM::iCDIOInterruptSources {
 public:
  explicit tRequestOnEnable(nACQPM::iCDIOInterruptSources& board) : board_(board) {}
  void enable(u32 source, tStatus2& status) override {
    if (source != kRequest) return board_.enable(source, status);
    if (primary_ != nullptr && primary_->handleInterrupt({}) == nIRQSV100::kInterruptHandledDeferred &&
        secondary_ != nullptr)
      secondary_->handleDeferredInterrupt();
  }
  void disable(u32 source, tStatus2* status) override {
    if (source != kRequest) board_.disable(source, status);
  }
  void detachPrimary(u32 source, tStatus2& status) override {
    if (source != kRequest) return board_.detachPrimary(source, status);
    primary_ = nullptr;
  }
  void detach(u32 source, tStatus2& status) override {
    if (source != kRequest) return board_.detach(source, status);
    primary_ = nullptr;
    secondary_ = nullptr;
  }
  void attachPrimary(u32 source, nIRQSV100::iInterruptHandler* primary, tStatus2& status) override {
    if (source != kRequest) return board_.attachPrimary(source, primary, status);
    primary_ = primary;
  }
  void attach(u32 source, nIRQSV100::iInterruptHandler* primary,
              nIRQSV100::iSecondaryInterruptHandler* secondary, tStatus2& status) override {
    if (source != kRequest) return board_.attach(source, primary, secondary, status);
    primary_ = primary;
    secondary_ = secondary;
  }

 private:
  static constexpr u32 kRequest = nACQPM::nCDIOSource::kOutputDataRequest;
  nACQPM::iCDIOInterruptSources& board_;
  nIRQSV100::iInterruptHandler* primary_ = nullptr;
  nIRQSV100::iSecondaryInterruptHandler* secondary_ = nullptr;
};

// A pattern that fits the prefill: the FIFO asks for data as soon as its start enables the request,
// before that start has returned. The transfer has nothing left to move and still ends once the FIFO
// has run empty.
TEST_F(tCDIOTest, AFiniteInterruptGenerationAskedForDataDuringTheFIFOsStartStillEnds) {
  nACQPM::tZarvoCDIOInterruptSources boardSources(&dispatcher());
  tRequestOnEnable sources(boardSources);
  nACQPM::tZarvoCDO_FIFOPrimitive out(&config_, &sources, &map(), status_);
  nACQPM::tBaseCDOInterruptTransferPrimitive transfer(&config_, &guid_, &out, status_);
  generateByInterrupt(out, transfer, {0xC0000001, 0xC0000002, 0xC0000003, 0xC0000004, 0xC0000005}, 5);
}

using tCDOInterruptEndTest = tInterruptEndTest;

TEST_P(tCDOInterruptEndTest, EndsOnceWithWhatStoppedIt) {
  nACQPM::tZarvoCDO_FIFOPrimitive& out = *set_->cdoFIFO();
  tMover mover(nullptr, &out);
  std::vector<u32> waveform;
  for (u32 k = 0; k < GetParam().stream; ++k) waveform.push_back(0xB0000000 | k);
  mover.supply(waveform);
  runToItsEnd(out, *set_->cdoInterrupt(), mover);
}

constexpr i32 kOutputError = i32(tVirtualCorrelatedDigital::tCondition::outputError);
constexpr i32 kOutputFlag4 = i32(tVirtualCorrelatedDigital::tCondition::outputFlag4);

INSTANTIATE_TEST_SUITE_P(
    Ends, tCDOInterruptEndTest,
    ::testing::Values(tInterruptEnd{"NothingToMove", 0, 0, 1000, 0, kNoCondition, -200290, -1},
                      tInterruptEnd{"EmptyBlock", 0, 0, 1000, 64, kNoCondition, -200290, -1, 0},
                      tInterruptEnd{"Flag4AfterAMove", 0, 0, 1000, 64, kOutputFlag4, -200016, -1},
                      // Two whole blocks, then a last partial block of 4 that the stream fills only half.
                      tInterruptEnd{"ShortLastBlock", 1, 20, 1000, 18, kNoCondition, -200222, -1},
                      tInterruptEnd{"PassLimit", 0, 0, 8, 64, kNoCondition, -200322, -1},
                      tInterruptEnd{"ErrorCondition", 0, 0, 1000, 64, kOutputError, -200716, -1}),
    caseName);

// A deploy may change the sample mode between link and unlink: the unlink still leaves every list.
TEST_F(tCDIOTest, AnInterruptGenerationLeavesEveryListItJoined) {
  nACQPM::tZarvoCDO_FIFOPrimitive& out = *set_->cdoFIFO();
  nACQPM::tBaseCDOInterruptTransferPrimitive& transfer = *set_->cdoInterrupt();
  for (const auto& [linked, unlinked] : {std::pair<u32, u32>{1, 2}, {1, 0}}) {
    transfer.sampleMode = linked;
    transfer.addListeners(status_);
    EXPECT_TRUE(out.hasListener(nACQPM::tBaseCDO_FIFOPrimitive::kObserverList));
    transfer.sampleMode = unlinked;
    transfer.unlink(status_);
    ASSERT_TRUE(status_.isSuccess());
    EXPECT_FALSE(out.hasListener(nACQPM::tBaseCDO_FIFOPrimitive::kDataList));
    EXPECT_FALSE(out.hasListener(nACQPM::tBaseCDO_FIFOPrimitive::kErrorList));
    EXPECT_FALSE(out.hasListener(nACQPM::tBaseCDO_FIFOPrimitive::kObserverList));
  }
}

// Output by DMA: which conditions a generation listens to by its sample mode, and a finite one that
// ends once the coordinator has handed over its last sample and the FIFO has run empty.
TEST_F(tCDIOTest, AFiniteDMAGenerationEndsOnceAfterTheLastSampleLeavesTheFIFO) {
  nACQPM::tZarvoCDO_FIFOPrimitive& out = *set_->cdoFIFO();
  nACQPM::tBaseCDO_DMATransferPrimitive& dma = *set_->cdoDMA();
  tMover observer(nullptr, &out);
  dma.setEndObserver(&observer, status_);
  dma.setChannelIndex(3);
  EXPECT_FALSE(dma.isConsistent());
  // No target: the stop and error conditions, no observer.
  dma.link(status_);
  EXPECT_TRUE(dma.isConsistent());
  out.interruptMode = 2;
  out.commit(status_);
  EXPECT_EQ(out.isThreadStarted(), 0u);
  out.start(status_);
  out.stop(status_);
  out.uncommit(status_);
  dma.unlink(status_);
  ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
  EXPECT_EQ(commandWrites(), (std::vector<nACQSIM::tAccess>{w32(0x224, 0x40), w32(0x224, 0x40),
                                                            w32(0x224, 0x80), w32(0x224, 0x80)}));
  // Finite with countA below countB: the error condition and the observer only.
  board_.clearLog();
  dma.setSampleMode(1, status_);
  dma.countA = 1;
  dma.countB = 2;
  dma.link(status_);
  EXPECT_EQ(observer.attached.load(), 1u);
  out.commit(status_);
  EXPECT_EQ(out.isThreadStarted(), 1u);
  dma.commit(status_);
  dma.arm(status_);
  out.start(status_);
  dma.start(status_);
  ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
  EXPECT_EQ(board_.written(nACQSIM::tSpaceId::controller, 0x007, 8), 0x80u);
  dma.transferComplete(status_);
  dma.transferComplete(status_);
  ASSERT_TRUE(stepUntil([&] { return observer.reports.load() == 1; }));
  EXPECT_EQ(observer.ends(), std::vector<i32>{0});
  dma.stop(status_);
  dma.disarm(status_);
  dma.uncommit(status_);
  out.stop(status_);
  out.uncommit(status_);
  dma.unlink(status_);
  EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
  EXPECT_EQ(observer.reports.load(), 1u);
  EXPECT_EQ(board_.written(nACQSIM::tSpaceId::controller, 0x007, 8), 0x00u);
  // The counts compare unsigned: a count with its top bit set is at least 1.
  dma.countA = i32(0x80000000);
  dma.countB = 1;
  dma.link(status_);
  EXPECT_TRUE(out.hasListener(nACQPM::tBaseCDO_FIFOPrimitive::kStopList));
  dma.unlink(status_);
  EXPECT_FALSE(out.hasListener(nACQPM::tBaseCDO_FIFOPrimitive::kStopList));
}

// A short pattern fits the FIFO's prefill: the coordinator hands over the last sample, which the
// FIFO then holds, while the transfer is armed, before the transfer and then the FIFO start, as the
// task's order has them. The generation ends once, when the FIFO has run empty after its start, in
// every round: the first round's poll begins at the signal and waits out the prefilled FIFO, the
// second round's signal, which comes after the first round's poll ran, waits for the FIFO's start.
TEST_F(tCDIOTest, AFiniteDMAGenerationWhoseLastSampleLeftBeforeTheStartStillEnds) {
  nACQPM::tZarvoCDO_FIFOPrimitive& out = *set_->cdoFIFO();
  nACQPM::tBaseCDO_DMATransferPrimitive& dma = *set_->cdoDMA();
  tMover observer(nullptr, &out);
  dma.setEndObserver(&observer, status_);
  dma.setChannelIndex(3);
  dma.setSampleMode(1, status_);
  dma.countA = 0;
  dma.countB = 1;
  dma.link(status_);
  dma.commit(status_);
  out.commit(status_);
  for (u32 round = 1; round <= 2; ++round) {
    dma.arm(status_);
    out.writeSample(0x5A, status_);
    dma.transferComplete(status_);
    EXPECT_FALSE(stepUntil([&] { return observer.reports.load() == round; }, std::chrono::milliseconds(100)))
        << round;
    dma.start(status_);
    out.start(status_);
    ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
    ASSERT_TRUE(stepUntil([&] { return observer.reports.load() == round; })) << round;
    out.stop(status_);
    dma.stop(status_);
    dma.disarm(status_);
    EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
  }
  EXPECT_EQ(observer.ends(), (std::vector<i32>{0, 0}));
  out.uncommit(status_);
  dma.uncommit(status_);
  dma.unlink(status_);
  EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
}

// Source 3's listeners are handed the pair that serves their list as their source, not the FIFO. The
// board raises the source while its output FIFO is empty.
TEST_F(tCDIOTest, TheFourthListsListenersAreHandedTheirPairAsTheSource) {
  class tSourceRecorder final : public nACQPM::iPrimitiveListener {
   public:
    u32 handleInterrupt(nACQPM::tPrimitive* source, tStatus2&) override {
      seen.store(source);
      return 0;
    }
    void handleDeferred(nACQPM::tPrimitive*, tStatus2&) override {}
    std::atomic<nACQPM::tPrimitive*> seen{nullptr};
  };
  nACQPM::tZarvoCDO_FIFOPrimitive& out = *set_->cdoFIFO();
  tSourceRecorder listener;
  out.addListener(nACQPM::tBaseCDO_FIFOPrimitive::kFourthList, &listener, status_);
  out.commit(status_);
  out.enableFourthSource(status_);
  ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
  ASSERT_TRUE(stepUntil([&] { return listener.seen.load() != nullptr; }));
  out.disableFourthSource(status_);
  nACQPM::tPrimitive* seen = listener.seen.load();
  EXPECT_NE(seen, static_cast<nACQPM::tPrimitive*>(&out));
  EXPECT_NE(nOBMOD100::cast<nACQPM::tInterruptListenerPair>(seen), nullptr);
  out.uncommit(status_);
  out.removeListener(nACQPM::tBaseCDO_FIFOPrimitive::kFourthList, &listener, status_);
  EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
}

// Any allocation of the set may fail: it is then reported and leaves the set incomplete, and the set
// still goes without a leak.
TEST_F(tCDIOTest, ASetWithAFailedAllocationIsIncompleteAndStillGoesCleanly) {
  set_.reset();
  nKOSVA::tAllocationControl::reset();
  tStatus2 built;
  set_ = nERTRC100::makeOwned<nACQPM::tZarvoCDIOSet>(built, &config_, *resources_, &sync_, built);
  const u64 allocations = nKOSVA::tAllocationControl::attempts();
  ASSERT_TRUE(built.isSuccess());
  ASSERT_TRUE(set_->isComplete());
  set_.reset();
  for (u64 n = 1; n <= allocations; ++n) {
    const u64 live = nKOSVA::tAllocationControl::liveBlocks();
    tStatus2 status;
    nKOSVA::tAllocationControl::failNth(n);
    set_ = nERTRC100::makeOwned<nACQPM::tZarvoCDIOSet>(status, &config_, *resources_, &sync_, status);
    nKOSVA::tAllocationControl::failNth(0);
    // The static port is no part of a complete set.
    const bool complete = set_ != nullptr && set_->isComplete();
    const bool whole = complete && set_->staticPort() != nullptr;
    EXPECT_EQ(whole, status.isNotFatal()) << n << " of " << allocations;
    EXPECT_EQ(complete, whole || n == allocations) << n;
    set_.reset();
    EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), live) << n;
  }
}

// A primary handler comes and goes alone: the secondary stays, and so does the interrupt.
TEST_F(tCDIOTest, APrimaryHandlerIsAttachedAndDetachedBesideItsSecondary) {
  struct tPrimary final : nIRQSV100::iInterruptHandler {
    u32 handleInterrupt(const nIRQSV100::tInterruptArguments&) override {
      calls.fetch_add(1);
      return nIRQSV100::kInterruptHandledDeferred;
    }
    std::atomic<u32> calls{0};
  } first, second;
  struct tSecondary final : nIRQSV100::iSecondaryInterruptHandler {
    u32 handleDeferredInterrupt() override {
      calls.fetch_add(1);
      return 1;
    }
    std::atomic<u32> calls{0};
  } deferred;
  nACQPM::tZarvoCDIOInterruptSources sources(&dispatcher());
  sources.attach(nACQPM::nCDIOSource::kInputData, &first, &deferred, status_);
  sources.detachPrimary(nACQPM::nCDIOSource::kInputData, status_);
  EXPECT_EQ(bus_.interruptConnectionCount(), 1u);
  sources.attachPrimary(nACQPM::nCDIOSource::kInputData, &second, status_);
  sources.enable(nACQPM::nCDIOSource::kInputData, status_);
  set_->cdiFIFO()->startFIFO(status_);
  ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
  ASSERT_TRUE(stepUntil([&] { return deferred.calls.load() != 0; }));
  set_->cdiFIFO()->stopFIFO(status_);
  sources.disable(nACQPM::nCDIOSource::kInputData, &status_);
  sources.detach(nACQPM::nCDIOSource::kInputData, status_);
  EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
  EXPECT_EQ(first.calls.load(), 0u);
  EXPECT_NE(second.calls.load(), 0u);
  EXPECT_EQ(bus_.interruptConnectionCount(), 0u);
}

TEST_F(tCDIOTest, TheStaticPortWritesThroughTheOutputFIFOKeepingTheOtherLines) {
  class tPort final : public nDIGPM100::iImmedDigPrim {
   public:
    u32 read(u32 mask, u32& value, tStatus2&) override {
      value = 0xFF00FF00 & mask;
      return 1;
    }
    u32 write(u32, u32, tStatus2&) override { return 0; }
    void configure(u32, u32, tStatus2&) override {}
    void readDirect(u32, u32& value, tStatus2&) override { value = 0; }
    void initialize(const nDIGPM100::tLineGroupConfig*, u32, tStatus2&) override {}
  } port;
  nACQPM::tZarvoCDIOStaticPort& staticPort = *set_->staticPort();
  staticPort.write(0xFF, 0x12, status_);
  EXPECT_EQ(status_.getCode(), -50004);
  status_.clear();
  staticPort.attach(&port);
  EXPECT_EQ(staticPort.write(0x0000FFFF, 0x1234, status_), 4u);
  EXPECT_EQ(commandWrites(), (std::vector<nACQSIM::tAccess>{w32(0x224, 0x10), w32(0x224, 0x80000)}));
  EXPECT_EQ(virtual_.outputWords(), std::vector<u32>{0xFF001234});
}

}  // namespace
