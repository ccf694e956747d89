// Stress runs, bounded by a fixed number of rounds: devices are started and stopped on a device tree
// while tasks run on its other devices. Each test prints its seed; ACQ_STRESS_SEED=N replays it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/tVirtualBench.h"
#include "host/taskCheck.h"
#include "tests/stress/stressRound.h"
#include "tests/support/liveCounts.h"

namespace {

using nACQHOST::tBoardKind;
using nACQHOST::tDataSource;
using nACQHOST::tTaskDescription;
using nACQHOST::tTaskOptions;
using nACQHOST::tTransfer;
using nACQHOST::tVirtualBench;
using nACQTEST::describe;
using nACQTEST::seedFor;
using nERTRC100::tStatus2;

constexpr u32 kChurnRounds = 6;

// A task that waits on its board: everything but the static lines and the board's state, which the
// host reads back at once.
bool waitsOnTheBoard(const tTaskDescription& task, const tBoardKind& board, tTransfer transfer) {
  tStatus2 status;
  nACQHOST::tTaskPlan plan;
  task.plan(task.checkOptions(transfer, board), board, nOBMOD100::tGUID{}, plan, status);
  return status.isNotFatal() && plan.source != tDataSource::staticLines &&
         plan.source != tDataSource::boardState;
}

// The first task of the board that waits on it, in its first transfer.
const tTaskDescription* firstBlockingTask(const tBoardKind& board, tTransfer& transfer) {
  for (const tTaskDescription& task : nACQHOST::taskDescriptions()) {
    if (!nACQHOST::runsOn(task, board)) continue;
    for (const tTransfer each : nACQHOST::transfersOn(task, board)) {
      if (!waitsOnTheBoard(task, board, each)) continue;
      transfer = each;
      return &task;
    }
  }
  return nullptr;
}

class DeviceChurn : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { module_ = std::make_unique<nACQHOST::tLoadedModule>(); }
  static void TearDownTestSuite() { module_.reset(); }
  static std::unique_ptr<nACQHOST::tLoadedModule> module_;
};

std::unique_ptr<nACQHOST::tLoadedModule> DeviceChurn::module_;

// A device of each kind runs its first blocking task over and over on a thread of its own while, on
// the same tree, a device of each kind is started, runs that task and is stopped again, round after
// round. Every run on every device is whole: starting and stopping a device takes nothing from the
// others. Once every device is down, no block or thread is left beside the count after a first pass
// of each kind let the shared pools grow.
TEST_F(DeviceChurn, DevicesStartAndStopBesideTasksOnOtherDevices) {
  ASSERT_TRUE(module_->isLoaded());
  std::mt19937_64 random(seedFor("device churn"));
  std::vector<const tBoardKind*> kinds = nACQHOST::distinctBoardKinds();
  const std::atomic<bool> never{false};
  // Each kind's device and task once, alone.
  for (const tBoardKind* kind : kinds) {
    tStatus2 status;
    tVirtualBench bench(*kind, status);
    ASSERT_EQ(status.getCode(), 0) << kind->name;
    tTransfer transfer = tTransfer::dma;
    if (const tTaskDescription* task = firstBlockingTask(*kind, transfer)) {
      const nACQHOST::tTaskOutcome outcome =
          nACQHOST::checkTask(*task, task->checkOptions(transfer, *kind), bench, never);
      ASSERT_TRUE(outcome.isRight()) << kind->name << " " << task->name << ": " << describe(outcome);
    }
  }
  const u64 blocks = nACQTEST::restingLiveBlocks();
  const u64 threads = nKOSVA::tThreadControllerFactory::liveCount();
  struct tWorker {
    const tBoardKind* kind = nullptr;
    std::unique_ptr<tVirtualBench> bench;
    const tTaskDescription* task = nullptr;
    tTransfer transfer = tTransfer::dma;
    u32 runs = 0;
    std::vector<std::string> faults;
    std::thread thread;
  };
  {
    nACQHOST::tBenchTree tree;
    std::vector<tWorker> workers(kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      tWorker& worker = workers[i];
      worker.kind = kinds[i];
      worker.task = firstBlockingTask(*worker.kind, worker.transfer);
      if (worker.task == nullptr) continue;
      tStatus2 status;
      worker.bench = std::make_unique<tVirtualBench>(*worker.kind, status, false, &tree);
      ASSERT_EQ(status.getCode(), 0) << worker.kind->name;
    }
    std::atomic<bool> churning{true};
    for (tWorker& worker : workers) {
      if (worker.task == nullptr) continue;
      worker.thread = std::thread([&worker, &churning, &never] {
        const tTaskOptions options = worker.task->checkOptions(worker.transfer, *worker.kind);
        // Runs on until the churn is over, and at least once after it began.
        do {
          const nACQHOST::tTaskOutcome outcome =
              nACQHOST::checkTask(*worker.task, options, *worker.bench, never);
          ++worker.runs;
          if (!outcome.isRight()) worker.faults.push_back(describe(outcome));
        } while (churning || worker.runs == 0);
      });
    }
    u32 started = 0;
    for (u32 round = 0; round < kChurnRounds; ++round) {
      std::shuffle(kinds.begin(), kinds.end(), random);
      for (const tBoardKind* kind : kinds) {
        SCOPED_TRACE(std::string("round ") + std::to_string(round) + ", " + kind->name);
        tStatus2 status;
        tVirtualBench bench(*kind, status, false, &tree);
        EXPECT_EQ(status.getCode(), 0);
        if (status.isFatal()) continue;
        ++started;
        tTransfer transfer = tTransfer::dma;
        if (const tTaskDescription* task = firstBlockingTask(*kind, transfer)) {
          const nACQHOST::tTaskOutcome outcome =
              nACQHOST::checkTask(*task, task->checkOptions(transfer, *kind), bench, never);
          EXPECT_TRUE(outcome.isRight()) << task->name << ": " << describe(outcome);
        }
      }
    }
    churning = false;
    for (tWorker& worker : workers) {
      if (!worker.thread.joinable()) continue;
      worker.thread.join();
      EXPECT_GT(worker.runs, 0u) << worker.kind->name;
      for (const std::string& fault : worker.faults) ADD_FAILURE() << worker.kind->name << ": " << fault;
      std::printf("%s: %u whole runs of %s beside %u devices started and stopped\n", worker.kind->name,
                  worker.runs - u32(worker.faults.size()), worker.task->name, started);
    }
  }
  EXPECT_EQ(nACQTEST::settledLiveBlocks(blocks), blocks) << "blocks left behind by the churn";
  EXPECT_EQ(nACQTEST::settledThreads(threads), threads) << "threads left behind by the churn";
}

}  // namespace
