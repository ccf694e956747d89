// The analog-input task end to end, as acqhost runs it: its supervisors created by name from their
// settings streams, over the primitives the driver put in the pool of the virtual PCI board, the data
// read as the user-mode side reads them and compared with what the board converted.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "host/tTaskRun.h"
#include "host/tVirtualBench.h"
#include "platform/ertrc/tStatusDescription.h"
#include "platform/kosva/memory.h"
#include "platform/kosva/tThreadControllerFactory.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "platform/rslay/tResourcePool.h"
#include "platform/rtgrf/tPoolOfRoutingPools.h"

namespace {

using nACQHOST::tTaskOptions;
using nACQHOST::tTaskRun;
using nACQHOST::tTransfer;
using nACQHOST::tVirtualBench;
using nACQSIM::tSpaceId;
using nERTRC100::tStatus2;

constexpr u32 kChannels = 3;
constexpr u32 kDMASelect = 0x009;

// What a run read, checked against the board as it read.
struct tReading {
  u64 scans = 0;
  u64 wrong = 0;        // samples that are not what the board converted for their place
  u64 lastScan = 0;     // the board's number of the last scan read
  bool ordered = true;  // each row one scan of the channel list, the scans in the board's order
  i32 outcome = 0;
};

class AITask : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { module_ = std::make_unique<nACQHOST::tLoadedModule>(); }
  static void TearDownTestSuite() { module_.reset(); }

  AITask() : task_(*nACQHOST::findTask("ai")), bench_(*nACQHOST::findBoardKind("pci"), benchStatus_) {}
  void SetUp() override {
    ASSERT_TRUE(module_->isLoaded());
    ASSERT_EQ(benchStatus_.getCode(), 0);
  }
  void TearDown() override { nKOSVA::tAllocationControl::reset(); }

  static tTaskOptions options(tTransfer transfer, u32 scans) {
    tTaskOptions options;
    options.samples = scans;
    options.channels = {0, 1, 2};
    options.transfer = transfer;
    return options;
  }
  // Reads the run to its end; `onScans` sees the count of scans read so far after each piece.
  template <class OnScans>
  tReading readAll(tTaskRun& run, const tTaskOptions& options, OnScans onScans) {
    tReading reading;
    tStatus2 status;
    u64 scan = 0;
    bool first = true;
    reading.scans = run.readAll(
        [&](std::span<const u32> samples) {
          for (std::size_t i = 0; i < samples.size(); ++i) {
            const u64 at = scan + i / kChannels;
            if (samples[i] != task_.expected(options, bench_.kind(), at, u32(i % kChannels))) ++reading.wrong;
          }
          // The board's own numbering: channel in the top byte, scan below.
          for (std::size_t row = 0; row < samples.size() / kChannels; ++row) {
            const u32 number = samples[row * kChannels] & 0xFFFFFF;
            for (u32 c = 0; c < kChannels; ++c) {
              const u32 sample = samples[row * kChannels + c];
              if (sample >> 24 != options.channels[c] || (sample & 0xFFFFFF) != number)
                reading.ordered = false;
            }
            if (!first && number <= reading.lastScan) reading.ordered = false;
            reading.lastScan = number;
            first = false;
          }
          scan += samples.size() / kChannels;
          bench_.takeAccesses();
          onScans(scan);
        },
        never_, status);
    reading.outcome = status.getCode();
    return reading;
  }
  tReading readAll(tTaskRun& run, const tTaskOptions& options) {
    return readAll(run, options, [](u64) {});
  }
  // Returns once the board's clock has moved `ticks` on; it always moves.
  void waitTicks(u64 ticks) {
    const u64 until = bench_.board().now() + ticks;
    while (bench_.board().now() < until) std::this_thread::yield();
  }
  // Whether every primitive the task reserves can be reserved again, as another task would.
  bool poolIsFree() {
    tStatus2 status;
    nRSLAY100::tResourcePool* pool = nRSLAY100::tResourcePool::instance(status);
    for (const char* name :
         {"AI_ADC", "AIDeviceFIFO", "AIScanningFrontEnd", "AITimingController", "AISubsystem",
          "AI_DMATransfer", "AIInterruptTransfer", "AIImmediateTransfer", "AIImmediateDMATransfer"}) {
      const nRSLAY100::tGeneralIdentifier identifier(bench_.deviceGUID(), name, 0, status);
      if (pool->reserveResource(&identifier, nullptr, status) == nullptr || status.isFatal()) return false;
      pool->releaseResource(&identifier, nullptr, status);
    }
    return status.isSuccess();
  }

