// The analog-input subsystem of a PCI board on the virtual board: what its construction programs and
// builds, the chain its life cycle drives in each transfer mode, and that a commit or an arm that
// fails anywhere leaves no handler, thread or channel selection behind, and a read of the scans the
// chain programmed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/kosva/memory.h"
#include "platform/kosva/tClock.h"
#include "simulator/pci/tVirtualAnalogInput.h"
#include "source/acqpm/zarvo/ai/tZarvoAISubsystem.h"
#include "tests/acqpm/zarvoBoard.h"

namespace {

using nACQPM::tZarvoAISubsystem;
using nACQSIM::tAccess;
using nACQSIM::tSpaceId;
using nACQTEST::w16;
using nACQTEST::w8;
using nERTRC100::tStatus2;

constexpr u32 kImmediate = 0, kInterrupt = 1, kImmediateDMA = 2, kDMA = 3, kNone = 0xFFFFFFFF;
constexpr u32 kFIFOEmpty = 0x1000;

// The coordinator's completion sink of the DMA transfer.
class tSink final : public nDMACO100::iCompletionSink {
 public:
  void complete(const tStatus2& /*outcome*/, tStatus2& /*status*/) override {}
  void setSampleSource(nDMACO100::iSampleSource* /*source*/, tStatus2& /*status*/) override {}
  void setDataMovementObserver(nDMACO100::iCoordinatorDataMovementCompleteObserver* /*observer*/,
                               tStatus2& /*status*/) override {}
  void setPipe(nDMACO100::iTransferPipe* /*pipe*/, tStatus2& /*status*/) override {}
  void setEndpointIndex(u32 /*index*/, tStatus2& /*status*/) override {}
};

bool containsRun(const std::vector<tAccess>& log, const std::vector<tAccess>& run) {
  return std::search(log.begin(), log.end(), run.begin(), run.end()) != log.end();
}

class AISubsystemTest : public nACQTEST::tZarvoBoard {
 protected:
  AISubsystemTest() {
    board_.setReadValue(tSpaceId::controller, 0x104, 16, kFIFOEmpty);
    ai_.frontEnd = &frontEnd_;
    ai_.timing = &timing_;
    ai_.fifo = &fifo_;
    ai_.transferGranule = 2;
  }
  tZarvoAISubsystem& build(tStatus2& status) {
    subsystem_.emplace(&ai_, *resources_, nullptr, status);
    return *subsystem_;
  }
  // A subsystem in `mode` whose transfers are ready to run: the DMA transfer linked to channel 4.
  tZarvoAISubsystem& ready(u32 mode) {
    tZarvoAISubsystem& subsystem = build(status_);
    subsystem.configure(&mode, status_);
    subsystem.dmaTransfer()->setChannel(4);
    subsystem.dmaTransfer()->setCompletionSink(&sink_);
    subsystem.interruptTransfer()->prepare(status_);
    EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
    return subsystem;
  }
  // Nothing of an acquisition is left: no interrupt connected, no worker, every member idle.
  void expectIdle(const tZarvoAISubsystem& subsystem, const char* where) {
    EXPECT_EQ(bus_.interruptConnectionCount(), 0u) << where;
    EXPECT_EQ(subsystem.adc()->isConnected(), 0u) << where;
    EXPECT_EQ(subsystem.deviceFIFO()->isErrorConnected(), 0u) << where;
    EXPECT_EQ(subsystem.deviceFIFO()->isDataConnected(), 0u) << where;
    EXPECT_EQ(subsystem.deviceFIFO()->lifeCycle(), 1u) << where;
    EXPECT_EQ(subsystem.timingController()->state(), 1u) << where;
    EXPECT_EQ(subsystem.scanningFrontEnd()->state(), 1u) << where;
    EXPECT_FALSE(subsystem.dmaTransfer()->worker().hasThread()) << where;
    EXPECT_EQ(subsystem.interruptTransfer()->lifeCycle(), 2u) << where;
    EXPECT_LE(subsystem.immediateTransfer()->getState(), 2u) << where;
    EXPECT_LE(subsystem.immediateDMATransfer()->getState(), 2u) << where;
    EXPECT_EQ(subsystem.deviceFIFO()->dmaClaim(), 0u) << where;
    EXPECT_EQ(board_.written(tSpaceId::controller, 0x009, 8), 0u) << where;
  }

