#pragma once
// What the end-to-end tests of a task share: the module, loaded once for the suite as the kernel's
// loader would, a virtual board (PCI unless a test names another) brought up for each test, and the pool's
// view of what a run left.
#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <utility>

#include "host/tTaskRun.h"
#include "host/tVirtualBench.h"
#include "host/taskCheck.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "platform/rslay/tResourcePool.h"

namespace nACQTEST {

// A board and a transfer, for a test run on each pair, and the pair's part of the test's name.
using tBoardTransfer = std::tuple<const char*, nACQHOST::tTransfer>;
inline std::string boardTransferName(const ::testing::TestParamInfo<tBoardTransfer>& each) {
  return std::string(std::get<0>(each.param)) + "_" +
         std::string(nACQHOST::transferName(std::get<1>(each.param)));
}
// A run's first pass starts it; a further pass arms it again, as a framework repeats a finite task.
inline void startPass(nACQHOST::tTaskRun& run, bool again, nERTRC100::tStatus2& status) {
  if (again) return run.rearm(status);
  run.start(status);
}
// The PCI and PXIe boards by the transfers of a buffered output.
inline auto pciBufferedOutputs() {
  return ::testing::Combine(::testing::Values("pci", "pxie"),
                            ::testing::Values(nACQHOST::tTransfer::dma, nACQHOST::tTransfer::interrupt));
}

class tTaskFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { module() = std::make_unique<nACQHOST::tLoadedModule>(); }
  static void TearDownTestSuite() { module().reset(); }

  explicit tTaskFixture(const char* task, const char* board = "pci", bool simulated = false)
      : task_(*nACQHOST::findTask(task)), bench_(*nACQHOST::findBoardKind(board), benchStatus_, simulated) {}
  void SetUp() override {
    ASSERT_TRUE(module()->isLoaded());
    ASSERT_EQ(benchStatus_.getCode(), 0);
  }

  // Whether each of the device's primitives named {name, number} can be reserved again, as another
  // task would.
  bool poolIsFree(std::initializer_list<std::pair<const char*, u32>> names) {
    nERTRC100::tStatus2 status;
    nRSLAY100::tResourcePool* pool = nRSLAY100::tResourcePool::instance(status);
    for (const auto& [name, number] : names) {
      const nRSLAY100::tGeneralIdentifier identifier(bench_.deviceGUID(), name, number, status);
      if (pool->reserveResource(&identifier, nullptr, status) == nullptr || status.isFatal()) return false;
      pool->releaseResource(&identifier, nullptr, status);
    }
    return status.isSuccess();
  }

  // A run of the task cancelled as soon as it has started, read to its end and stopped; answers what
  // the read reported.
  nERTRC100::tStatus2 runCancelled(const nACQHOST::tTaskOptions& options) {
    nERTRC100::tStatus2 status;
    nACQHOST::tTaskRun run(task_, options, bench_, status);
    run.start(status);
    run.requestCancel();
    run.readAll([](std::span<const u32>) {}, never_, status);
    nERTRC100::tStatus2 stopped;
    run.stop(stopped);
    status.merge(stopped);
    return status;
  }
  // A whole run, each sample compared with what the board produced.
  ::testing::AssertionResult runsWhole(const nACQHOST::tTaskOptions& options) {
    const nACQHOST::tTaskOutcome outcome = nACQHOST::checkTask(task_, options, bench_, never_);
    if (outcome.isRight()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "status " << outcome.status.getCode() << ", " << outcome.scans << " of " << outcome.planned
           << " scans, " << outcome.wrong << " wrong " << outcome.firstDifference;
  }

  static std::unique_ptr<nACQHOST::tLoadedModule>& module() {
    static std::unique_ptr<nACQHOST::tLoadedModule> loaded;
    return loaded;
  }

  const nACQHOST::tTaskDescription& task_;
  nERTRC100::tStatus2 benchStatus_;
  nACQHOST::tVirtualBench bench_;
  const std::atomic<bool> never_{false};
};

}  // namespace nACQTEST