  static std::unique_ptr<nACQHOST::tLoadedModule> module_;
  const nACQHOST::tTaskDescription& task_;
  tStatus2 benchStatus_;
  tVirtualBench bench_;
  const std::atomic<bool> never_{false};
};

std::unique_ptr<nACQHOST::tLoadedModule> AITask::module_;

// One test a transfer, so that each long run keeps within the time a test is given.
class AITaskByTransfer : public AITask, public ::testing::WithParamInterface<tTransfer> {};

TEST_P(AITaskByTransfer, GivesTheBoardsDataWithOneEndReportAgainWhenArmedAgainAndFreesThePool) {
  const tTaskOptions run100k = options(GetParam(), 100000);
  tStatus2 status;
  {
    tTaskRun run(task_, run100k, bench_, status);
    run.start(status);
    ASSERT_EQ(status.getCode(), 0);
    const tReading first = readAll(run, run100k);
    EXPECT_EQ(first.outcome, 0);
    EXPECT_EQ(first.scans, 100000u);
    EXPECT_EQ(first.wrong, 0u);
    EXPECT_EQ(run.endReports(), 1u);

    run.rearm(status);
    ASSERT_EQ(status.getCode(), 0);
    const tReading again = readAll(run, run100k);
    EXPECT_EQ(again.outcome, 0);
    EXPECT_EQ(again.scans, 100000u);
    EXPECT_EQ(again.wrong, 0u) << "the board starts its scans afresh";
    EXPECT_EQ(run.endReports(), 1u);
    run.stop(status);
    EXPECT_EQ(status.getCode(), 0);
  }
  EXPECT_TRUE(poolIsFree());
}

