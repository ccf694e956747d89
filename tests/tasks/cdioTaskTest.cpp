// The correlated digital tasks end to end: on the virtual PCI board and the USB boards that have the
// FIFOs, a pattern the output task drives on port 0 (a USB board's first line group) read back by the
// input task in one task, by every transfer pair each board has, and a stop of both mid-run; on the
// PCI board the time stamps of programmed reads, a finite input stopped early, and the pool free
// again afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/tTaskRun.h"
#include "host/tVirtualBench.h"
#include "platform/ertrc/statusCodes.h"
#include "platform/kosva/memory.h"
#include "platform/obmod/tByteStream.h"
#include "platform/rslay/supervisorCodes.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "platform/rslay/tResourcePool.h"
#include "platform/strma/iStreamPrimitiveSupervisor.h"
#include "platform/strma/tOutputBufferSupervisor.h"
#include "simulator/pci/tVirtualPciBoard.h"
#include "source/acqrn/cdio/iCDI_DMATransferSupervisor.h"
#include "source/acqrn/cdio/tCDIInterruptTransferSettings.h"
#include "source/acqrn/cdio/tCDI_DMATransferSettings.h"
#include "source/acqrn/cdio/tCorrelatedDMATransferSupervisor.h"
#include "source/acqrn/cdio/tCorrelatedFIFOSupervisor.h"
#include "source/acqrn/cdio/tCorrelatedImmediateTransferSupervisor.h"
#include "tests/tasks/taskFixture.h"