  nKOSVA::tManualClock clock_;
  nKOSVA::tClockOverride override_{clock_};
  nACQRT100::tAIFrontEndDescription frontEnd_{0, 16, 0, 0, nACQRT100::tFrontEndCaps::b, 0};
  nACQRT100::tAITimingDescription timing_;
  nACQRT100::tAIFIFODescription fifo_{4095, 2, 1024};
  nACQRT100::tAIDescription ai_;
  tSink sink_;
  std::optional<tZarvoAISubsystem> subsystem_;
};

TEST_F(AISubsystemTest, ConstructionProgramsTheFIFOModeInsideTheBracketAndBuildsEveryMember) {
  struct tCase {
    u32 selector, flag, argument, option;
    std::vector<tAccess> run;
  };
  const std::vector<tCase> cases = {
      {0,
       1,
       1,
       1,
       {w16(0x190, 0x10), w16(0x190, 0x10), w16(0x178, 0x0102), w16(0x19A, 0x0400), w16(0x190, 0x100),
        w16(0x190, 0x100), w8(0x0BC, 1)}},
      {1,
       0,
       0,
       0,
       {w16(0x190, 0x10), w16(0x190, 0x10), w16(0x178, 0x0003), w16(0x190, 0x100), w16(0x190, 0x100)}},
      // Selector 5 is mode 0; a flag of 2 and option bit 0 clear change nothing.
      {5,
       2,
       2,
       2,
       {w16(0x190, 0x10), w16(0x190, 0x10), w16(0x178, 0x0200), w16(0x190, 0x100), w16(0x190, 0x100)}},
  };
  for (const tCase& c : cases) {
    subsystem_.reset();
    for (u32 i = 0; i < nACQRT100::tZarvoMap::kRegisterCount; ++i)
      map().flush(nACQRT100::nZarvo::tRegister{i}, 1, &status_);
    board_.clearLog();
    ai_.fifoModeSelector = c.selector;
    ai_.fifoFlag = c.flag;
    timing_.fifoModeArgument = c.argument;
    timing_.fifoOption = c.option;
    tStatus2 status;
    const tZarvoAISubsystem& subsystem = build(status);
    ASSERT_TRUE(status.isSuccess()) << status.getCode();
    EXPECT_TRUE(containsRun(log(), c.run)) << c.selector;
    EXPECT_EQ(board_.written(tSpaceId::controller, 0x0BC, 8), c.option & 1) << c.selector;
    EXPECT_TRUE(subsystem.isValid());
    EXPECT_NE(subsystem.waitForNextSampleClock(), nullptr);
    EXPECT_NE(subsystem.dmaTransfer(), nullptr);
    EXPECT_EQ(subsystem.transferMode(), kNone);
  }
}

TEST_F(AISubsystemTest, AnErrorAtEntryBuildsNothingAndTouchesNoRegister) {
  tStatus2 status(-50352);
  const tZarvoAISubsystem& subsystem = build(status);
  EXPECT_EQ(status.getCode(), -50352);
  EXPECT_TRUE(board_.accessLog().empty());
  EXPECT_EQ(subsystem.adc(), nullptr);
  EXPECT_EQ(subsystem.timingController(), nullptr);
  EXPECT_EQ(subsystem.scanningFrontEnd(), nullptr);
  EXPECT_EQ(subsystem.dmaTransfer(), nullptr);
  EXPECT_FALSE(subsystem.isValid());
  tStatus2 commit;
  subsystem_->commit(commit);
  EXPECT_EQ(commit.getCode(), -50004);
}

TEST_F(AISubsystemTest, TheChainRunsTheTransferOfTheModeAndGoesBackToIdle) {
  // Arm clears the FIFO, arms the transfer (the DMA transfer selects channel 4 by code 3), enables the
  // FIFO's error (bit 5) and, for the interrupt transfer, its data (bit 7) interrupt, and arms the
  // timing engine last.
  const std::vector<tAccess> engine = {w16(0x190, 0x10), w16(0x11A, 0), w16(0x190, 0x100),
                                       w16(0x110, 0x1540)};
  struct tCase {
    u32 mode;
    u32 converterListened;
    std::vector<tAccess> arm;
  };
  const std::vector<tCase> cases = {
      {kDMA, 1, {w16(0x1A6, 1), w8(0x009, 3), w16(0x192, 0x20)}},
      {kInterrupt, 1, {w16(0x1A6, 1), w16(0x192, 0x20), w16(0x192, 0xA0)}},
      {kImmediate, 0, {w16(0x1A6, 1)}},
      {kNone, 0, {w16(0x1A6, 1)}},
  };
  for (tCase c : cases) {
    c.arm.insert(c.arm.end(), engine.begin(), engine.end());
    tZarvoAISubsystem& subsystem = ready(c.mode);
    board_.clearLog();
    subsystem.commit(status_);
    ASSERT_TRUE(status_.isSuccess()) << c.mode << ": " << status_.getCode();
    EXPECT_EQ(subsystem.timingController()->state(), 2u);
    EXPECT_EQ(subsystem.deviceFIFO()->lifeCycle(), 2u);
    EXPECT_EQ(subsystem.dmaTransfer()->worker().hasThread(), c.mode == kDMA) << c.mode;
    EXPECT_EQ(subsystem.interruptTransfer()->lifeCycle(), c.mode == kInterrupt ? 4u : 2u) << c.mode;
    EXPECT_EQ(subsystem.immediateTransfer()->getState(), c.mode == kImmediate ? 4u : 1u) << c.mode;
    EXPECT_EQ(subsystem.adc()->isConnected(), c.converterListened) << c.mode;

    board_.clearLog();
    subsystem.arm(status_);
    ASSERT_TRUE(status_.isSuccess()) << c.mode << ": " << status_.getCode();
    EXPECT_EQ(subsystem.timingController()->state(), 3u);
    EXPECT_EQ(subsystem.deviceFIFO()->lifeCycle(), 3u);
    EXPECT_EQ(subsystem.interruptTransfer()->lifeCycle(), c.mode == kInterrupt ? 5u : 2u) << c.mode;
    EXPECT_EQ(subsystem.immediateTransfer()->getState(), c.mode == kImmediate ? 5u : 1u) << c.mode;
    EXPECT_EQ(log(), c.arm) << c.mode;

    subsystem.stop(status_);
    subsystem.disarm(status_);
    EXPECT_EQ(subsystem.timingController()->state(), 2u);
    subsystem.uncommit(status_);
    EXPECT_TRUE(status_.isSuccess()) << c.mode << ": " << status_.getCode();
    expectIdle(subsystem, "after uncommit");
    subsystem_.reset();
  }
}

TEST_F(AISubsystemTest, ATransferThatRefusesToArmLeavesTheRestCommittedAndUnarmed) {
  for (const u32 mode : {kDMA, kInterrupt}) {
    tZarvoAISubsystem& subsystem = ready(mode);
    // An unlinked channel, and a FIFO step of nothing, are refused.
    subsystem.dmaTransfer()->setChannel(16);
    nACQPM::tAIDeviceFIFOConfig config;
    config.words[2] = 0;
    subsystem.deviceFIFO()->configure(config, status_);
    subsystem.commit(status_);
    ASSERT_TRUE(status_.isSuccess());
    board_.clearLog();
    subsystem.arm(status_);
    EXPECT_EQ(status_.getCode(), -50005) << mode;
    EXPECT_EQ(subsystem.timingController()->state(), 2u) << mode;
    EXPECT_EQ(subsystem.deviceFIFO()->lifeCycle(), 2u) << mode;
    EXPECT_FALSE(containsRun(log(), {w16(0x110, 0x1540)})) << mode << ": the engine is never armed";
    EXPECT_EQ(board_.written(tSpaceId::controller, 0x009, 8), 0u);
    status_.clear();
    subsystem.uncommit(status_);
    EXPECT_TRUE(status_.isSuccess());
    expectIdle(subsystem, "after uncommit");
    subsystem_.reset();
  }
}

TEST_F(AISubsystemTest, ATransferThatRefusesToCommitIsDetachedAndTheRestUncommitted) {
  // An immediate DMA transfer that holds no channel refuses to commit, after everything else did.
  tZarvoAISubsystem& subsystem = ready(kImmediateDMA);
  subsystem.commit(status_);
  EXPECT_EQ(status_.getCode(), -50150);
  expectIdle(subsystem, "after the failed commit");
  EXPECT_EQ(subsystem.immediateDMATransfer()->getState(), 2u) << "detached";
}

TEST_F(AISubsystemTest, EveryFailedAllocationInCommitOrArmLeavesNothingBehind) {
  for (const u32 mode : {kDMA, kInterrupt, kImmediate}) {
    tZarvoAISubsystem& subsystem = ready(mode);
    for (u64 n = 1;; ++n) {
      const u64 blocks = nKOSVA::tAllocationControl::liveBlocks();
      nKOSVA::tAllocationControl::failNth(n);
      tStatus2 status;
      subsystem.commit(status);
      const bool committed = status.isNotFatal();
      subsystem.arm(status);
      nKOSVA::tAllocationControl::reset();
      if (status.isNotFatal()) {
        subsystem.disarm(status);
        subsystem.uncommit(status);
        EXPECT_TRUE(status.isSuccess());
        expectIdle(subsystem, "after a good run");
        break;
      }
      EXPECT_EQ(status.getCode(), -50352) << mode << " " << n;
      if (committed) {
        // The arm undid itself: nothing armed, no channel selected.
        EXPECT_EQ(subsystem.timingController()->state(), 2u) << mode << " " << n;
        EXPECT_EQ(subsystem.deviceFIFO()->lifeCycle(), 2u) << mode << " " << n;
        EXPECT_EQ(board_.written(tSpaceId::controller, 0x009, 8), 0u) << mode << " " << n;
        tStatus2 uncommit;
        subsystem.uncommit(uncommit);
      }
      expectIdle(subsystem, "after a failure");
      EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), blocks) << mode << " " << n;
    }
    subsystem_.reset();
  }
}

}  // namespace

