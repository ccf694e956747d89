// Change detection on port 0 of a virtual PCI board: the supervisor and the immediate-digital
// supervisor whose lines it samples, created by name and driven by the task runner; changes driven
// onto the board's lines raise its change interrupt.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/digrn/tImmedDigSettings.h"
#include "platform/dmaco/tDMAChannelSupervisor.h"
#include "platform/dmaco/tDMATransferCoordinatorSupervisor.h"
#include "platform/ertrc/tStatusDescription.h"
#include "platform/obmod/tByteStream.h"
#include "platform/rslay/tControlParameterBlock.h"
#include "platform/rslay/tResourcePool.h"
#include "platform/rslay/tTaskRunner.h"
#include "platform/schda/tSchedulerActionSupervisor.h"
#include "platform/strma/tInputBufferSupervisor.h"
#include "simulator/pci/tVirtualCorrelatedDigital.h"
#include "simulator/pci/tVirtualDigitalLines.h"
#include "simulator/pci/tVirtualDmaEngine.h"
#include "source/acqpm/zarvo/tPCIZarvoChangeDetectionPrimitive.h"
#include "source/acqrn/cdio/tCDI_DMATransferSettings.h"
#include "source/acqrn/cdio/tCDI_FIFOSettings.h"
#include "source/acqrn/cdio/tChangeDetectionSupervisor.h"
#include "tests/acqrn/populatedPciBoard.h"
#include "tests/acqrn/refusingPool.h"
#include "tests/acqrn/streamedSettings.h"

namespace {

using nTest::streamed;

using nACQRT100::tChangeDetectionSupervisor;
using nERTRC100::tStatus2;

constexpr u32 kLinesKey = 1;
constexpr u32 kChangeKey = 2;
constexpr u32 kSchedulerKey = 3;
constexpr u32 kStreamKey = 10, kChannelKey = 11, kCoordinatorKey = 12, kFIFOKey = 13, kTransferKey = 14;
constexpr u32 kForever = 0xFFFFFFFF;

class ChangeDetectionTest : public tPopulatedPciBoardTest {
 protected:
  ChangeDetectionTest() { start(); }

