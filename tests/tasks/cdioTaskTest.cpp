// The correlated digital tasks end to end on the virtual PCI board: a pattern the output task drives
// on port 0, by interrupt or DMA, read back by the input task by DMA, interrupt and programmed reads
// in one task; the time stamps of programmed reads; a finite input stopped early; the pool free again
// afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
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
constexpr std::array<const char*, 1> kPci{"pci"};
const nACQHOST::tTaskDescription kLoopback{"loopback",        "",      kAll,   kPci, &loopbackPlan,
                                           &loopbackExpected, nullptr, nullptr};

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

class CDIOTask : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { module_ = std::make_unique<nACQHOST::tLoadedModule>(); }
  static void TearDownTestSuite() { module_.reset(); }

  CDIOTask() : bench_(*nACQHOST::findBoardKind("pci"), benchStatus_) {}
  void SetUp() override {
    ASSERT_TRUE(module_->isLoaded());
    ASSERT_EQ(benchStatus_.getCode(), 0);
  }
  void TearDown() override { nKOSVA::tAllocationControl::reset(); }

  static tTaskOptions options(tTransfer transfer, u32 samples) {
    tTaskOptions options;
    options.samples = samples;
    options.transfer = transfer;
    return options;
  }
  // Reads the loop-back run to its end: the instrument's samples until the output drives the lines,
  // then the output's words in order, none lost or repeated. Answers the samples that are neither.
  u64 readLoopback(tTaskRun& run, const tTaskOptions& options, u64& scans, u64& before, tStatus2& status) {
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
            if (driven && sample != kLoopback.expected(options, bench_.kind(), scan - before, 0) &&
                wrong++ == 0)
              firstWrong_ = {scan, sample};
            ++scan;
          }
        },
        never_, status);
    return wrong;
  }
  bool poolIsFree() {
    tStatus2 status;
    nRSLAY100::tResourcePool* pool = nRSLAY100::tResourcePool::instance(status);
    for (const char* name : {"CDI_FIFO", "CDI_DMATransfer", "CDIInterruptTransfer", "CDIImmediateTransfer",
                             "CDO_FIFO", "CDOInterruptTransfer", "CDO_DMATransfer", "CDOImmediateTransfer"}) {
      const nRSLAY100::tGeneralIdentifier identifier(bench_.deviceGUID(), name, 0, status);
      if (pool->reserveResource(&identifier, nullptr, status) == nullptr || status.isFatal()) return false;
      pool->releaseResource(&identifier, nullptr, status);
    }
    return status.isSuccess();
  }

  static std::unique_ptr<nACQHOST::tLoadedModule> module_;
  tStatus2 benchStatus_;
  nACQHOST::tVirtualBench bench_;
  const std::atomic<bool> never_{false};
  std::pair<u64, u32> firstWrong_{};
};

std::unique_ptr<nACQHOST::tLoadedModule> CDIOTask::module_;

TEST_F(CDIOTask, APatternDrivenByTheOutputIsReadBackByEveryInputTransfer) {
  // Input transfer, output transfer; both by DMA take two channels.
  constexpr std::array<std::pair<tTransfer, tTransfer>, 5> kPairs{
      {{tTransfer::dma, tTransfer::interrupt},
       {tTransfer::interrupt, tTransfer::interrupt},
       {tTransfer::immediate, tTransfer::interrupt},
       {tTransfer::interrupt, tTransfer::dma},
       {tTransfer::dma, tTransfer::dma}}};
  for (const auto& [input, generation] : kPairs) {
    SCOPED_TRACE(std::string(nACQHOST::transferName(input)) + " from " +
                 std::string(nACQHOST::transferName(generation)));
    gInputTransfer = input;
    gOutputTransfer = generation;
    const tTaskOptions run = options(input, 4000);
    tStatus2 status;
    {
      tTaskRun loop(kLoopback, run, bench_, status);
      loop.start(status);
      ASSERT_EQ(status.getCode(), 0) << loop.failedClass();
      u64 scans = 0;
      u64 before = 0;
      EXPECT_EQ(readLoopback(loop, run, scans, before, status), 0u)
          << "first at " << firstWrong_.first << ": " << std::hex << firstWrong_.second;
      EXPECT_EQ(status.getCode(), 0);
      EXPECT_EQ(scans, 4000u);
      EXPECT_LT(before, 4000u) << "the output drove the lines";
      // The output ends once its FIFO has run empty; stopped before, it would warn.
      auto* output =
          nOBMOD100::cast<nSTRMA100::tOutputBufferSupervisor>(loop.runner().getMap().find(kOutputBufferKey));
      ASSERT_NE(output, nullptr);
      tStatus2 outcome;
      EXPECT_TRUE(output->waitFinished(10000, outcome));
      EXPECT_EQ(outcome.getCode(), 0);
      loop.stop(status);
      EXPECT_EQ(status.getCode(), 0);
    }
    EXPECT_TRUE(poolIsFree());
  }
}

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
  EXPECT_TRUE(poolIsFree());
}

// The codes a supervisor does not take.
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