namespace {

// The subsystem on a board whose analog input converts: what its chain programs is what makes scans.
class AISubsystemAcquisitionTest : public nACQTEST::tZarvoBoard {
 protected:
  AISubsystemAcquisitionTest() {
    ai_.frontEnd = &frontEnd_;
    ai_.timing = &timing_;
    ai_.fifo = &fifo_;
    // One FIFO sample a step, as on the boards: the data interrupt moves scans while they come.
    ai_.transferGranule = 1;
    subsystem_.emplace(&ai_, *resources_, nullptr, status_);
  }
  // The transfer mode, the timing record, and channels 2, 0 and 5, each record naming its channel by
  // its input code.
  tZarvoAISubsystem& configured(u32 mode, const nACQRT100::tAITimingConfig& record) {
    subsystem_->configure(&mode, status_);
    subsystem_->timingController()->configure(record, status_);
    nACQRT100::tAIChannelList list;
    for (const i32 channel : {2, 0, 5}) {
      nACQRT100::tAIChannelRecord channelRecord;
      channelRecord.inputCode = channel;
      list.channels.pushBack(channelRecord);
    }
    subsystem_->scanningFrontEnd()->setChannelList(list, status_);
    return *subsystem_;
  }
  // The samples of the first two scans of those channels.
  static std::vector<u32> twoScans() {
    std::vector<u32> samples;
    for (const u32 scan : {0u, 1u}) {
      for (const u32 channel : {2u, 0u, 5u})
        samples.push_back(nACQSIM::tVirtualAnalogInput::sampleValue(channel, scan));
    }
    return samples;
  }