  struct tOptions {
    u32 finite = 0;
    u64 limit = 0;
    u32 streamDisabled = 0;
    u32 transferKey = tChangeDetectionSupervisor::kNoKey;
    u32 sampleBytes = 1;
  };
  // Port 0's lines 0-7 sampled on every edge, a byte a sample unless the options say otherwise; the
  // start ends with `startCode`.
  void run(const tOptions& options, i32 startCode = 0) {
    nDIGRN110::tImmedDigSettings lines;
    lines.identifier = nRSLAY100::tGeneralIdentifier(guid_, "ImmedDigPrim", 0, status_);
    lines.lineMask = 0xFF;
    runner_.addSupervisor("nDIGRN110::tImmedDigSup", streamed(lines, kLinesKey), status_);
    nACQRT100::tChangeDetectionSettings change;
    change.identifier = nRSLAY100::tGeneralIdentifier(guid_, "ChangeDetectionPrim", 0, status_);
    change.readableSupervisorKey = kLinesKey;
    change.edgeLinesA = 0xFF;
    change.edgeLinesB = 0xFF;
    change.sampleBytes = options.sampleBytes;
    change.finite = options.finite;
    change.sampleLimit = options.limit;
    change.streamDisabled = options.streamDisabled;
    change.transferSupervisorKey = options.transferKey;
    runner_.addSupervisor("nACQRT100::tChangeDetectionSupervisor", streamed(change, kChangeKey), status_);
    tStatus2 started;
    runner_.start(started);
    ASSERT_EQ(started.getCode(), startCode);
    if (startCode != 0) return;
    supervisor_ = nOBMOD100::cast<tChangeDetectionSupervisor>(runner_.getMap().find(kChangeKey));
    ASSERT_NE(supervisor_, nullptr);
    stream_ = supervisor_->getInputStream(status_);
    ASSERT_NE(stream_, nullptr);
  }
  // A finite correlated input DMA transfer into the stream of kStreamKey: stopped by itself, it ends
  // with the warning 200010.
  void addClockedTransfer() {
    nSTRMA100::tInputBufferSettings buffer;
    buffer.capacity = 0x4000;
    runner_.addSupervisor("nSTRMA100::tInputBufferSupervisor", streamed(buffer, kStreamKey), status_);
    nDMACO100::tDMAChannelSettings channel;
    channel.device = guid_;
    runner_.addSupervisor("nDMACO100::tDMAChannelSupervisor", streamed(channel, kChannelKey), status_);
    nDMACO100::tDMATransferCoordinatorSettings coordinator;
    coordinator.channelSupervisorKey = kChannelKey;
    coordinator.bufferSupervisorKey = kStreamKey;
    runner_.addSupervisor("nDMACO100::tDMATransferCoordinatorSupervisor",
                          streamed(coordinator, kCoordinatorKey), status_);
    nACQRT100::tCDI_FIFOSettings fifo;
    fifo.identifier = nRSLAY100::tGeneralIdentifier(guid_, "CDI_FIFO", 0, status_);
    runner_.addSupervisor("nACQRT100::tBaseCDI_FIFOSupervisor", streamed(fifo, kFIFOKey), status_);
    nACQRT100::tCDI_DMATransferSettings transfer;
    transfer.identifier = nRSLAY100::tGeneralIdentifier(guid_, "CDI_DMATransfer", 0, status_);
    transfer.channelKey = kChannelKey;
    transfer.coordinatorKey = kCoordinatorKey;
    transfer.sampleMode = 1;
    runner_.addSupervisor("nACQRT100::tBaseCDI_DMATransferSupervisor", streamed(transfer, kTransferKey),
                          status_);
  }
  nSTRMA100::tStreamBuffer& transferStream() {
    return *nOBMOD100::cast<nSTRMA100::tInputBufferSupervisor>(runner_.getMap().find(kStreamKey))
                ->getStreamBuffer();
  }
  // Drives a change and waits until the board's change path has counted it.
  void change(u32 value) {
    nACQPM::tChangeDetectionPrimitive* primitive = driver_->getDevice()->changeDetection();
    tStatus2 status;
    u64 before = 0;
    primitive->getChangeCount(before, status);
    lines_.drivePort0(value);
    u64 now = before;
    // Ends: the board's interrupt thread services the change.
    while (now == before && status.isSuccess()) {
      std::this_thread::yield();
      primitive->getChangeCount(now, status);
    }
  }
  u32 lostSamples() {
    nRSLAY100::tControlParameterBlock out(4);
    supervisor_->control(256, nullptr, &out, status_);
    return out.getData()[0];
  }