namespace {

using nACQHOST::tTaskDescription;
using nACQHOST::tTaskOptions;
using nACQHOST::tTaskRun;
using nACQHOST::tTransfer;
using nERTRC100::tStatus2;

constexpr u32 kInputFIFOKey = 23;
constexpr u32 kInputTransferKey = 24;
constexpr u32 kOutputBufferKey = 30;
constexpr u32 kOutputFIFOKey = 31;
constexpr u32 kOutputTransferKey = 32;

// The loop-back task: the input task's supervisors, whose data the run reads, then the output task's.
// The input starts first and reads the instrument on the lines until the output drives them.
tTransfer gInputTransfer = tTransfer::dma;
tTransfer gOutputTransfer = tTransfer::interrupt;
void loopbackPlan(const tTaskOptions& options, const nACQHOST::tBoardKind& board,
                  const nOBMOD100::tGUID& device, nACQHOST::tTaskPlan& plan, tStatus2& status) {
  nACQHOST::tTaskPlan output;
  tTaskOptions outputOptions = options;
  outputOptions.transfer = gOutputTransfer;
  nACQHOST::findTask("cdo")->plan(outputOptions, board, device, output, status);
  tTaskOptions inputOptions = options;
  inputOptions.transfer = gInputTransfer;
  nACQHOST::findTask("cdi")->plan(inputOptions, board, device, plan, status);
  plan.supervisors.insert(plan.supervisors.end(), output.supervisors.begin(), output.supervisors.end());
}
u32 loopbackExpected(const tTaskOptions& options, const nACQHOST::tBoardKind& board, u64 scan, u32 entry) {
  return nACQHOST::findTask("cdo")->expected(options, board, scan, entry);
}
constexpr std::array kAll{tTransfer::dma, tTransfer::interrupt, tTransfer::immediate};
const nACQHOST::tTaskDescription kLoopback{
    "loopback",        "",      kAll,   nACQHOST::nFunction::kCorrelatedDigital, &loopbackPlan,
    &loopbackExpected, nullptr, nullptr};

// Reads the loop-back run to its end: the instrument's samples until the output drives the lines,
// then the output's words in order, none lost or repeated. Answers the samples that are neither, the
// first of them in `firstWrong`.
u64 readLoopback(tTaskRun& run, const nACQHOST::tBoardKind& board, const tTaskOptions& options, u64& scans,
                 u64& before, std::pair<u64, u32>& firstWrong, tStatus2& status) {
  const std::atomic<bool> never{false};
  u64 wrong = 0;
  u64 scan = 0;
  bool driven = false;
  scans = run.readAll(
      [&](std::span<const u32> samples) {
        for (const u32 sample : samples) {
          if (!driven && sample != nACQSIM::tVirtualCorrelatedDigital::inputPattern(scan)) {
            driven = true;
            before = scan;
          }
          if (driven && sample != kLoopback.expected(options, board, scan - before, 0) && wrong++ == 0)
            firstWrong = {scan, sample};
          ++scan;
        }
      },
      never, status);
  return wrong;
}

// The loop-back on each board, by the transfers it has: input, output.
struct tLoop {
  const char* board;
  tTransfer input;
  tTransfer output;
  friend void PrintTo(const tLoop& loop, std::ostream* out) { *out << loop.board; }
};

// A board with correlated FIFOs, and the pool's view of what the correlated tasks left.
class tCorrelatedFixture : public nACQTEST::tTaskFixture {
 protected:
  explicit tCorrelatedFixture(const char* board) : tTaskFixture("cdi", board) {}
  void TearDown() override { nKOSVA::tAllocationControl::reset(); }
  bool usb() const { return bench_.kind().usb != nullptr; }
  // The transfers and FIFOs of both tasks, and on the first USB generation the endpoints they took;
  // the second generation's endpoints form one pool that only the endpoint's own reserver reaches.
  bool correlatedPoolIsFree() {
    if (!usb())
      return poolIsFree({{"CDI_FIFO", 0},
                         {"CDI_DMATransfer", 0},
                         {"CDIInterruptTransfer", 0},
                         {"CDIImmediateTransfer", 0},
                         {"CDO_FIFO", 0},
                         {"CDOInterruptTransfer", 0},
                         {"CDO_DMATransfer", 0},
                         {"CDOImmediateTransfer", 0}});
    const nACQHOST::tUsbBoardKind& kind = *bench_.kind().usb;
    if (kind.cdiEndpoint == kind.cdoEndpoint)
      return poolIsFree({{"CDI_FIFO", 0},
                         {"CDI_DMATransfer", 0},
                         {"CDIImmediateTransfer", 0},
                         {"CDO_FIFO", 0},
                         {"CDO_DMATransfer", 0},
                         {"CDOImmediateTransfer", 0}});
    return poolIsFree({{"CDI_FIFO", 0},
                       {"CDI_DMATransfer", 0},
                       {"CDIImmediateTransfer", 0},
                       {"CDO_FIFO", 0},
                       {"CDO_DMATransfer", 0},
                       {"CDOImmediateTransfer", 0},
                       {"VanticEndpointManager", kind.cdiEndpoint},
                       {"VanticEndpointManager", kind.cdoEndpoint}});
  }
};

class CDIOLoopback : public tCorrelatedFixture, public ::testing::WithParamInterface<tLoop> {
 protected:
  CDIOLoopback() : tCorrelatedFixture(GetParam().board) {}
  void SetUp() override {
    tCorrelatedFixture::SetUp();
    gInputTransfer = GetParam().input;
    gOutputTransfer = GetParam().output;
  }
  // What the output buffer was told at the end of its run; -1 when it was told nothing.
  static i32 outputOutcome(tTaskRun& run, u32 timeoutMs) {
    auto* output =
        nOBMOD100::cast<nSTRMA100::tOutputBufferSupervisor>(run.runner().getMap().find(kOutputBufferKey));
    EXPECT_NE(output, nullptr);
    tStatus2 outcome;
    if (output == nullptr || !output->waitFinished(timeoutMs, outcome)) return -1;
    return outcome.getCode();
  }
  // The input's transfer stopped on its own, so that its end can be seen before the task's stop takes
  // the stream down.
  static void stopInput(tTaskRun& run, tStatus2& status) {
    nRSLAY100::iPrimitiveSupervisor* input = run.runner().getMap().find(kInputTransferKey);
    ASSERT_NE(input, nullptr);
    input->control(nRSLAY100::kStop, nullptr, nullptr, status);
  }
  static tTaskOptions options(u32 samples) {
    tTaskOptions options;
    options.samples = samples;
    options.transfer = GetParam().input;
    return options;
  }
  std::pair<u64, u32> firstWrong_{};
};

// The output ends once its FIFO has run empty, reported once with success; the stop after it then
// reports nothing more, and the input's stream ends once, at the stop, which returns at once.
TEST_P(CDIOLoopback, APatternDrivenByTheOutputIsReadBackAndEachSideEndsOnce) {
  const tTaskOptions run = options(4000);
  for (u32 round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    tStatus2 status;
    {
      tTaskRun loop(kLoopback, run, bench_, status);
      loop.start(status);
      ASSERT_EQ(status.getCode(), 0) << loop.failedClass();
      u64 scans = 0;
      u64 before = 0;
      EXPECT_EQ(readLoopback(loop, bench_.kind(), run, scans, before, firstWrong_, status), 0u)
          << "first at " << firstWrong_.first << ": " << std::hex << firstWrong_.second;
      EXPECT_EQ(status.getCode(), 0);
      EXPECT_EQ(scans, 4000u);
      EXPECT_LT(before, 4000u) << "the output drove the lines";
      EXPECT_EQ(outputOutcome(loop, 10000), 0);
      const auto stopping = std::chrono::steady_clock::now();
      stopInput(loop, status);
      EXPECT_EQ(loop.endReports(), 1u) << "the input's end";
      loop.stop(status);
      EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(4));
      EXPECT_EQ(status.getCode(), 0);
      EXPECT_EQ(outputOutcome(loop, 0), 0);
      const std::vector<u32> driven = bench_.correlatedWords();
      ASSERT_GE(driven.size(), 4000u);
      EXPECT_EQ(driven[driven.size() - 4000], 0xD0000000u);
      EXPECT_EQ(driven.back(), 0xD0000000u + 3999);
    }
    EXPECT_TRUE(correlatedPoolIsFree());
    if (!usb()) break;
  }
}

