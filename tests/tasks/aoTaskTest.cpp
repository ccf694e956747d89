// The analog-output task end to end, as acqhost runs it: its supervisors created by name from their
// settings streams, over the primitives the driver put in the pool of the virtual PCI board, and what
// each output of the board saw compared with the waveform the task wrote.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "host/statusReport.h"
#include "platform/ertrc/tStatusDescription.h"
#include "platform/rslay/tControlParameterBlock.h"
#include "platform/rslay/tTaskRunner.h"
#include "platform/strma/tOutputBufferSupervisor.h"
#include "source/acqrn/aoRefactor/tAOImmedTransferSupervisor.h"
#include "source/acqrn/aoRefactor/tAORefactorDACSettings.h"
#include "source/acqrn/aoRefactor/tAOTimingControllerSupervisor.h"
#include "tests/acqrn/registeredClasses.h"
#include "tests/tasks/taskFixture.h"

namespace {

using nACQHOST::tTaskOptions;
using nACQHOST::tTaskRun;
using nACQHOST::tTransfer;
using nERTRC100::tStatus2;

using nACQTEST::written;
using namespace std::chrono_literals;

constexpr u32 kDMASelect = 0x009;

class AOTask : public nACQTEST::tTaskFixture {
 protected:
  AOTask() : tTaskFixture("ao") {}
  bool poolIsFree() {
    return tTaskFixture::poolIsFree(
        {{"AO_FIFO", 0}, {"AOTiming", 0}, {"AO_DAC", 0}, {"AO_DAC", 1}, {"AO_DAC", 2}, {"AO_DAC", 3}});
  }
};

// More scans than the FIFO and the DMA ring hold, so that both are refilled while the outputs run.
TEST_F(AOTask, EveryTransferPutsTheWaveformOnTheOutputsInChannelOrderWithOneEndReportAndRunsAgain) {
  tTaskOptions options;
  options.samples = 3000;
  options.channels = {2, 0, 1};
  const u32 handlers = bench_.interruptConnections();
  for (const tTransfer transfer : {tTransfer::immediate, tTransfer::interrupt, tTransfer::dma}) {
    SCOPED_TRACE(std::string(nACQHOST::transferName(transfer)));
    options.transfer = transfer;
    const bool buffered = transfer != tTransfer::immediate;
    for (u32 round = 0; round < 2; ++round) {
      tStatus2 status;
      tTaskRun run(task_, options, bench_, status);
      const u64 updates = bench_.analogOutput().updates();
      run.start(status);
      ASSERT_EQ(status.getCode(), 0);
      u64 wrong = 0;
      u64 at = 0;
      const u64 scans = run.readAll(
          [&](std::span<const u32> samples) {
            for (std::size_t i = 0; i < samples.size(); ++i, ++at) {
              // The sample's code: its entry of the channel list in the top bits, its scan below.
              if (samples[i] != ((at % 3) << 12 | (at / 3))) ++wrong;
            }
          },
          never_, status);
      EXPECT_EQ(status.getCode(), 0);
      EXPECT_EQ(scans, 3000u);
      EXPECT_EQ(wrong, 0u);
      if (buffered) {
        EXPECT_EQ(bench_.analogOutput().updates() - updates, 3000u);
        EXPECT_EQ(run.endReports(), 1u) << "the timing controller's done event";
      }
      run.stop(status);
      EXPECT_EQ(status.getCode(), 0);
      EXPECT_FALSE(bench_.analogOutput().isRunning());
      EXPECT_EQ(bench_.interruptConnections(), handlers);
      EXPECT_EQ(bench_.board().written(nACQSIM::tSpaceId::controller, kDMASelect, 8) & 0xF0, 0u);
      EXPECT_TRUE(poolIsFree());
    }
  }
}

// A buffered generation armed again, as a framework repeats a finite task, puts the whole waveform out
// a second time on the PCI and PXIe boards: the board takes each scan again, the timing controller
// ends the generation once, and the stop finds it complete.
class AOTaskArmedAgain : public nACQTEST::tTaskFixture,
                         public ::testing::WithParamInterface<nACQTEST::tBoardTransfer> {
 protected:
  AOTaskArmedAgain() : tTaskFixture("ao", std::get<0>(GetParam())) {}
};

TEST_P(AOTaskArmedAgain, PutsTheWholeWaveformOutAgainWithOneEndReport) {
  tTaskOptions options;
  options.samples = 3000;
  options.channels = {1, 0};
  options.transfer = std::get<1>(GetParam());
  tStatus2 status;
  tTaskRun run(task_, options, bench_, status);
  for (const bool again : {false, true}) {
    SCOPED_TRACE(again);
    const u64 updates = bench_.analogOutput().updates();
    nACQTEST::startPass(run, again, status);
    ASSERT_EQ(status.getCode(), 0);
    u64 wrong = 0;
    u64 at = 0;
    tStatus2 read;
    const u64 scans = run.readAll(
        [&](std::span<const u32> samples) {
          for (std::size_t i = 0; i < samples.size(); ++i, ++at) {
            if (samples[i] != ((at % 2) << 12 | (at / 2))) ++wrong;
          }
        },
        never_, read);
    EXPECT_EQ(read.getCode(), 0);
    EXPECT_EQ(scans, 3000u);
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(bench_.analogOutput().updates() - updates, 3000u);
    EXPECT_EQ(run.endReports(), 1u);
  }
  run.stop(status);
  EXPECT_EQ(status.getCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(PciAndPxie, AOTaskArmedAgain, nACQTEST::pciBufferedOutputs(),
                         nACQTEST::boardTransferName);

// A board whose FIFO holds 2047 samples: a generation of four FIFOs' worth starts, with the clock held
// until the channel's first block is in the FIFO, and is refilled as it runs, in each transfer.
class AOSmallFIFOTask : public nACQTEST::tTaskFixture {
 protected:
  AOSmallFIFOTask() : tTaskFixture("ao", "pxi") {}
};

TEST_F(AOSmallFIFOTask, AGenerationLongerThanTheFIFOStartsAndRunsWholeInEveryTransfer) {
  tTaskOptions options;
  options.samples = 4094;
  options.channels = {1, 0};
  for (const tTransfer transfer : {tTransfer::immediate, tTransfer::interrupt, tTransfer::dma}) {
    SCOPED_TRACE(std::string(nACQHOST::transferName(transfer)));
    options.transfer = transfer;
    const u64 updates = bench_.analogOutput().updates();
    EXPECT_TRUE(runsWhole(options));
    if (transfer != tTransfer::immediate) {
      EXPECT_EQ(bench_.analogOutput().updates() - updates, 4094u);
    }
  }
}

// A buffered generation that ends as the stop of its cancelled run disables the end's interrupt leaves
// that end standing on the board; the next run on the device still puts out the whole waveform.
TEST_F(AOTask, AnEndLeftStandingByACancelledRunDoesNotEndTheNextRun) {
  tTaskOptions options;
  options.samples = 500;
  options.channels = {1, 0};
  for (const tTransfer transfer : {tTransfer::interrupt, tTransfer::dma}) {
    SCOPED_TRACE(std::string(nACQHOST::transferName(transfer)));
    options.transfer = transfer;
    EXPECT_EQ(runCancelled(options).getCode(), -50150);
    bench_.board().raiseCause(nACQSIM::tCause::b7);
    EXPECT_TRUE(runsWhole(options));
    EXPECT_FALSE(bench_.board().isCauseStanding(nACQSIM::tCause::b7));
    EXPECT_TRUE(poolIsFree());
  }
}

// Halfway through the first buffer of 1500 updates the run asks the timing for its total, which reads
// the board's latched counters: an update counter that reads 0 there, where it holds 749, makes it
// 1499, and the run fails naming both; the next run is whole.
TEST_F(AOTask, ARunWhoseTimingReportsOtherThanTheBoardHeldFailsNamingBoth) {
  tTaskOptions options;
  options.samples = 3000;
  options.channels = {1, 0};
  for (const tTransfer transfer : {tTransfer::interrupt, tTransfer::dma}) {
    SCOPED_TRACE(std::string(nACQHOST::transferName(transfer)));
    options.transfer = transfer;
    bench_.board().injectReads(nACQSIM::tSpaceId::controller, 0x128, 32, {0});
    const nACQHOST::tTaskOutcome outcome = nACQHOST::checkTask(task_, options, bench_, never_);
    EXPECT_EQ(outcome.status.getCode(), -50401);
    ASSERT_NE(outcome.status.getDescription(), nullptr);
    EXPECT_EQ(outcome.status.getDescription()->findItem(nACQHOST::kControlReadItem),
              "the analog output's timing reports 1499 updates, its board held it at 750");
    EXPECT_TRUE(poolIsFree());
    EXPECT_TRUE(runsWhole(options));
  }
}

// The DAC group and the immediate write of the refactored output reach the PCI board's DACs, which the
// driver pooled for the task above: codes in channel order, no strobe, and the DACs free again after.
TEST_F(AOTask, TheRefactoredGroupWritesThePciDACsInChannelOrder) {
  constexpr u32 kChannels[] = {2, 0, 1};
  tStatus2 status;
  nACQRT100::tAORefactorDACSettings dacs;
  for (const u32 channel : kChannels) {
    nACQRT100::tAO_DACChannel record;
    record.identifier.setGUID(bench_.deviceGUID());
    record.identifier.setText("AO_DAC", status);
    record.identifier.setNumber(channel);
    record.config.outputMode = 1;
    ASSERT_TRUE(dacs.channels.pushBack(record));
  }
  dacs.setRuntimePrimitiveID(0);
  nACQRT100::tAOImmedTransferSettings write;
  write.sampleStride = 2;
  write.dacSupervisorKey = 0;
  write.factoryClassName.set("nACQRT100::tAOImmedTransferPrimitiveFactory");
  write.setRuntimePrimitiveID(1);
  for (u32 round = 0; round < 2; ++round) {
    nRSLAY100::tTaskRunner runner(status);
    runner.addSupervisor("nACQRT100::tAO_DACSupervisor", written(dacs), status);
    runner.addSupervisor("nACQRT100::tAOImmedTransferSupervisor", written(write), status);
    runner.start(status);
    ASSERT_EQ(status.getCode(), 0);
    std::vector<std::size_t> before;
    for (const u32 channel : kChannels) before.push_back(bench_.analogOutput().outputs(channel).size());
    const i16 samples[] = {0x0101, 0x0202, 0x0303, -4, -5, -6};
    nSTRMA100::iOutputStream* stream =
        nOBMOD100::cast<nSTRMA100::iOutputStreamPrimitiveSupervisor>(runner.getMap().find(1))
            ->getOutputStream(status);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->write(2, 0, samples, nullptr, status), 2u);
    EXPECT_EQ(status.getCode(), 0);
    const std::vector<std::vector<i32>> expected = {{0x0101, -4}, {0x0202, -5}, {0x0303, -6}};
    for (std::size_t entry = 0; entry < 3; ++entry) {
      const std::vector<i32> seen = bench_.analogOutput().outputs(kChannels[entry]);
      EXPECT_EQ(std::vector<i32>(seen.begin() + std::ptrdiff_t(before[entry]), seen.end()), expected[entry])
          << "channel " << kChannels[entry];
    }
    runner.stop(status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_TRUE(poolIsFree());
  }
}

// The task on the USB boards of both generations, on demand and buffered over a bulk endpoint.
class AOUsbTask : public nACQTEST::tTaskFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  static constexpr u16 kTimingKey = 0x0321, kFIFOKey = 0x0322;
  static constexpr u8 kCounters = 18, kHold = 8;

  AOUsbTask() : tTaskFixture("ao", GetParam()) {}
  // A buffered run of 400 scans on both channels, the second first.
  static tTaskOptions buffered() {
    tTaskOptions options;
    options.samples = 400;
    options.channels = {1, 0};
    options.transfer = tTransfer::dma;
    return options;
  }
  static u64 updateCount(tTaskRun& run) {
    nRSLAY100::tControlParameterBlock out(12);
    tStatus2 status;
    run.runner().getMap().find(2)->control(nACQRT100::tAOTimingControllerSupervisor::kGetUpdateCount, nullptr,
                                           &out, status);
    EXPECT_EQ(status.getCode(), 0);
    nRSLAY100::tControlParameterBlock read(std::span<const u8>(out.getData(), out.getSize()));
    i32 code = 0;
    return read.readU64(code);
  }
  // The DACs, the timing and, on the first generation, the endpoint the buffered output took; the second
  // generation's endpoints form one pool that only the endpoint's own reserver reaches.
  bool bufferedPoolIsFree() {
    if (std::string_view(GetParam()) == "usb")
      return poolIsFree({{"AO_DAC", 0}, {"AO_DAC", 1}, {"AOTiming", 0}});
    return poolIsFree({{"AO_DAC", 0}, {"AO_DAC", 1}, {"AOTiming", 0}, {"VanticEndpointManager", 6}});
  }
  // The scans the unipolar outputs saw, counting in `wrong` each level that is not its entry of the list
  // in bits 12 to 14 and its scan's low twelve bits below, an odd scan in the upper half of the range.
  u64 readWaveform(tTaskRun& run, u64& wrong, tStatus2& status) {
    u64 at = 0;
    return run.readAll(
        [&](std::span<const u32> samples) {
          for (std::size_t i = 0; i < samples.size(); ++i, ++at) {
            const u64 scan = at / 2;
            if (samples[i] != ((scan % 2) << 15 | (at % 2) << 12 | (scan & 0xFFF))) ++wrong;
          }
        },
        never_, status);
  }
  // A run of `options` started with the board's clock stalled: the board holds every sample and has
  // taken none. The start's outcome is in `status`.
  std::unique_ptr<tTaskRun> startStalled(const tTaskOptions& options, tStatus2& status) {
    bench_.usbAnalogOutput()->stall(true);
    auto run = std::make_unique<tTaskRun>(task_, options, bench_, status);
    run->start(status);
    return run;
  }
  // The timing's reads of the board's counters so far.
  u32 counterReads() {
    u32 reads = 0;
    for (const nSim::tUsbRequest& call : bench_.usbBoard()->board().calls())
      reads += call.classKey == kTimingKey && call.method == kCounters;
    return reads;
  }
  // The timing's finished event, as the board raises it: on the interrupt endpoint, or in the word the
  // next poll reports.
  void raiseFinished() {
    constexpr u32 kSummaryFinished = 1u << 5;
    nSim::tVirtualUsbBoard& board = bench_.usbBoard()->board();
    if (board.hasInterruptEndpoint()) {
      board.raiseEvent(kTimingKey, 0, 1, 0);
    } else {
      board.raiseSummary(kSummaryFinished);
    }
  }
  // What the output buffer (key 0) was told at the end of the run.
  static tStatus2 outcome(tTaskRun& run) {
    tStatus2 outcome;
    auto* buffer = nOBMOD100::cast<nSTRMA100::tOutputBufferSupervisor>(run.runner().getMap().find(0));
    EXPECT_NE(buffer, nullptr);
    if (buffer != nullptr) {
      EXPECT_TRUE(buffer->waitFinished(0, outcome));
    }
    return outcome;
  }
};

// On demand, a scan of the two DACs goes out at each software update; buffered, the coordinator sends
// the buffer over the bulk endpoint into the board's FIFO, and the board's clock takes each scan of the
// list from it. The timing counts the updates either way, and each run leaves what it took free.
TEST_P(AOUsbTask, TheWaveformReachesBothOutputsInChannelOrderWithTheUpdateCount) {
  struct tCase {
    tTransfer transfer;
    u32 samples;
  };
  for (const tCase each : {tCase{tTransfer::immediate, 300}, tCase{tTransfer::dma, 3000}}) {
    SCOPED_TRACE(std::string(nACQHOST::transferName(each.transfer)));
    tTaskOptions options;
    options.samples = each.samples;
    options.channels = {1, 0};
    options.transfer = each.transfer;
    for (u32 round = 0; round < 2; ++round) {
      tStatus2 status;
      tTaskRun run(task_, options, bench_, status);
      run.start(status);
      ASSERT_EQ(status.getCode(), 0);
      u64 wrong = 0;
      const u64 scans = readWaveform(run, wrong, status);
      EXPECT_EQ(status.getCode(), 0);
      EXPECT_EQ(scans, each.samples);
      EXPECT_EQ(wrong, 0u);
      // The board counts a generation from its commit.
      EXPECT_EQ(bench_.usbAnalogOutput()->updates(), each.samples);
      EXPECT_EQ(updateCount(run), each.samples);
      const bool buffered = each.transfer == tTransfer::dma;
      EXPECT_EQ(bench_.usbAnalogOutput()->bytesReceived(), buffered ? 4u * each.samples : 0u);
      run.stop(status);
      EXPECT_EQ(status.getCode(), 0);
      EXPECT_FALSE(bench_.usbAnalogOutput()->running());
      EXPECT_FALSE(bench_.usbAnalogOutput()->committed(0));
      EXPECT_FALSE(bench_.usbAnalogOutput()->committed(1));
      EXPECT_TRUE(buffered ? bufferedPoolIsFree()
                           : poolIsFree({{"AO_DAC", 0}, {"AO_DAC", 1}, {"AOTiming", 0}}));
    }
  }
}

// A FIFO that runs dry ends the run with the underflow, reported once; a stop before the generation
// has ended reports the warning. The next run is whole either way.
TEST_P(AOUsbTask, ADryFIFOEndsTheRunWithTheUnderflowAndAnEarlyStopWarns) {
  const tTaskOptions options = buffered();
  tStatus2 status;
  {
    bench_.usbAnalogOutput()->injectUnderflow();
    tTaskRun run(task_, options, bench_, status);
    run.start(status);
    ASSERT_EQ(status.getCode(), 0);
    tStatus2 dry;
    EXPECT_EQ(run.readAll([](std::span<const u32>) {}, never_, dry), 200u);
    EXPECT_EQ(dry.getCode(), -200621);
    run.stop(status);
    EXPECT_EQ(status.getCode(), 0) << "the stop does not report again";
    EXPECT_EQ(outcome(run).getCode(), -200621);
  }
  {
    const std::unique_ptr<tTaskRun> run = startStalled(options, status);
    ASSERT_EQ(status.getCode(), 0);
    run->stop(status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(outcome(*run).getCode(), 200010);
    bench_.usbAnalogOutput()->stall(false);
  }
  tTaskRun run(task_, options, bench_, status);
  run.start(status);
  EXPECT_EQ(run.readAll([](std::span<const u32>) {}, never_, status), 400u);
  EXPECT_EQ(status.getCode(), 0);
  run.stop(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_TRUE(bufferedPoolIsFree());
}

// A stop that comes as the generation ends races the board's end event: whichever reports first
// counts, and the other finds the run reported, so each run ends once and without an error.
TEST_P(AOUsbTask, AStopRacingTheEndOfTheGenerationEndsTheRunOnce) {
  tTaskOptions options;
  options.samples = 20;
  options.channels = {1, 0};
  for (u32 round = 0; round < 10; ++round) {
    tStatus2 status;
    tTaskRun run(task_, options, bench_, status);
    run.start(status);
    run.stop(status);
    ASSERT_EQ(status.getCode(), 0);
    const i32 code = outcome(run).getCode();
    EXPECT_TRUE(code == 0 || code == 200010) << code;
  }
  EXPECT_TRUE(bufferedPoolIsFree());
}

// A cancel while the board's clock has yet to take the samples the host handed over, as in a long
// generation, ends the run at once, and its stop stops the generation: the clock, once it goes on,
// takes none of them. The next run is whole.
TEST_P(AOUsbTask, ACancelInTheRunEndsTheGenerationAndTheStopStopsIt) {
  const tTaskOptions options = buffered();
  tStatus2 status;
  const std::unique_ptr<tTaskRun> run = startStalled(options, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(bench_.usbAnalogOutput()->bytesReceived(), 1600u) << "every sample is with the board";
  run->requestCancel();
  u64 wrong = 0;
  EXPECT_EQ(readWaveform(*run, wrong, status), 0u);
  EXPECT_EQ(status.getCode(), -50150);
  tStatus2 stopped;
  run->stop(stopped);
  EXPECT_EQ(stopped.getCode(), 0);
  EXPECT_FALSE(bench_.usbAnalogOutput()->running());
  bench_.usbAnalogOutput()->stall(false);
  EXPECT_EQ(bench_.usbAnalogOutput()->updates(), 0u);
  EXPECT_TRUE(runsWhole(options));
  EXPECT_TRUE(bufferedPoolIsFree());
}

// The end of a generation can reach the next one's timing after its arm: an event of the last run that
// the event thread or the next poll hands over late. While the board has not finished, it is not this
// run's end, and the run still puts out every scan.
TEST_P(AOUsbTask, AnEndOfTheLastGenerationHandedOverAfterTheArmDoesNotEndTheRun) {
  tStatus2 status;
  const std::unique_ptr<tTaskRun> started = startStalled(buffered(), status);
  ASSERT_EQ(status.getCode(), 0);
  tTaskRun& run = *started;
  auto* buffer = nOBMOD100::cast<nSTRMA100::tOutputBufferSupervisor>(run.runner().getMap().find(0));
  ASSERT_NE(buffer, nullptr);
  const u32 readsBefore = counterReads();
  raiseFinished();
  // Until the event is delivered: the run ends on it, or the timing asks the board whether it finished.
  tStatus2 early;
  for (u32 waited = 0; waited < 5000 && counterReads() == readsBefore; ++waited) {
    if (buffer->waitFinished(1, early)) break;
  }
  EXPECT_FALSE(buffer->waitFinished(0, early)) << "ended on the last generation's end, " << early.getCode();
  bench_.usbAnalogOutput()->stall(false);
  u64 wrong = 0;
  EXPECT_EQ(readWaveform(run, wrong, status), 400u);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(bench_.usbAnalogOutput()->updates(), 400u);
  run.stop(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(outcome(run).getCode(), 0);
  EXPECT_TRUE(bufferedPoolIsFree());
}

// The same end handed over between the arm of the transfer, which makes the run's one report ready,
// and the arm of the coordinator, which is not yet listening: taken as the end there, it would use the
// report up, the real end would find the run reported, and the host would give up after ten seconds
// with none of the scans. The board answers the transfer's hold only once the timing has asked its
// counters about the event, or after a few polls (a board with one transaction id asks them only
// after that answer).
TEST_P(AOUsbTask, AnEndOfTheLastGenerationHandedOverBetweenTheArmsDoesNotLoseTheRunsEnd) {
  const tTaskOptions options = buffered();
  nSim::tVirtualUsbBoard& board = bench_.usbBoard()->board();
  const auto holds = [&board] {
    u32 count = 0;
    for (const nSim::tUsbRequest& call : board.calls())
      count += call.classKey == kFIFOKey && call.method == kHold;
    return count;
  };
  board.answerNext(kFIFOKey, kHold, nSim::tUsbAnswer::late);
  std::thread between([&] {
    for (u32 waited = 0; waited < 5000 && holds() == 0; ++waited) std::this_thread::sleep_for(1ms);
    const u32 readsBefore = counterReads();
    raiseFinished();
    for (u32 waited = 0; waited < 300 && counterReads() == readsBefore; ++waited)
      std::this_thread::sleep_for(1ms);
    board.releaseLate();
  });
  tStatus2 status;
  tTaskRun run(task_, options, bench_, status);
  run.start(status);
  between.join();
  ASSERT_EQ(status.getCode(), 0);
  u64 wrong = 0;
  EXPECT_EQ(readWaveform(run, wrong, status), 400u);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(wrong, 0u);
  run.stop(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(outcome(run).getCode(), 0);
  EXPECT_TRUE(bufferedPoolIsFree());
}

INSTANTIATE_TEST_SUITE_P(BothGenerations, AOUsbTask, ::testing::Values("usb", "usb-pyrrin", "usb-quenna"));

// A device with the simulated flag runs the same task without asking the board anything.
class AOSimulatedTask : public nACQTEST::tTaskFixture {
 protected:
  AOSimulatedTask() : tTaskFixture("ao", "usb", true) {}
};

TEST_F(AOSimulatedTask, RunsTheTaskWithoutARequestToTheBoard) {
  tTaskOptions options;
  options.samples = 50;
  options.channels = {1, 0};
  for (const tTransfer transfer : {tTransfer::immediate, tTransfer::dma}) {
    SCOPED_TRACE(std::string(nACQHOST::transferName(transfer)));
    options.transfer = transfer;
    tStatus2 status;
    tTaskRun run(task_, options, bench_, status);
    run.start(status);
    ASSERT_EQ(status.getCode(), 0);
    // The buffered run has no end of its own to wait for: nothing generates.
    if (transfer == tTransfer::immediate) {
      EXPECT_EQ(run.readAll([](std::span<const u32>) {}, never_, status), 0u);
      EXPECT_EQ(status.getCode(), 0);
    }
    run.stop(status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_TRUE(bench_.usbBoard()->board().calls().empty());
    EXPECT_EQ(bench_.usbAnalogOutput()->updates(), 0u);
    EXPECT_EQ(bench_.usbAnalogOutput()->bytesReceived(), 0u);
    EXPECT_TRUE(poolIsFree({{"AO_DAC", 0}, {"AO_DAC", 1}, {"AOTiming", 0}}));
  }
}

}  // namespace