  nACQSIM::tVirtualDigitalLines lines_{board_};
  nACQSIM::tVirtualDmaEngine dma_{board_};
  nACQSIM::tVirtualCorrelatedDigital correlated_{board_, lines_, dma_, 2047};
  nRSLAY100::tTaskRunner runner_{status_};
  tChangeDetectionSupervisor* supervisor_ = nullptr;
  nSTRMA100::iInputStream* stream_ = nullptr;
};

TEST_F(ChangeDetectionTest, ALimitOfThreeGivesThreeSamplesAndThenTheEnd) {
  run({1, 3});
  u8 samples[5] = {};
  change(0x11);
  EXPECT_EQ(stream_->read(1, kForever, samples, nullptr, nullptr, status_), 1u);
  change(0x12);
  EXPECT_EQ(stream_->read(1, kForever, samples + 1, nullptr, nullptr, status_), 1u);
  change(0x33);
  const u8 mask[2] = {0x0F, 0x0F};
  EXPECT_EQ(stream_->read(2, kForever, samples + 2, const_cast<u8*>(mask), nullptr, status_), 1u);
  EXPECT_EQ(samples[0], 0x11);
  EXPECT_EQ(samples[1], 0x12);
  EXPECT_EQ(samples[2], 0x03);
  ASSERT_TRUE(status_.isSuccess());
  tStatus2 finished;
  EXPECT_EQ(stream_->read(1, kForever, samples, nullptr, nullptr, finished), 0u);
  EXPECT_EQ(finished.getCode(), -200278);
  EXPECT_EQ(lostSamples(), 0u);

  tStatus2 stopped;
  runner_.stop(stopped);
  EXPECT_TRUE(stopped.isSuccess());
  // One done event at the stop.
  EXPECT_EQ(runner_.getEvents().getActions().size(), 1u);
  EXPECT_EQ(driver_->getOutstandingCount(), 0u);
}

// Every change on which the board reports lost changes is counted, the task sees one lost-sample
// report, and a new start counts afresh.
TEST_F(ChangeDetectionTest, ChangesWithLostChangesAreCountedUntilTheNextStart) {
  run({});
  auto* pci =
      nOBMOD100::cast<nACQPM::tPCIZarvoChangeDetectionPrimitive>(driver_->getDevice()->changeDetection());
  ASSERT_NE(pci, nullptr);
  change(0x01);
  EXPECT_EQ(pci->getOverflowCount(), 0u);
  for (u32 i = 0; i < 2; ++i) {
    tStatus2 status;
    u64 before = 0;
    pci->getChangeCount(before, status);
    board_.raiseChange(0x1, 0x1);
    u64 now = before;
    // Ends: the board's interrupt thread services the change.
    while (now == before && status.isSuccess()) {
      std::this_thread::yield();
      pci->getChangeCount(now, status);
    }
  }
  EXPECT_EQ(pci->getOverflowCount(), 2u);
  EXPECT_EQ(lostSamples(), 1u);
  pci->stop(status_);
  pci->start(status_);
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_EQ(pci->getOverflowCount(), 0u);
}

TEST_F(ChangeDetectionTest, ChangesRacingAReadAreNeitherLostNorRepeated) {
  run({});
  constexpr u32 kChanges = 200;
  std::vector<u8> read;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    tStatus2 status;
    // Ends: every sample arrives, or the cancel below ends the wait.
    while (!done.load() && status.isSuccess()) {
      u8 sample = 0;
      if (stream_->read(1, kForever, &sample, nullptr, nullptr, status) == 1) read.push_back(sample);
      if (!read.empty() && read.back() == kChanges) done.store(true);
    }
  });
  // The task asks for lost samples while the reader takes them.
  u32 lost = 0;
  for (u32 value = 1; value <= kChanges; ++value) {
    change(value);
    lost |= lostSamples();
  }
  // Ends: the reader takes the last change, which nothing overwrites.
  while (!done.load()) std::this_thread::yield();
  reader.join();
  ASSERT_FALSE(read.empty());
  for (std::size_t i = 1; i < read.size(); ++i) EXPECT_LT(read[i - 1], read[i]) << i;
  EXPECT_EQ(read.back(), kChanges);
  EXPECT_EQ(lost | lostSamples(), read.size() < kChanges ? 1u : 0u);
  EXPECT_EQ(lostSamples(), 0u);
}

