// A finite run's reading stops at its plan: a board that goes on delivering scans beyond those the run
// asked for fails the run at the first scan beyond them, rather than keep its reader for ever; one that
// times out names what the board showed.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "host/taskCheck.h"
#include "platform/ertrc/tStatusDescription.h"

namespace {

using nACQHOST::tTaskOptions;
using nACQHOST::tTransfer;
using nERTRC100::tStatus2;

// The analog-input task, but the host expects half the scans the board was counted for: the board goes
// on delivering once the host's plan is complete, as one whose count was never loaded would.
void halfPlan(const tTaskOptions& options, const nACQHOST::tBoardKind& board, const nOBMOD100::tGUID& device,
              nACQHOST::tTaskPlan& plan, tStatus2& status) {
  nACQHOST::findTask("ai")->plan(options, board, device, plan, status);
  plan.scans /= 2;
}

nACQHOST::tTaskDescription halfPlanned() {
  nACQHOST::tTaskDescription task = *nACQHOST::findTask("ai");
  task.plan = &halfPlan;
  return task;
}

TEST(TaskRun, ABoardThatDeliversBeyondTheScansOfAFiniteRunFailsItAtThePlansEnd) {
  const nACQHOST::tLoadedModule module;
  ASSERT_TRUE(module.isLoaded());
  const nACQHOST::tTaskDescription task = halfPlanned();
  const std::atomic<bool> never{false};
  struct tCase {
    const char* board;
    tTransfer transfer;
  };
  for (const tCase& c : {tCase{"pci", tTransfer::dma}, tCase{"pci", tTransfer::interrupt},
                         tCase{"pcie", tTransfer::dma}, tCase{"usb", tTransfer::dma}}) {
    SCOPED_TRACE(c.board);
    SCOPED_TRACE(int(c.transfer));
    tStatus2 status;
    nACQHOST::tVirtualBench bench(*nACQHOST::findBoardKind(c.board), status);
    ASSERT_EQ(status.getCode(), 0);
    tTaskOptions options;
    options.samples = 2000;
    options.channels = {0, 1};
    options.transfer = c.transfer;
    const nACQHOST::tTaskOutcome outcome = nACQHOST::checkTask(task, options, bench, never);
    EXPECT_EQ(outcome.status.getCode(), -50401);
    ASSERT_NE(outcome.status.getDescription(), nullptr);
    EXPECT_EQ(outcome.status.getDescription()->findItem(nACQHOST::kBeyondPlanItem),
              "the board delivered more than the 1000 scans of the run");
    // Every scan of the plan, as the board produced it, and none beyond.
    EXPECT_EQ(outcome.planned, 1000u);
    EXPECT_EQ(outcome.scans, 1000u);
    EXPECT_EQ(outcome.wrong, 0u) << outcome.firstDifference;
  }
}

// A run that times out names what the board showed: a PCI output whose clock never moved, and one
// whose generation ended with its end left unacknowledged.
TEST(TaskRun, AnOutputRunThatTimesOutNamesHowFarTheBoardsOutputGot) {
  const nACQHOST::tLoadedModule module;
  ASSERT_TRUE(module.isLoaded());
  const nACQHOST::tTaskDescription& task = *nACQHOST::findTask("ao");
  const std::atomic<bool> never{false};
  tStatus2 status;
  nACQHOST::tVirtualBench bench(*nACQHOST::findBoardKind("pci"), status);
  ASSERT_EQ(status.getCode(), 0);
  tTaskOptions options;
  options.samples = 500;
  options.channels = {1, 0};
  options.transfer = tTransfer::interrupt;
  bench.board().stall(true);
  const nACQHOST::tTaskOutcome stalled = nACQHOST::checkTask(task, options, bench, never);
  bench.board().stall(false);
  EXPECT_EQ(stalled.status.getCode(), -50400);
  ASSERT_NE(stalled.status.getDescription(), nullptr);
  EXPECT_EQ(stalled.status.getDescription()->findItem(nACQHOST::kStalledViewItem),
            "the analog output made 0 updates and still runs");

  EXPECT_TRUE(nACQHOST::checkTask(task, options, bench, never).isRight());
  EXPECT_EQ(bench.stalledView(), "the analog output made 500 updates and is stopped");
  bench.board().raiseCause(nACQSIM::tCause::b7);
  EXPECT_EQ(
      bench.stalledView(),
      "the analog output made 500 updates and is stopped; the end of its generation stands unacknowledged");
}

// The analog-output task, but the host also watches output 2, which the task does not drive.
void planWatchingOutput2(const tTaskOptions& options, const nACQHOST::tBoardKind& board,
                         const nOBMOD100::tGUID& device, nACQHOST::tTaskPlan& plan, tStatus2& status) {
  nACQHOST::findTask("ao")->plan(options, board, device, plan, status);
  plan.outputs.push_back(2);
  plan.columns.push_back("ao2");
}
// The same, but the host expects 100 scans more than the task generates.
void planBeyondTheGeneration(const tTaskOptions& options, const nACQHOST::tBoardKind& board,
                             const nOBMOD100::tGUID& device, nACQHOST::tTaskPlan& plan, tStatus2& status) {
  nACQHOST::findTask("ao")->plan(options, board, device, plan, status);
  plan.scans += 100;
}

// An output run that falls short says which of its outputs did and how far each got, after the counts.
TEST(TaskRun, AnOutputRunThatFallsShortNamesTheOutputsThatDid) {
  const nACQHOST::tLoadedModule module;
  ASSERT_TRUE(module.isLoaded());
  const std::atomic<bool> never{false};
  struct tCase {
    decltype(nACQHOST::tTaskDescription::plan) plan;
    const char* line;
  };
  for (const tCase& c : {tCase{&planWatchingOutput2, "0 of 500 scans, 0 samples differ; ao2 saw 0 scans"},
                         tCase{&planBeyondTheGeneration,
                               "500 of 600 scans, 0 samples differ; ao1 saw 500 scans, ao0 saw 500 scans"}}) {
    SCOPED_TRACE(c.line);
    tStatus2 status;
    nACQHOST::tVirtualBench bench(*nACQHOST::findBoardKind("pci"), status);
    ASSERT_EQ(status.getCode(), 0);
    nACQHOST::tTaskDescription task = *nACQHOST::findTask("ao");
    task.plan = c.plan;
    const nACQHOST::tTaskOutcome outcome =
        nACQHOST::checkTask(task, {500, {1, 0}, tTransfer::dma}, bench, never);
    EXPECT_EQ(outcome.status.getCode(), 0);
    EXPECT_EQ(nACQHOST::difference(outcome), c.line);
  }
  // A whole run names none.
  tStatus2 status;
  nACQHOST::tVirtualBench bench(*nACQHOST::findBoardKind("pci"), status);
  const nACQHOST::tTaskOutcome whole =
      nACQHOST::checkTask(*nACQHOST::findTask("ao"), {500, {1, 0}, tTransfer::dma}, bench, never);
  EXPECT_EQ(whole.shortOutputs, "");
  EXPECT_EQ(nACQHOST::difference(whole), "");
}

// The module loaded, a PCI bench and the analog input task.
struct tPciAnalogInputBench {
  const nACQHOST::tLoadedModule module;
  tStatus2 status;
  nACQHOST::tVirtualBench bench{*nACQHOST::findBoardKind("pci"), status};
  const nACQHOST::tTaskDescription& task = *nACQHOST::findTask("ai");
  const std::atomic<bool> never{false};
};

// A PCI input run that times out names what its input showed: an analog input whose clock never
// ticked; and, from the registers, one started without its sample-interval timer, one waiting for its
// start trigger, and a correlated-digital input and output that took and made nothing.
TEST(TaskRun, AnInputRunThatTimesOutNamesWhatTheBoardsInputShowed) {
  tPciAnalogInputBench pci;
  ASSERT_TRUE(pci.module.isLoaded());
  ASSERT_EQ(pci.status.getCode(), 0);
  nACQHOST::tVirtualBench& bench = pci.bench;
  bench.board().stall(true);
  const nACQHOST::tTaskOutcome stalled =
      nACQHOST::checkTask(pci.task, pci.task.checkOptions(tTransfer::dma, bench.kind()), bench, pci.never);
  EXPECT_EQ(stalled.status.getCode(), -50400);
  ASSERT_NE(stalled.status.getDescription(), nullptr);
  EXPECT_EQ(stalled.status.getDescription()->findItem(nACQHOST::kStalledViewItem),
            "the analog input converted 0 scans and still runs");

  const auto ai = [&](u32 offset, u32 value) {
    bench.analogInput().writeRegister(nACQSIM::tSpaceId::controller, offset, 16, value);
  };
  const auto digital = [&](u32 value) {
    bench.correlatedDigital().writeRegister(nACQSIM::tSpaceId::controller, 0x224, 32, value);
  };
  ai(0x110, 0x2000);
  EXPECT_EQ(bench.stalledView(), "");
  ai(0x110, 0x0440);
  EXPECT_EQ(bench.stalledView(), "the analog input converted 0 scans and is armed and not started");
  ai(0x108, 0x0001);
  EXPECT_EQ(bench.stalledView(), "the analog input converted 0 scans and is started without a sample clock");
  ai(0x110, 0x2000);
  ai(0x118, 0x0800);
  ai(0x110, 0x1540);
  ai(0x108, 0x0001);
  digital(0x8);
  EXPECT_EQ(
      bench.stalledView(),
      "the analog input converted 0 scans and waits for its start trigger; the correlated-digital input "
      "took 0 samples, holding 0 samples, and still runs");
  ai(0x110, 0x2000);
  digital(0x4 | 0x2);
  EXPECT_EQ(bench.stalledView(),
            "the correlated-digital output made 0 words, holding 0 samples, and still runs");
  digital(0x1);
  EXPECT_EQ(bench.stalledView(), "");
  bench.board().stall(false);
}

// A descriptor the board's DMA engine could not follow fails the run that met it, naming the first,
// and only that run: here one started on channel 7, which the task does not use, at an address in no
// memory.
TEST(TaskRun, ADescriptorTheDMAEngineCouldNotFollowFailsTheRunThatMetIt) {
  tPciAnalogInputBench pci;
  ASSERT_TRUE(pci.module.isLoaded());
  ASSERT_EQ(pci.status.getCode(), 0);
  nACQHOST::tVirtualBench& bench = pci.bench;
  const nACQHOST::tTaskDescription& task = pci.task;
  const std::atomic<bool>& never = pci.never;
  const tTaskOptions options = task.checkOptions(tTransfer::dma, bench.kind());
  const auto chip = [&](u32 offset, u32 value) { bench.board().write(1, 2, offset, 32, value); };
  for (const u32 config : {0xC0C, 0xC14, 0xC1C}) chip(config, 0x0300);
  chip(0xC20, 0x10);
  chip(0xC00, 1);
  chip(0xC00, 1);
  const nACQHOST::tTaskOutcome failed = nACQHOST::checkTask(task, options, bench, never);
  EXPECT_EQ(failed.status.getCode(), -50401);
  ASSERT_NE(failed.status.getDescription(), nullptr);
  EXPECT_EQ(failed.status.getDescription()->findItem(nACQHOST::kDescriptorFaultItem),
            "2 descriptor faults, the first DMA channel 7, descriptor 0x00000010: it lies in no memory");
  EXPECT_EQ(failed.wrong, 0u) << failed.firstDifference;
  EXPECT_EQ(bench.dmaFaults(), 2u);

  const nACQHOST::tTaskOutcome next = nACQHOST::checkTask(task, options, bench, never);
  EXPECT_TRUE(next.isRight()) << next.status.getCode();
}

}  // namespace