// The USB boards, whose correlated transfers end on the firmware's events and their workers.
class CDIOUsbLoopback : public CDIOLoopback {};

// Stopped while both run, each side ends once: the output's buffer with the stop's status, the input's
// stream at the stop; the board's FIFOs stop and the next run is whole.
TEST_P(CDIOUsbLoopback, AStopWhileBothRunEndsEachSideOnce) {
  tStatus2 status;
  {
    tTaskRun loop(kLoopback, options(1000000), bench_, status);
    loop.start(status);
    ASSERT_EQ(status.getCode(), 0);
    u32 samples[2048] = {};
    u64 read = 0;
    while (read < 3000 && status.isNotFatal()) read += loop.read(samples, 5000, status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(outputOutcome(loop, 0), -1) << "the output still runs";
    const auto stopping = std::chrono::steady_clock::now();
    stopInput(loop, status);
    EXPECT_EQ(loop.endReports(), 1u);
    loop.stop(status);
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(4));
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(outputOutcome(loop, 0), 0);
    EXPECT_FALSE(bench_.usbCorrelatedDigital()->isInputRunning());
    EXPECT_FALSE(bench_.usbCorrelatedDigital()->isOutputRunning());
    EXPECT_LT(bench_.correlatedWords().size(), 1000000u);
  }
  EXPECT_TRUE(correlatedPoolIsFree());
  tTaskRun loop(kLoopback, options(500), bench_, status);
  loop.start(status);
  u64 scans = 0;
  u64 before = 0;
  EXPECT_EQ(readLoopback(loop, bench_.kind(), options(500), scans, before, firstWrong_, status), 0u);
  EXPECT_EQ(scans, 500u);
  EXPECT_EQ(outputOutcome(loop, 10000), 0);
  loop.stop(status);
  EXPECT_EQ(status.getCode(), 0);
}

// The programmed transfers of a USB board, each on its own: the input reads the instrument's pattern
// sample by sample, and the output drives its pattern a sample at a time; both free what they took.
class CDIOUsbProgrammed : public tCorrelatedFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  CDIOUsbProgrammed() : tCorrelatedFixture(GetParam()) {}
};