TEST_F(ChangeDetectionTest, TimeOutCancelAndLostSamples) {
  run({});
  u8 sample = 0;
  tStatus2 timedOut;
  EXPECT_EQ(stream_->read(1, 0, &sample, nullptr, nullptr, timedOut), 0u);
  EXPECT_EQ(timedOut.getCode(), -200474);
  ASSERT_NE(timedOut.getDescription(), nullptr);
  EXPECT_EQ(timedOut.getDescription()->findItem(1), "{2599561A-EF61-44A2-9E7C-82046945FCC2}");
  tStatus2 noDestination;
  EXPECT_EQ(stream_->read(1, 0, nullptr, nullptr, nullptr, noDestination), 0u);
  EXPECT_EQ(noDestination.getCode(), -224629);

  // Two changes between reads: the newest is read and the gap is reported once.
  change(0x01);
  change(0x02);
  EXPECT_EQ(stream_->read(1, kForever, &sample, nullptr, nullptr, status_), 1u);
  EXPECT_EQ(sample, 0x02);
  EXPECT_EQ(lostSamples(), 1u);
  EXPECT_EQ(lostSamples(), 0u);

  std::thread cancel([&] {
    // Ends: the read below is waiting, or about to.
    std::this_thread::yield();
    supervisor_->requestCancel(status_);
  });
  tStatus2 cancelled;
  EXPECT_EQ(stream_->read(1, kForever, &sample, nullptr, nullptr, cancelled), 0u);
  cancel.join();
  EXPECT_TRUE(cancelled.isSuccess());
  tStatus2 unknown;
  supervisor_->control(9, nullptr, nullptr, unknown);
  EXPECT_EQ(unknown.getCode(), -50256);
  tStatus2 noBlock;
  supervisor_->control(256, nullptr, nullptr, noBlock);
  EXPECT_EQ(noBlock.getCode(), -50004);
}

// A wait that runs out after a sample was taken answers that sample with the time-out.
TEST_F(ChangeDetectionTest, ATimeOutAfterASampleKeepsThatSample) {
  // The first wait sees the signal of the change's deferred pass, however late that runs; only the
  // second, which nothing satisfies, runs out.
  nKOSVA::tManualClock patient(200);
  nKOSVA::tClockOverride usePatient(patient);
  run({});
  change(0x07);
  u8 samples[2] = {};
  tStatus2 timedOut;
  EXPECT_EQ(stream_->read(2, 10, samples, nullptr, nullptr, timedOut), 1u);
  EXPECT_EQ(samples[0], 0x07);
  EXPECT_EQ(timedOut.getCode(), -200474);
  ASSERT_NE(timedOut.getDescription(), nullptr);
  EXPECT_EQ(timedOut.getDescription()->findItem(1), "{2599561A-EF61-44A2-9E7C-82046945FCC2}");
  tStatus2 stopped;
  runner_.stop(stopped);
  EXPECT_TRUE(stopped.isSuccess());
}

// Each change latches the ports' latching twins: port 0's answers the lines of the last change, also
// once they have moved on after the task stopped.
TEST_F(ChangeDetectionTest, EachChangeLatchesThePortsLatchingTwins) {
  run({});
  nDIGPM100::iImmedDigPrim* twin = driver_->getDevice()->digitalSubsystem()->getPortWrapper(0);
  ASSERT_NE(twin, nullptr);
  u32 latched = 0;
  change(0x5A);
  twin->read(0xFF, latched, status_);
  EXPECT_EQ(latched, 0x5Au);
  change(0xC3);
  twin->read(0xFF, latched, status_);
  EXPECT_EQ(latched, 0xC3u);
  tStatus2 stopped;
  runner_.stop(stopped);
  EXPECT_TRUE(stopped.isSuccess());
  lines_.drivePort0(0x0F);
  u32 now = 0;
  driver_->getDevice()->digitalSubsystem()->getPortPrimitive(0)->read(0xFF, now, status_);
  twin->read(0xFF, latched, status_);
  EXPECT_EQ(status_.getCode(), 0);
  EXPECT_EQ(now, 0x0Fu);
  EXPECT_EQ(latched, 0xC3u);
}

// Two samples of 2^31 + 1 bytes, which would wrap to 2 in 32 bits: the commit cannot have them, and
// nothing stays held.
TEST_F(ChangeDetectionTest, ASampleSizeWhoseBuffersDoNotFitIsRefusedAtCommit) {
  tOptions oversized;
  oversized.sampleBytes = 0x80000001;
  run(oversized, -50352);
  EXPECT_EQ(driver_->getOutstandingCount(), 0u);
}

