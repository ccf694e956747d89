// The device's functions at once: an analog-input, an analog-output and a static digital task run side
// by side on one board or on two, each on its own thread, and each gives what its board produced for it.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "host/tTaskRun.h"
#include "host/tVirtualBench.h"

namespace {

using nACQHOST::tTaskOptions;
using nACQHOST::tTaskRun;
using nACQHOST::tTransfer;
using nERTRC100::tStatus2;

// One task of the run: its samples compared with what the board produced.
struct tRunResult {
  i32 outcome = 0;
  u64 scans = 0;
  u64 wrong = 0;
};

void runTask(const nACQHOST::tTaskDescription& task, const tTaskOptions& options,
             nACQHOST::tVirtualBench& bench, tTaskRun& run, tRunResult& result) {
  const std::atomic<bool> never{false};
  tStatus2 status;
  run.start(status);
  const u32 width = std::max<u32>(run.plan().samplesPerScan, 1);
  u64 scan = 0;
  run.readAll(
      [&](std::span<const u32> samples) {
        for (std::size_t i = 0; i < samples.size(); ++i) {
          if (samples[i] != task.expected(options, bench.kind(), scan + i / width, u32(i % width)))
            ++result.wrong;
        }
        scan += samples.size() / width;
      },
      never, status);
  tStatus2 stopped;
  run.stop(stopped);
  status.merge(stopped);
  result.outcome = status.getCode();
  result.scans = scan;
}

// The boards of a run, side by side on one device tree.
using tBoards = std::vector<const char*>;

class WholeDeviceTask : public ::testing::TestWithParam<tBoards> {
 protected:
  static void SetUpTestSuite() { module_ = std::make_unique<nACQHOST::tLoadedModule>(); }
  static void TearDownTestSuite() { module_.reset(); }
  static std::unique_ptr<nACQHOST::tLoadedModule> module_;
};

std::unique_ptr<nACQHOST::tLoadedModule> WholeDeviceTask::module_;

// Every task of every board runs on a thread of its own, all at once. Each task reserves its primitives
// for itself, so a second round of new tasks shows that the first gave back all it had reserved.
TEST_P(WholeDeviceTask, AnalogInputOutputAndStaticLinesRunAtOnceOnEveryBoardAndGiveEverythingBack) {
  ASSERT_TRUE(module_->isLoaded());
  tStatus2 status;
  nACQHOST::tBenchTree tree;
  std::vector<std::unique_ptr<nACQHOST::tVirtualBench>> benches;
  for (const char* board : GetParam()) {
    benches.push_back(
        std::make_unique<nACQHOST::tVirtualBench>(*nACQHOST::findBoardKind(board), status, false, &tree));
    ASSERT_EQ(status.getCode(), 0) << board;
  }
  struct tTask {
    const char* name;
    tTransfer transfer;
  };
  const tTask tasks[] = {{"ai", tTransfer::dma}, {"ao", tTransfer::immediate}, {"dio", tTransfer::immediate}};
  struct tOneRun {
    const nACQHOST::tTaskDescription& task;
    tTaskOptions options;
    nACQHOST::tVirtualBench& bench;
    std::unique_ptr<tTaskRun> run;
    tRunResult result;
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::vector<tOneRun> runs;
    for (const auto& bench : benches) {
      for (const tTask& each : tasks) {
        const nACQHOST::tTaskDescription& task = *nACQHOST::findTask(each.name);
        tOneRun& one = runs.emplace_back(
            tOneRun{task, task.checkOptions(each.transfer, bench->kind()), *bench, nullptr, {}});
        // The boards' channels differ, so that a task's settings reaching the other board show.
        if (bench != benches.front()) std::reverse(one.options.channels.begin(), one.options.channels.end());
        one.run = std::make_unique<tTaskRun>(task, one.options, *bench, status);
        ASSERT_EQ(status.getCode(), 0) << bench->kind().name << " " << each.name;
      }
    }
    std::vector<std::thread> threads;
    for (tOneRun& one : runs) {
      threads.emplace_back([&one] { runTask(one.task, one.options, one.bench, *one.run, one.result); });
    }
    for (std::thread& thread : threads) thread.join();
    for (const tOneRun& one : runs) {
      SCOPED_TRACE(std::string(one.bench.kind().name) + " " + one.task.name);
      EXPECT_EQ(one.result.outcome, 0);
      EXPECT_GT(one.result.scans, 0u);
      EXPECT_EQ(one.result.wrong, 0u);
    }
  }
}

std::string boardsName(const ::testing::TestParamInfo<tBoards>& boards) {
  std::string name;
  for (const char* board : boards.param) name += std::string(name.empty() ? "" : "And") + board;
  return name;
}

INSTANTIATE_TEST_SUITE_P(Boards, WholeDeviceTask,
                         ::testing::Values(tBoards{"pci"}, tBoards{"usb"}, tBoards{"pci", "usb"},
                                           tBoards{"usb", "usb"}),
                         boardsName);

}  // namespace
