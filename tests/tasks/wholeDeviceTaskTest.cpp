// The device's functions at once: an analog-input, an analog-output and a static digital task run side
// by side on one board, each on its own thread, and each gives what the board produced for it.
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

class WholeDeviceTask : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() { module_ = std::make_unique<nACQHOST::tLoadedModule>(); }
  static void TearDownTestSuite() { module_.reset(); }
  static std::unique_ptr<nACQHOST::tLoadedModule> module_;
};

std::unique_ptr<nACQHOST::tLoadedModule> WholeDeviceTask::module_;

TEST_P(WholeDeviceTask, AnalogInputOutputAndStaticLinesRunAtOnce) {
  ASSERT_TRUE(module_->isLoaded());
  tStatus2 status;
  nACQHOST::tVirtualBench bench(*nACQHOST::findBoardKind(GetParam()), status);
  ASSERT_EQ(status.getCode(), 0);
  struct tTask {
    const char* name;
    tTransfer transfer;
  };
  const tTask tasks[] = {{"ai", tTransfer::dma}, {"ao", tTransfer::immediate}, {"dio", tTransfer::immediate}};
  std::vector<std::unique_ptr<tTaskRun>> runs;
  std::vector<tTaskOptions> options;
  for (const tTask& each : tasks) {
    const nACQHOST::tTaskDescription& task = *nACQHOST::findTask(each.name);
    options.push_back(task.checkOptions(each.transfer));
    runs.push_back(std::make_unique<tTaskRun>(task, options.back(), bench, status));
    ASSERT_EQ(status.getCode(), 0) << each.name;
  }
  tRunResult results[std::size(tasks)];
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < std::size(tasks); ++i) {
    threads.emplace_back(
        [&, i] { runTask(*nACQHOST::findTask(tasks[i].name), options[i], bench, *runs[i], results[i]); });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t i = 0; i < std::size(tasks); ++i) {
    SCOPED_TRACE(tasks[i].name);
    EXPECT_EQ(results[i].outcome, 0);
    EXPECT_GT(results[i].scans, 0u);
    EXPECT_EQ(results[i].wrong, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, WholeDeviceTask, ::testing::Values("pci", "usb"));

}  // namespace