// Settings of 0 bytes a sample, the default, give samples without bytes: the commit has its buffers.
TEST_F(ChangeDetectionTest, TheDefaultSampleSizeCommitsAndStarts) {
  tOptions empty;
  empty.sampleBytes = 0;
  run(empty);
  ASSERT_NE(supervisor_, nullptr);
  EXPECT_EQ(supervisor_->getState(), 6u);
  tStatus2 stopped;
  runner_.stop(stopped);
  EXPECT_TRUE(stopped.isSuccess());
  EXPECT_EQ(driver_->getOutstandingCount(), 0u);
}

// A supervisor linked again under settings without a scheduler key no longer starts the scheduler
// action of its earlier link.
TEST_F(ChangeDetectionTest, ALinkWithoutASchedulerKeyDropsTheEarlierSchedulerAction) {
  nSCHDA100::tSchedulerActionSettings action;
  runner_.addSupervisor("nSCHDA100::tSchedulerActionSupervisor", streamed(action, kSchedulerKey), status_);
  nACQRT100::tChangeDetectionSettings change;
  change.identifier = nRSLAY100::tGeneralIdentifier(guid_, "ChangeDetectionPrim", 0, status_);
  change.schedulerSupervisorKey = kSchedulerKey;
  change.sampleBytes = 1;
  runner_.addSupervisor("nACQRT100::tChangeDetectionSupervisor", streamed(change, kChangeKey), status_);
  runner_.start(status_);
  ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
  auto* scheduler =
      nOBMOD100::cast<nSCHDA100::tSchedulerActionSupervisor>(runner_.getMap().find(kSchedulerKey));
  auto* supervisor = nOBMOD100::cast<tChangeDetectionSupervisor>(runner_.getMap().find(kChangeKey));
  ASSERT_NE(supervisor, nullptr);
  EXPECT_TRUE(scheduler->getAction()->isStarted());
  supervisor->control(3, nullptr, nullptr, status_);
  EXPECT_FALSE(scheduler->getAction()->isStarted());
  change.schedulerSupervisorKey = tChangeDetectionSupervisor::kNoKey;
  supervisor->deploy(&change, status_);
  supervisor->link(runner_.getMap(), status_);
  supervisor->control(2, nullptr, nullptr, status_);
  EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
  EXPECT_EQ(supervisor->getState(), 6u);
  EXPECT_FALSE(scheduler->getAction()->isStarted());
  tStatus2 stopped;
  runner_.stop(stopped);
  EXPECT_EQ(driver_->getOutstandingCount(), 0u);
}

// A pool that grants nothing without an error leaves the supervisor reserved and holding nothing;
// the teardown steps given an error keep what they hold.
TEST_F(ChangeDetectionTest, AnEmptyGrantReservesNothingAndTeardownUnderAnErrorKeepsItsHold) {
  nACQRT100::tChangeDetectionSettings change;
  change.identifier = nRSLAY100::tGeneralIdentifier(guid_, "RefusingChangePool", 0, status_);
  nRSLAY100::tResourcePool& pool = *nRSLAY100::tResourcePool::instance(status_);
  nACQTEST::tRefusingPool nothing;
  pool.addResource(&change.identifier, &nothing, status_);
  tChangeDetectionSupervisor empty;
  tStatus2 reserved;
  empty.initialize(&change, &runner_.getFacade(), reserved);
  empty.link(runner_.getMap(), reserved);
  empty.reserveResource(reserved);
  EXPECT_TRUE(reserved.isSuccess()) << reserved.getCode();
  EXPECT_EQ(empty.getState(), 3u);
  EXPECT_EQ(empty.getInputStream(reserved), nullptr);
  empty.control(1, nullptr, nullptr, reserved);
  EXPECT_EQ(reserved.getCode(), -50004);
  pool.removeResource(&change.identifier, status_, 1);

  run({});
  const u32 held = driver_->getOutstandingCount();
  supervisor_->control(3, nullptr, nullptr, status_);
  supervisor_->control(4, nullptr, nullptr, status_);
  tStatus2 failed(-7);
  supervisor_->unlinkResource(failed);
  supervisor_->releaseResource(failed);
  supervisor_->unlink(failed);
  EXPECT_EQ(failed.getCode(), -7);
  EXPECT_EQ(supervisor_->getState(), 4u);
  EXPECT_EQ(driver_->getOutstandingCount(), held);
  EXPECT_NE(supervisor_->getInputStream(status_), nullptr);
}