// On a clock that runs free the board converts as fast as each transfer frees its FIFO or its ring,
// and still loses no scan.
TEST_F(AITask, OnAFreeRunningClockEachBufferedTransferGivesEveryScanInOrder) {
  bench_.runClockFree();
  for (const tTransfer transfer : {tTransfer::dma, tTransfer::interrupt, tTransfer::immediateDMA}) {
    SCOPED_TRACE(nACQHOST::transferName(transfer));
    const tTaskOptions run200k = options(transfer, 200000);
    tStatus2 status;
    tTaskRun run(task_, run200k, bench_, status);
    run.start(status);
    ASSERT_EQ(status.getCode(), 0);
    const tReading reading = readAll(run, run200k);
    EXPECT_EQ(reading.outcome, 0);
    EXPECT_EQ(reading.scans, 200000u);
    EXPECT_EQ(reading.wrong, 0u);
    EXPECT_TRUE(reading.ordered);
    run.stop(status);
    EXPECT_EQ(status.getCode(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryTransfer, AITaskByTransfer,
                         ::testing::Values(tTransfer::dma, tTransfer::interrupt, tTransfer::immediate,
                                           tTransfer::immediateDMA),
                         [](const ::testing::TestParamInfo<tTransfer>& each) {
                           std::string name(nACQHOST::transferName(each.param));
                           std::erase(name, '-');
                           return name;
                         });

TEST_F(AITask, AnOverflowInMidRunEndsItWithTheErrorOnceAndTheNextRunIsWhole) {
  for (const tTransfer transfer : {tTransfer::dma, tTransfer::interrupt}) {
    SCOPED_TRACE(std::string(nACQHOST::transferName(transfer)));
    const tTaskOptions run = options(transfer, 20000);
    tStatus2 status;
    tTaskRun task(task_, run, bench_, status);
    task.start(status);
    ASSERT_EQ(status.getCode(), 0);
    bool injected = false;
    const tReading lossy = readAll(task, run, [&](u64 scans) {
      if (scans < 5000 || std::exchange(injected, true)) return;
      bench_.analogInput().injectOverflow();
    });
    EXPECT_TRUE(injected);
    EXPECT_EQ(lossy.outcome, -200010);
    EXPECT_LT(lossy.scans, 20000u);
    EXPECT_TRUE(lossy.ordered) << "whole scans of the channel list, in the board's order";
    EXPECT_EQ(task.endReports(), 1u);

    // Stopping a counted run before its count warns.
    task.rearm(status);
    ASSERT_TRUE(status.isNotFatal()) << status.getCode();
    const tReading whole = readAll(task, run);
    EXPECT_EQ(whole.outcome, 0);
    EXPECT_EQ(whole.scans, 20000u);
    EXPECT_EQ(whole.wrong, 0u);
    EXPECT_EQ(task.endReports(), 1u);
  }
}

// Routing PFI3 to the start trigger gives the board's trigger line the PFI line and the analog input
// the trigger line as start source: the started task waits for PFI3 to rise, and another line does
// not start it.
TEST_F(AITask, TakesItsStartTriggerFromARoutedPFILine) {
  tStatus2 status;
  nRTGRF210::tPoolOfRoutingPools* routing = nRTGRF210::tPoolOfRoutingPools::instance(status);
  nKOSVA::tVector<nRTGRF210::tProgrammedRoute> programmed;
  routing->connect(bench_.deviceGUID(), "PFI3", "ai/StartTrigger", programmed, status);
  ASSERT_EQ(status.getCode(), 0);
  const tTaskOptions run = options(tTransfer::dma, 1000);
  {
    tTaskRun task(task_, run, bench_, status);
    task.start(status);
    ASSERT_EQ(status.getCode(), 0);
    bench_.digitalLines().drivePFI(1u << 2);
    waitTicks(10);
    EXPECT_TRUE(bench_.analogInput().isWaitingForTrigger());
    EXPECT_EQ(bench_.analogInput().scansConverted(), 0u);
    bench_.digitalLines().drivePFI(1u << 3 | 1u << 2);
    const tReading reading = readAll(task, run);
    EXPECT_EQ(reading.outcome, 0);
    EXPECT_EQ(reading.scans, 1000u);
    EXPECT_EQ(reading.wrong, 0u);
    EXPECT_EQ(task.endReports(), 1u);
    task.stop(status);
  }
  routing->disconnect(bench_.deviceGUID(), "ai/StartTrigger", status);
  EXPECT_EQ(status.getCode(), 0);
}

// A run with a start trigger routes its PFI line to the analog input's start trigger and asks for the
// edge in the trigger block: bits 11-15 of 0x118 take the routed trigger line and bit 5 the falling
// edge. The bench holds the line before the edge until the task has started and then drives the edge;
// once stopped, the line is back at rest.
TEST_F(AITask, AStartTriggeredRunStartsOnTheEdgeItAskedForOfItsRoutedPFILine) {
  for (const bool falling : {false, true}) {
    SCOPED_TRACE(falling);
    tTaskOptions run = options(tTransfer::dma, 1000);
    run.startTriggerPFI = 3;
    run.fallingEdge = falling;
    EXPECT_EQ(nACQHOST::variantName(run),
              falling ? " (started by the falling edge of PFI3)" : " (started by the rising edge of PFI3)");
    tStatus2 status;
    tTaskRun task(task_, run, bench_, status);
    task.start(status);
    ASSERT_EQ(status.getCode(), 0);
    EXPECT_EQ(bench_.board().written(tSpaceId::controller, 0x118, 16) & 0xF820u, falling ? 0x0820u : 0x0800u);
    EXPECT_EQ(bench_.board().written(tSpaceId::controller, 0x1A2, 16), 0x0030u);
    const tReading reading = readAll(task, run);
    EXPECT_EQ(reading.outcome, 0);
    EXPECT_EQ(reading.scans, 1000u);
    EXPECT_EQ(reading.wrong, 0u);
    EXPECT_EQ(bench_.digitalLines().pfiLevels(), falling ? 0u : 0x8u) << "the edge";
    task.stop(status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(bench_.digitalLines().pfiLevels(), 0u);
  }
}

// A board whose clock stands never looks at the line before the edge: the start fails with the
// time-out, saying how far the clock got and what the input showed, and leaves nothing reserved and
// the line at rest.
TEST_F(AITask, AStartTriggeredRunOnABoardWhoseClockStandsTimesOutBeforeTheEdge) {
  tTaskOptions run = options(tTransfer::dma, 1000);
  run.startTriggerPFI = 3;
  run.fallingEdge = true;
  {
    tStatus2 status;
    tTaskRun task(task_, run, bench_, status);
    bench_.board().stall(true);
    task.start(status);
    bench_.board().stall(false);
    EXPECT_EQ(status.getCode(), -50400);
    ASSERT_NE(status.getDescription(), nullptr);
    EXPECT_EQ(status.getDescription()->findItem(nACQHOST::kStalledViewItem),
              "the board's clock moved 0 of 10 ticks in 1 s before its start trigger's edge; the analog "
              "input converted 0 scans and waits for its start trigger");
    EXPECT_EQ(bench_.analogInput().scansConverted(), 0u);
  }
  EXPECT_TRUE(poolIsFree());
  EXPECT_EQ(bench_.digitalLines().pfiLevels(), 0u);
}

// Every allocation that starting the task makes, commit and arm among them, is refused in turn: the
// task does not start, and nothing it set up stays behind: no interrupt handler, no worker thread,
// no DMA channel selected for analog input, no reservation.
TEST_F(AITask, AFailureAtEachStepOfStartingLeavesNoHandlerThreadOrDMASelectionBehind) {
  for (const tTransfer transfer :
       {tTransfer::dma, tTransfer::interrupt, tTransfer::immediate, tTransfer::immediateDMA}) {
    SCOPED_TRACE(std::string(nACQHOST::transferName(transfer)));
    const tTaskOptions run = options(transfer, 100);
    const u32 handlers = bench_.interruptConnections();
    const u32 threads = nKOSVA::tThreadControllerFactory::liveCount();
    for (u64 n = 1;; ++n) {
      tStatus2 status;
      tTaskRun task(task_, run, bench_, status);
      ASSERT_EQ(status.getCode(), 0);
      nKOSVA::tAllocationControl::failNth(n);
      task.start(status);
      nKOSVA::tAllocationControl::reset();
      if (status.isNotFatal()) {
        EXPECT_EQ(readAll(task, run).scans, 100u) << "after " << n - 1 << " refusals";
        break;
      }
      ASSERT_EQ(status.getCode(), -50352) << n;
      EXPECT_EQ(bench_.interruptConnections(), handlers) << n;
      EXPECT_EQ(nKOSVA::tThreadControllerFactory::liveCount(), threads) << n;
      EXPECT_EQ(bench_.board().written(tSpaceId::controller, kDMASelect, 8), 0u) << n;
      ASSERT_TRUE(poolIsFree()) << n;
    }
  }
}

TEST_F(AITask, MovingTheSamplesAllocatesNothing) {
  for (const tTransfer transfer :
       {tTransfer::dma, tTransfer::interrupt, tTransfer::immediate, tTransfer::immediateDMA}) {
    SCOPED_TRACE(std::string(nACQHOST::transferName(transfer)));
    const tTaskOptions run = options(transfer, 20000);
    tStatus2 status;
    tTaskRun task(task_, run, bench_, status);
    task.start(status);
    ASSERT_EQ(status.getCode(), 0);
    // The immediate run's end is a done event, which the task's event stream records as it comes,
    // maybe before the last scans are read: its count is taken only while no end was reported. The
    // stream takes its lock around the recording, so a count that holds it sees the end reported.
    const bool endRecorded = transfer == tTransfer::immediate;
    const u64 before = nKOSVA::tAllocationControl::attempts();
    // The framework's record of the end report is its own. The immediate DMA transfer can report its
    // end while the host still reads the last ring of samples; until the host is more than a FIFO
    // from the end, the board, held a ring ahead, cannot have ended.
    const bool ringAhead = transfer == tTransfer::immediateDMA;
    const u64 until = ringAhead ? run.samples - bench_.kind().fifoSamples : run.samples;
    std::optional<u64> atUntil;
    u64 moved = before;
    const tReading reading = readAll(task, run, [&](u64 scans) {
      const u64 now = nKOSVA::tAllocationControl::attempts();
      if (!endRecorded || task.endReports() == 0) moved = now;
      if (!atUntil && scans >= until) atUntil = now;
    });
    if (ringAhead) {
      ASSERT_TRUE(atUntil.has_value());
      moved = *atUntil;
    } else if (!endRecorded) {
      moved = nKOSVA::tAllocationControl::attempts();
    }
    EXPECT_EQ(moved, before);
    EXPECT_EQ(reading.scans, 20000u);
    EXPECT_EQ(reading.outcome, 0);
  }
}

// A list of sixty entries, longer than a USB board's inputs, each input several times.
tTaskOptions sixtyEntries(tTransfer transfer, u32 scans, u32 step) {
  tTaskOptions options;
  options.transfer = transfer;
  options.samples = scans;
  options.channels.clear();
  for (u32 entry = 0; entry < 60; ++entry) options.channels.push_back((entry * step) % 8);
  return options;
}

// What a run of sixty-entry scans read: its scans, the samples that are not what the board produced
// for their place, and the second sample of the first scan.
struct tSixtyReading {
  u64 scans = 0;
  u64 wrong = 0;
  u32 second = 0xFFFFFFFF;
};

tSixtyReading readSixty(tTaskRun& run, const tTaskOptions& options, const tVirtualBench& bench,
                        tStatus2& status) {
  const nACQHOST::tTaskDescription& task = *nACQHOST::findTask("ai");
  tSixtyReading reading;
  u64 scan = 0;
  const std::atomic<bool> never{false};
  reading.scans = run.readAll(
      [&](std::span<const u32> samples) {
        if (reading.second == 0xFFFFFFFF) reading.second = samples[1];
        for (std::size_t i = 0; i < samples.size(); ++i) {
          if (samples[i] != task.expected(options, bench.kind(), scan + i / 60, u32(i % 60))) ++reading.wrong;
        }
        scan += samples.size() / 60;
      },
      never, status);
  return reading;
}

// Runs `body` with the ai task on a fresh bench of each USB board, the module loaded; a fatal failure on
// one board ends the test.
void onEachUsbBoard(
    const std::function<void(const nACQHOST::tTaskDescription& task, tVirtualBench& bench)>& body) {
  const nACQHOST::tLoadedModule module;
  ASSERT_TRUE(module.isLoaded());
  const nACQHOST::tTaskDescription& task = *nACQHOST::findTask("ai");
  for (const char* board : {"usb", "usb-pyrrin", "usb-quenna"}) {
    SCOPED_TRACE(board);
    tStatus2 status;
    tVirtualBench bench(*nACQHOST::findBoardKind(board), status);
    ASSERT_EQ(status.getCode(), 0);
    body(task, bench);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// The task on the USB boards: read on demand over the immediate tap, or over the DMA tap on the board
// whose firmware has one.
TEST(AITaskOnUsb, AnOnDemandRunOverASixtyEntryListGivesTheBoardsSamplesInOrderWithOneEndReport) {
  onEachUsbBoard([](const nACQHOST::tTaskDescription& task, tVirtualBench& bench) {
    tStatus2 status;
    const tTaskOptions options = sixtyEntries(tTransfer::immediate, 40, 3);
    tSixtyReading reading;
    {
      tTaskRun run(task, options, bench, status);
      run.start(status);
      ASSERT_EQ(status.getCode(), 0);
      reading = readSixty(run, options, bench, status);
      EXPECT_EQ(status.getCode(), 0);
      EXPECT_EQ(reading.scans, 40u);
      EXPECT_EQ(run.endReports(), 0u) << "the end is reported when the run stops";
      run.stop(status);
      EXPECT_EQ(status.getCode(), 0);
      EXPECT_EQ(run.endReports(), 1u);
    }
    EXPECT_EQ(reading.wrong, 0u);
    // Entry 1 is input 3 in scan 0: the input above the scan's ten bits.
    EXPECT_EQ(reading.second, 0x0C00u);
    EXPECT_EQ(bench.usbAnalogInput()->channels().size(), 60u);
    const nRSLAY100::tGeneralIdentifier identifier(bench.deviceGUID(), "AISubsystem", 0, status);
    nRSLAY100::tResourcePool* pool = nRSLAY100::tResourcePool::instance(status);
    EXPECT_NE(pool->reserveResource(&identifier, nullptr, status), nullptr) << "the run gave it back";
    pool->releaseResource(&identifier, nullptr, status);
    EXPECT_EQ(status.getCode(), 0);
  });
}

// Buffered on the USB boards of both generations: the scans come over a bulk endpoint as the host
// grants them, in order, with one end report; an overflow injected into the board ends the next run
// with -200361 once, before its half, and the run after it is whole. Each run reserves the primitive
// and the endpoint that the run before gave back.
TEST(AITaskOnUsb, ABufferedRunOverASixtyEntryListGivesTheBoardsSamplesInOrderWithOneEndReport) {
  onEachUsbBoard([](const nACQHOST::tTaskDescription& task, tVirtualBench& bench) {
    tStatus2 status;
    const tTaskOptions options = sixtyEntries(tTransfer::dma, 300, 5);
    for (const bool overflow : {false, true, false}) {
      SCOPED_TRACE(overflow);
      if (overflow) bench.usbAnalogInput()->injectOverflow();
      tTaskRun run(task, options, bench, status);
      run.start(status);
      ASSERT_EQ(status.getCode(), 0);
      tStatus2 read;
      const tSixtyReading reading = readSixty(run, options, bench, read);
      // An error ends the stream at once: what was still on its way is not waited for.
      EXPECT_EQ(read.getCode(), overflow ? -200361 : 0);
      if (overflow) {
        EXPECT_LE(reading.scans, 150u);
      } else {
        EXPECT_EQ(reading.scans, 300u);
      }
      EXPECT_EQ(reading.wrong, 0u);
      EXPECT_EQ(run.endReports(), 1u);
      run.stop(status);
      EXPECT_EQ(status.getCode(), 0);
    }
    EXPECT_EQ(bench.usbAnalogInput()->channels().size(), 60u);
  });
}

// A buffered run armed again on the USB boards, as a framework repeats a finite task, gives its scans a
// second time: the disarm stops the tap and the endpoint, and the transfers the run grants before it
// starts them again wait for its scans.
TEST(AITaskOnUsb, ABufferedRunArmedAgainGivesItsScansAgain) {
  onEachUsbBoard([](const nACQHOST::tTaskDescription& task, tVirtualBench& bench) {
    tStatus2 status;
    const tTaskOptions options = sixtyEntries(tTransfer::dma, 300, 5);
    tTaskRun run(task, options, bench, status);
    run.start(status);
    ASSERT_EQ(status.getCode(), 0);
    for (const bool again : {false, true}) {
      SCOPED_TRACE(again);
      if (again) {
        run.rearm(status);
        ASSERT_EQ(status.getCode(), 0);
      }
      tStatus2 read;
      const tSixtyReading reading = readSixty(run, options, bench, read);
      EXPECT_EQ(read.getCode(), 0);
      EXPECT_EQ(reading.scans, 300u);
      EXPECT_EQ(reading.wrong, 0u);
      EXPECT_EQ(run.endReports(), 1u);
    }
    run.stop(status);
    EXPECT_EQ(status.getCode(), 0);
  });
}

}  // namespace