TEST_P(CDIOUsbProgrammed, AReadAndAWriteMoveTheirSamplesOneByOne) {
  const std::atomic<bool> never{false};
  tTaskOptions options;
  options.samples = 4;
  options.transfer = tTransfer::immediate;
  tStatus2 status;
  std::vector<u32> read;
  {
    tTaskRun input(*nACQHOST::findTask("cdi"), options, bench_, status);
    input.start(status);
    EXPECT_EQ(input.readAll(
                  [&](std::span<const u32> scans) { read.insert(read.end(), scans.begin(), scans.end()); },
                  never, status),
              4u);
    input.stop(status);
  }
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(read, (std::vector<u32>{0xFFFF0000, 0xFFFE0001, 0xFFFD0002, 0xFFFC0003}));
  EXPECT_FALSE(bench_.usbCorrelatedDigital()->isInputRunning());

  options.samples = 3;
  std::vector<u32> driven;
  {
    tTaskRun output(*nACQHOST::findTask("cdo"), options, bench_, status);
    output.start(status);
    EXPECT_EQ(
        output.readAll(
            [&](std::span<const u32> scans) { driven.insert(driven.end(), scans.begin(), scans.end()); },
            never, status),
        3u);
    output.stop(status);
  }
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(driven, (std::vector<u32>{0xD0000000, 0xD0000001, 0xD0000002}));
  EXPECT_EQ(bench_.correlatedWords(), (std::vector<u32>{0xD0000000, 0xD0000001, 0xD0000002}));
  EXPECT_FALSE(bench_.usbCorrelatedDigital()->isOutputRunning());
  EXPECT_TRUE(correlatedPoolIsFree());
}
INSTANTIATE_TEST_SUITE_P(UsbBoards, CDIOUsbProgrammed, ::testing::Values("usb", "usb-quenna"),
                         [](const ::testing::TestParamInfo<const char*>& each) {
                           std::string name = each.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

std::string loopName(const ::testing::TestParamInfo<tLoop>& each) {
  std::string name = std::string(each.param.board) + "_" +
                     std::string(nACQHOST::transferName(each.param.input)) + "_from_" +
                     std::string(nACQHOST::transferName(each.param.output));
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

// Input transfer, output transfer; on PCI both by DMA take two channels, on USB two endpoints.
constexpr tLoop kUsbLoops[] = {{"usb", tTransfer::dma, tTransfer::dma},
                               {"usb-quenna", tTransfer::dma, tTransfer::dma}};
INSTANTIATE_TEST_SUITE_P(EveryBoard, CDIOLoopback,
                         ::testing::Values(tLoop{"pci", tTransfer::dma, tTransfer::interrupt},
                                           tLoop{"pci", tTransfer::interrupt, tTransfer::interrupt},
                                           tLoop{"pci", tTransfer::immediate, tTransfer::interrupt},
                                           tLoop{"pci", tTransfer::interrupt, tTransfer::dma},
                                           tLoop{"pci", tTransfer::dma, tTransfer::dma}, kUsbLoops[0],
                                           kUsbLoops[1], tLoop{"usb", tTransfer::immediate, tTransfer::dma}),
                         loopName);
INSTANTIATE_TEST_SUITE_P(UsbBoards, CDIOUsbLoopback, ::testing::ValuesIn(kUsbLoops), loopName);

// Collects what the time record of a programmed read is given.
class tTimes final : public nSTRMA100::iTimeRecord {
 public:
  void setTimeStamp(const nSTRMA100::tTime128& stamp, tStatus2&) override { stamps.push_back(stamp); }
  void setTimeIncrement(const nSTRMA100::tTime128& increment, tStatus2&) override {
    increments.push_back(increment);
  }
  std::vector<nSTRMA100::tTime128> stamps;
  std::vector<nSTRMA100::tTime128> increments;
};

class CDIOTask : public tCorrelatedFixture {
 protected:
  CDIOTask() : tCorrelatedFixture("pci") {}

  static tTaskOptions options(tTransfer transfer, u32 samples) {
    tTaskOptions options;
    options.samples = samples;
    options.transfer = transfer;
    return options;
  }
};

TEST_F(CDIOTask, ProgrammedReadsStampTheirFirstSampleAndMoveOnByThePeriod) {
  const nACQHOST::tTaskDescription& task = *nACQHOST::findTask("cdi");
  tStatus2 status;
  tTaskRun run(task, options(tTransfer::immediate, 100), bench_, status);
  run.start(status);
  ASSERT_EQ(status.getCode(), 0);
  auto* supervisor = nOBMOD100::cast<nSTRMA100::iInputStreamPrimitiveSupervisor>(
      run.runner().getMap().find(kInputTransferKey));
  ASSERT_NE(supervisor, nullptr);
  nSTRMA100::iInputStream* stream = supervisor->getInputStream(status);
  u32 samples[30] = {};
  tTimes times;
  EXPECT_EQ(stream->read(10, 5000, samples, nullptr, &times, status), 10u);
  EXPECT_EQ(stream->read(20, 5000, samples, nullptr, nullptr, status), 20u);
  EXPECT_EQ(stream->read(30, 5000, samples, nullptr, &times, status), 30u);
  ASSERT_EQ(status.getCode(), 0);
  ASSERT_EQ(times.stamps.size(), 2u);
  // One microsecond a sample; the read without a record does not move the stamp on.
  constexpr u64 kPeriod = 18446744073709ull;
  EXPECT_EQ(times.increments[0], (nSTRMA100::tTime128{kPeriod, 0}));
  const u64 low = times.stamps[0].low + 10 * kPeriod;
  EXPECT_EQ(times.stamps[1],
            (nSTRMA100::tTime128{low, times.stamps[0].high + (low < times.stamps[0].low ? 1 : 0)}));
  EXPECT_EQ(samples[0], task.expected({}, bench_.kind(), 30, 0));
  run.stop(status);
  EXPECT_EQ(status.getCode(), 200010) << "60 of 100 samples were read";
}

TEST_F(CDIOTask, AFiniteInputStoppedEarlyWarns) {
  const nACQHOST::tTaskDescription& task = *nACQHOST::findTask("cdi");
  tStatus2 status;
  {
    tTaskRun run(task, options(tTransfer::interrupt, 1000000), bench_, status);
    run.start(status);
    ASSERT_EQ(status.getCode(), 0);
    u32 samples[256] = {};
    EXPECT_NE(run.read(samples, 5000, status), 0u);
    EXPECT_EQ(samples[0], task.expected({}, bench_.kind(), 0, 0));
    run.stop(status);
    EXPECT_EQ(status.getCode(), 200010);
  }
  EXPECT_TRUE(correlatedPoolIsFree());
}

// The codes a supervisor does not take.
// A run stopped early leaves none of the board's functions running once the device has stopped; a
// function that a stop did not reach is named, as check names it.
TEST_F(CDIOTask, AFunctionStillRunningOnceTheDeviceStoppedIsNamed) {
  const nACQHOST::tTaskDescription& task = *nACQHOST::findTask("cdi");
  tStatus2 status;
  {
    tTaskRun run(task, options(tTransfer::dma, 1000000), bench_, status);
    run.start(status);
    ASSERT_EQ(status.getCode(), 0);
    u32 samples[256] = {};
    EXPECT_NE(run.read(samples, 5000, status), 0u);
    EXPECT_EQ(bench_.runningFunction(), "the correlated-digital input");
    run.stop(status);
  }
  bench_.stopDevice();
  EXPECT_EQ(bench_.runningFunction(), "");
  const auto write = [&](u32 offset, u32 width, u32 value) {
    bench_.board().write(0, 0, offset, width, value);
  };
  write(0x224, 32, 0x0002);
  EXPECT_EQ(bench_.runningFunction(), "the correlated-digital output");
  write(0x224, 32, 0x0001);
  write(0x170, 16, 0x8000);
  EXPECT_EQ(bench_.runningFunction(), "the frequency output");
  write(0x170, 16, 0x0000);
  EXPECT_EQ(bench_.runningFunction(), "");
  // A stopped DMA channel whose interrupt is still enabled, until its disable bit.
  bench_.board().write(1, 2, 0x604, 32, 0x81090000);
  EXPECT_EQ(bench_.runningFunction(), "the interrupt of DMA channel 1");
  bench_.board().write(1, 2, 0x604, 32, 0x00040000);
  EXPECT_EQ(bench_.runningFunction(), "");
}

TEST_F(CDIOTask, SupervisorsRefuseCodesThatAreNotTheirs) {
  tStatus2 status;
  tTaskRun run(*nACQHOST::findTask("cdi"), options(tTransfer::dma, 100), bench_, status);
  run.start(status);
  ASSERT_EQ(status.getCode(), 0);
  nRSLAY100::tSupervisorMap& map = run.runner().getMap();
  for (const auto& [key, code] : {std::pair<u32, u32>{kInputFIFOKey, nRSLAY100::kStart},
                                  std::pair<u32, u32>{kInputFIFOKey, nRSLAY100::kStop},
                                  std::pair<u32, u32>{kInputTransferKey, 4102u}}) {
    tStatus2 refused;
    map.find(key)->control(code, nullptr, nullptr, refused);
    EXPECT_EQ(refused.getCode(), -50256) << key << " " << code;
  }
  auto* dma = nOBMOD100::cast<nACQRT100::iCDI_DMATransferSupervisor>(map.find(kInputTransferKey));
  ASSERT_NE(dma, nullptr);
  EXPECT_NE(dma->getTransferPrimitive(), nullptr);
  run.stop(status);
}

// A linked DMA transfer of either direction refuses a new sample mode; the output then keeps its counts,
// which follow the mode only while the status is good.
TEST_F(CDIOTask, ALinkedDMATransferRefusesANewSampleMode) {
  nACQRT100::tCDI_DMATransferSettings finite;
  finite.sampleMode = 1;
  nACQRT100::tCDO_DMATransferSettings continuous;
  continuous.sampleMode = 0;
  continuous.countA = 7;
  continuous.countB = 9;
  struct tCase {
    const char* task;
    u32 key;
    const nRSLAY100::tPrimitiveSettings* settings;
  };
  for (const tCase& c :
       {tCase{"cdi", kInputTransferKey, &finite}, tCase{"cdo", kOutputTransferKey, &continuous}}) {
    SCOPED_TRACE(c.task);
    tStatus2 status;
    tTaskRun run(*nACQHOST::findTask(c.task), options(tTransfer::dma, 100), bench_, status);
    run.start(status);
    ASSERT_EQ(status.getCode(), 0);
    nRSLAY100::iPrimitiveSupervisor* dma = run.runner().getMap().find(c.key);
    ASSERT_NE(dma, nullptr);
    tStatus2 deployed;
    dma->deploy(c.settings, deployed);
    EXPECT_EQ(deployed.getCode(), -223748);
    if (auto* output = nOBMOD100::cast<nACQRT100::tBaseCDO_DMATransferSupervisor>(dma)) {
      ASSERT_NE(output->getTransferPrimitive(), nullptr);
      EXPECT_EQ(output->getTransferPrimitive()->countA, 0);
      EXPECT_EQ(output->getTransferPrimitive()->countB, 1);
    }
    run.stop(status);
  }
}

// A cancel while the programmed output runs stops it, reports done once (the stop that the task's
// end sends after it reports nothing more) and takes the transfer off the FIFO's observers.
TEST_F(CDIOTask, ACancelOfARunningProgrammedOutputReportsDoneOnceAndLeavesTheFIFOsObservers) {
  tStatus2 status;
  tTaskRun run(*nACQHOST::findTask("cdo"), options(tTransfer::immediate, 10), bench_, status);
  run.start(status);
  ASSERT_EQ(status.getCode(), 0);
  nRSLAY100::tSupervisorMap& map = run.runner().getMap();
  auto* transfer =
      nOBMOD100::cast<nACQRT100::tBaseCDOImmediateTransferSupervisor>(map.find(kOutputTransferKey));
  auto* fifoSupervisor = nOBMOD100::cast<nACQRT100::tBaseCDO_FIFOSupervisor>(map.find(kOutputFIFOKey));
  ASSERT_NE(transfer, nullptr);
  ASSERT_NE(fifoSupervisor, nullptr);
  const nACQPM::tBaseCDO_FIFOPrimitive* fifo = fifoSupervisor->getPrimitive();
  ASSERT_EQ(transfer->getState(), 6u);
  EXPECT_TRUE(fifo->hasListener(nACQPM::tBaseCDO_FIFOPrimitive::kObserverList));
  EXPECT_EQ(run.endReports(), 0u);

  transfer->commitCancel(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(transfer->getState(), 4u);
  EXPECT_FALSE(fifo->hasListener(nACQPM::tBaseCDO_FIFOPrimitive::kObserverList));
  EXPECT_EQ(run.endReports(), 1u);
  transfer->commitCancel(status);
  EXPECT_EQ(transfer->getState(), 4u);
  run.stop(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(run.endReports(), 1u);
}

// The output task armed again, as a framework repeats a finite task, drives its whole pattern a second
// time on the PCI and PXIe boards, and the stop finds the generation complete.
class CDOTaskArmedAgain : public tCorrelatedFixture,
                          public ::testing::WithParamInterface<nACQTEST::tBoardTransfer> {
 protected:
  CDOTaskArmedAgain() : tCorrelatedFixture(std::get<0>(GetParam())) {}
};

TEST_P(CDOTaskArmedAgain, DrivesTheWholePatternAgain) {
  const nACQHOST::tTaskDescription& task = *nACQHOST::findTask("cdo");
  tTaskOptions options;
  options.samples = 4000;
  options.transfer = std::get<1>(GetParam());
  // The PXIe board's port 0 has eight lines.
  const u32 lines = std::string_view(std::get<0>(GetParam())) == "pci" ? 0xFFFFFFFFu : 0xFFu;
  tStatus2 status;
  {
    tTaskRun run(task, options, bench_, status);
    for (const bool again : {false, true}) {
      SCOPED_TRACE(again);
      const std::size_t words = bench_.correlatedWords().size();
      nACQTEST::startPass(run, again, status);
      ASSERT_EQ(status.getCode(), 0);
      u64 wrong = 0;
      u64 scan = 0;
      tStatus2 read;
      const u64 scans = run.readAll(
          [&](std::span<const u32> samples) {
            for (const u32 sample : samples)
              wrong += sample != task.expected(options, bench_.kind(), scan++, 0);
          },
          never_, read);
      EXPECT_EQ(read.getCode(), 0);
      EXPECT_EQ(scans, 4000u);
      EXPECT_EQ(wrong, 0u);
      const std::vector<u32> driven = bench_.correlatedWords();
      ASSERT_EQ(driven.size() - words, 4000u);
      EXPECT_EQ(driven[words], 0xD0000000u & lines);
      EXPECT_EQ(driven.back(), (0xD0000000u + 3999) & lines);
    }
    run.stop(status);
    EXPECT_EQ(status.getCode(), 0);
  }
  EXPECT_TRUE(correlatedPoolIsFree());
}

INSTANTIATE_TEST_SUITE_P(PciAndPxie, CDOTaskArmedAgain, nACQTEST::pciBufferedOutputs(),
                         nACQTEST::boardTransferName);

// The output task by interrupt in the FIFO's bit-8 mode: the transfer leaves the data requests alone
// and its commit puts the FIFO in that mode (bit 8 of the output configuration at 0x22C).
tTaskDescription bitEightMode() {
  tTaskDescription task = *nACQHOST::findTask("cdo");
  task.plan = [](const tTaskOptions& options, const nACQHOST::tBoardKind& board,
                 const nOBMOD100::tGUID& device, nACQHOST::tTaskPlan& plan, tStatus2& status) {
    nACQHOST::findTask("cdo")->plan(options, board, device, plan, status);
    for (nACQHOST::tSupervisorSpec& each : plan.supervisors) {
      if (each.key != kOutputTransferKey || status.isFatal()) continue;
      i32 code = 0;
      nOBMOD100::tByteStreamReader reader(each.settings);
      nOBMOD100::tObject* read = reader.readObject(code);
      auto* settings = nOBMOD100::cast<nACQRT100::tCDOInterruptTransferSettings>(read);
      if (settings != nullptr) {
        settings->transfer.sampleMode = 2;
        nOBMOD100::tByteStreamWriter writer;
        writer.writeObject(settings, code);
        each.settings.assign(writer.getBytes().begin(), writer.getBytes().end());
      }
      if (read != nullptr) nOBMOD100::deleteObject(read);
      if (settings == nullptr || code < 0) status.raise(nERTRC100::kStatusInvalidRequest);
    }
  };
  return task;
}

TEST_F(CDIOTask, AnOutputInTheFIFOsBitEightModeTakesNoDataRequests) {
  tStatus2 status;
  const tTaskDescription task = bitEightMode();
  tTaskRun run(task, options(tTransfer::interrupt, 100), bench_, status);
  bench_.takeAccesses();
  run.start(status);
  ASSERT_EQ(status.getCode(), 0);
  auto* fifoSupervisor =
      nOBMOD100::cast<nACQRT100::tBaseCDO_FIFOSupervisor>(run.runner().getMap().find(kOutputFIFOKey));
  ASSERT_NE(fifoSupervisor, nullptr);
  const nACQPM::tBaseCDO_FIFOPrimitive* fifo = fifoSupervisor->getPrimitive();
  EXPECT_EQ(fifo->modeBit8, 1u);
  EXPECT_FALSE(fifo->hasListener(nACQPM::tBaseCDO_FIFOPrimitive::kDataList));
  EXPECT_TRUE(fifo->hasListener(nACQPM::tBaseCDO_FIFOPrimitive::kErrorList));
  bool bitEight = false;
  for (const nACQSIM::tAccess& access : bench_.takeAccesses()) {
    if (access.direction == nACQSIM::tDirection::write && access.offset == 0x22C)
      bitEight = (access.value & 0x100) != 0;
  }
  EXPECT_TRUE(bitEight) << "the last write of the output configuration";
  run.stop(status);
}

}  // namespace