  nKOSVA::tManualClock clock_;
  nKOSVA::tClockOverride override_{clock_};
  nACQSIM::tVirtualDmaEngine dma_{board_};
  nACQSIM::tVirtualAnalogInput input_{board_, dma_, 64};
  nACQRT100::tAIFrontEndDescription frontEnd_{0, 16, 0, 0, nACQRT100::tFrontEndCaps::b, 0};
  nACQRT100::tAITimingDescription timing_;
  nACQRT100::tAIFIFODescription fifo_{64, 4, 1};
  nACQRT100::tAIDescription ai_;
  std::optional<tZarvoAISubsystem> subsystem_;
};

TEST_F(AISubsystemAcquisitionTest, TheImmediateModeReadsTheScansOfTheProgrammedChannelList) {
  nACQRT100::tAITimingConfig record;
  record.startMode = 2;
  record.blockPresent = 1;
  record.block.words[7] = 0;
  tZarvoAISubsystem& subsystem = configured(kImmediate, record);
  nACQPM::tBaseAIImmediateTransferPrimitive& immediate = *subsystem.immediateTransfer();
  immediate.disableReadOption1(status_);
  subsystem.commit(status_);
  subsystem.arm(status_);
  subsystem.start(status_);
  ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
  std::vector<u32> channels;
  for (const u16 word : input_.scanList()) channels.push_back(word & 0x3F);
  EXPECT_EQ(channels, (std::vector<u32>{2, 0, 5}));
  EXPECT_TRUE(input_.isRunning());
  board_.step(2);
  std::vector<u32> samples(6);
  u32 bytes = 0;
  EXPECT_EQ(immediate.read(samples.data(), 6, status_, bytes, 0xFFFFFFFF, 3), 6u);
  EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
  EXPECT_EQ(samples, twoScans());
  subsystem.stop(status_);
  subsystem.disarm(status_);
  EXPECT_FALSE(input_.isArmed());
  subsystem.uncommit(status_);
  EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
}

}  // namespace