TEST_F(ChangeDetectionTest, WithoutAStreamThereAreNoBuffersAndNoDone) {
  run({0, 0, 1});
  change(0x05);
  u8 sample = 0;
  tStatus2 status;
  EXPECT_EQ(stream_->read(1, 0, &sample, nullptr, nullptr, status), 0u);
  EXPECT_EQ(status.getCode(), -224629);
  tStatus2 stopped;
  runner_.stop(stopped);
  EXPECT_TRUE(stopped.isSuccess());
  EXPECT_TRUE(runner_.getEvents().getActions().empty());
}

// The changes clock a correlated input DMA transfer, and the task's end goes to that transfer: its
// stream ends once, without the warning of its own early stop, and change detection posts no done.
TEST_F(ChangeDetectionTest, TheEndOfATransferItClocksGoesToThatTransfer) {
  addClockedTransfer();
  run({0, 0, 0, kTransferKey});
  change(0x21);
  u8 sample = 0;
  EXPECT_EQ(stream_->read(1, kForever, &sample, nullptr, nullptr, status_), 1u);
  EXPECT_EQ(sample, 0x21);
  EXPECT_FALSE(transferStream().isFinished());
  // Change detection stops before the transfer, as the runner would too.
  supervisor_->control(3, nullptr, nullptr, status_);
  EXPECT_TRUE(transferStream().isFinished());
  EXPECT_EQ(transferStream().getOutcome().getCode(), 0);
  tStatus2 stopped;
  runner_.stop(stopped);
  EXPECT_TRUE(runner_.getEvents().getActions().empty());
  EXPECT_EQ(driver_->getOutstandingCount(), 0u);
}

TEST_F(ChangeDetectionTest, ATransferKeyNamingAnotherKindOfSupervisorIsRefused) {
  nACQRT100::tChangeDetectionSettings change;
  change.identifier = nRSLAY100::tGeneralIdentifier(guid_, "ChangeDetectionPrim", 0, status_);
  change.transferSupervisorKey = kLinesKey;
  nDIGRN110::tImmedDigSettings lines;
  lines.identifier = nRSLAY100::tGeneralIdentifier(guid_, "ImmedDigPrim", 0, status_);
  runner_.addSupervisor("nDIGRN110::tImmedDigSup", streamed(lines, kLinesKey), status_);
  runner_.addSupervisor("nACQRT100::tChangeDetectionSupervisor", streamed(change, kChangeKey), status_);
  tStatus2 status;
  runner_.start(status);
  EXPECT_EQ(status.getCode(), -89000);
}

}  // namespace

namespace {

TEST_F(ChangeDetectionTest, TheRegistryMakesABarePrimitiveThatRefusesToRun) {
  i32 code = 0;
  EXPECT_EQ(nOBMOD100::tClass::forName("nACQRT100::tChangeDetectionPrimitive", code).newInstance(code),
            nullptr);
  EXPECT_EQ(code, -88306);
  code = 0;
  nOBMOD100::tObject* object =
      nOBMOD100::tClass::forName("nACQRT100::tPCIZarvoChangeDetectionPrimitive", code).newInstance(code);
  auto* bare = nOBMOD100::cast<nACQPM::tChangeDetectionPrimitive>(object);
  ASSERT_NE(bare, nullptr);
  tStatus2 status;
  bare->configureEdges(0x1, 0x1, status);
  EXPECT_EQ(status.getCode(), -50004);
  u8 sample = 0;
  tStatus2 read;
  EXPECT_EQ(bare->read(1, 0, &sample, nullptr, nullptr, read), 0u);
  EXPECT_EQ(read.getCode(), -224629);
  nOBMOD100::deleteObject(object);
}

}  // namespace