namespace {

// The stream writer of the interrupt transfer: takes the whole FIFO samples that fit the bytes it is
// asked for.
class tFIFOWriter final : public nACQPM::iSampleSourceWriter {
 public:
  explicit tFIFOWriter(nACQPM::tBaseAIDeviceFIFOPrimitive& fifo) : fifo_(fifo) {}
  u32 writeFromSource(u32 count, tStatus2& status) override {
    std::array<u32, 64> buffer{};
    const u32 taken = fifo_.readSamples(buffer.data(), std::min<u32>(count / sizeof(u32), 64), status);
    const std::scoped_lock guard(lock_);
    samples_.insert(samples_.end(), buffer.begin(), buffer.begin() + taken);
    return taken * sizeof(u32);
  }
  void complete(const tStatus2& outcome, tStatus2& /*status*/) override {
    const std::scoped_lock guard(lock_);
    outcomes_.push_back(outcome.getCode());
  }
  std::vector<u32> samples() {
    const std::scoped_lock guard(lock_);
    return samples_;
  }
  std::vector<i32> outcomes() {
    const std::scoped_lock guard(lock_);
    return outcomes_;
  }

 private:
  nACQPM::tBaseAIDeviceFIFOPrimitive& fifo_;
  std::mutex lock_;
  std::vector<u32> samples_;
  std::vector<i32> outcomes_;
};

TEST_F(AISubsystemAcquisitionTest, TheInterruptModeMovesACountedRunAndReportsItsEndOnce) {
  nACQRT100::tAITimingConfig record;
  record.startMode = 3;
  record.convertMode = 2;
  record.preTriggerCount = 2;
  tZarvoAISubsystem& subsystem = configured(kInterrupt, record);
  tFIFOWriter writer(*subsystem.deviceFIFO());
  subsystem.interruptTransfer()->setWriter(&writer);
  subsystem.interruptTransfer()->prepare(status_);
  // The end of the acquisition shows in the second status until it is acknowledged, so the end's
  // wait for it is over at once (the manual clock never ends it).
  subsystem.commit(status_);
  subsystem.arm(status_);
  subsystem.start(status_);
  ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
  board_.step(3);
  for (int i = 0; i < 10000 && writer.outcomes().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(writer.outcomes(), std::vector<i32>{0});
  EXPECT_EQ(writer.samples(), twoScans());
  subsystem.stop(status_);
  subsystem.disarm(status_);
  subsystem.uncommit(status_);
  EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
  EXPECT_EQ(writer.outcomes(), std::vector<i32>{0});
  EXPECT_EQ(bus_.interruptConnectionCount(), 0u);
  subsystem.interruptTransfer()->cleanup(status_);
}

}  // namespace
