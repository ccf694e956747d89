// Every task that waits on its board, cancelled from another thread at a random moment of its run, a
// fixed number of rounds. Each board's test prints its seed; ACQ_STRESS_SEED=N replays it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "host/tTaskRun.h"
#include "host/tVirtualBench.h"
#include "host/taskCheck.h"

namespace {

using nACQHOST::tBoardKind;
using nACQHOST::tDataSource;
using nACQHOST::tTaskDescription;
using nACQHOST::tTaskOptions;
using nACQHOST::tTaskRun;
using nACQHOST::tTransfer;
using nACQHOST::tVirtualBench;
using nERTRC100::tStatus2;
using tClock = std::chrono::steady_clock;

constexpr u32 kCancelRounds = 3;
// Runs long enough to be cancelled in their midst, short enough for the thread checker.
constexpr u32 kMostScans = 256;
// Well inside the host's ten seconds for a run that neither moves nor ends.
constexpr std::chrono::seconds kPromptly{5};

u64 seedFor(const std::string& test) {
  u64 seed = 0;
  if (const char* given = std::getenv("ACQ_STRESS_SEED"); given != nullptr) {
    seed = std::strtoull(given, nullptr, 0);
  } else {
    seed = (u64(std::random_device{}()) << 32) | std::random_device{}();
  }
  std::printf("%s: seed %llu (replay with ACQ_STRESS_SEED=%llu)\n", test.c_str(),
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
  return seed;
}

// Checks a run of the task; with `cancelAfter` set, another thread asks it to cancel that long after
// the moment just before the task is started, which may fall in its start, its run, its stop or after.
// `took` tells how long the run lasted from its start to the end of its data, `whole` to the end of its
// stop.
nACQHOST::tTaskOutcome runTask(const tTaskDescription& task, const tTaskOptions& options,
                               tVirtualBench& bench, const tClock::duration* cancelAfter,
                               tClock::duration& took, tClock::duration& whole) {
  tStatus2 made;
  tTaskRun run(task, options, bench, made);
  if (made.isFatal()) {
    nACQHOST::tTaskOutcome failed;
    failed.status.merge(made);
    return failed;
  }
  std::atomic<bool> starting{false};
  std::thread canceller;
  if (cancelAfter != nullptr) {
    canceller = std::thread([&run, &starting, delay = *cancelAfter] {
      while (!starting) std::this_thread::yield();
      std::this_thread::sleep_for(delay);
      run.requestCancel();
    });
  }
  const std::atomic<bool> never{false};
  const tClock::time_point began = tClock::now();
  starting = true;
  const nACQHOST::tTaskOutcome outcome =
      nACQHOST::checkRun(task, options, bench, run, never, nullptr, [&] { took = tClock::now() - began; });
  whole = tClock::now() - began;
  if (canceller.joinable()) canceller.join();
  return outcome;
}

std::string describe(const nACQHOST::tTaskOutcome& outcome) {
  return "status " + std::to_string(outcome.status.getCode()) + ", " + std::to_string(outcome.scans) +
         " of " + std::to_string(outcome.planned) + " scans, " + std::to_string(outcome.wrong) + " wrong" +
         (outcome.wrong != 0 ? " (" + outcome.firstDifference + ")" : "");
}

// Tasks whose cancel is not yet sound on some of its paths, each with what goes wrong when it is
// cancelled. They run whole before and after the rounds, but are not cancelled until that is mended.
struct tOpenCancel {
  const char* board;
  const char* task;
  tTransfer transfer;
  const char* fault;
};

// None is open at present.
constexpr std::array<tOpenCancel, 0> kOpenCancels{};

// The fault that keeps the task's cancel out of the rounds, or none.
const char* openCancel(const tBoardKind& board, const tTaskDescription& task, tTransfer transfer) {
  const auto* open =
      std::find_if(std::begin(kOpenCancels), std::end(kOpenCancels), [&](const tOpenCancel& each) {
        return std::string_view(each.board) == board.name && std::string_view(each.task) == task.name &&
               each.transfer == transfer;
      });
  return open != std::end(kOpenCancels) ? open->fault : nullptr;
}

// A task that waits on its board: everything but the static lines and the board's state, which the
// host reads back at once.
bool waitsOnTheBoard(const tTaskDescription& task, const tBoardKind& board, tTransfer transfer) {
  tStatus2 status;
  nACQHOST::tTaskPlan plan;
  task.plan(task.checkOptions(transfer, board), board, nOBMOD100::tGUID{}, plan, status);
  return status.isNotFatal() && plan.source != tDataSource::staticLines &&
         plan.source != tDataSource::boardState;
}

class Stress : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() { module_ = std::make_unique<nACQHOST::tLoadedModule>(); }
  static void TearDownTestSuite() { module_.reset(); }
  static std::unique_ptr<nACQHOST::tLoadedModule> module_;
};

std::unique_ptr<nACQHOST::tLoadedModule> Stress::module_;

// Each task of the board that waits on it, in each of its transfers, on a device started for it: a
// whole run shows how long a run takes, from its start to the end of its stop, then each round cancels
// a run at a random moment from just before its start to a little past its stop. A run ends at once,
// cancelled or whole, and what it read up to its end is what the board produced; the next round, and a whole
// run after the last, show that the cancelled run gave back all it had reserved.
TEST_P(Stress, EveryBlockingTaskCancelledAtARandomMomentEndsAndGivesEverythingBack) {
  ASSERT_TRUE(module_->isLoaded());
  const tBoardKind& board = *nACQHOST::findBoardKind(GetParam());
  std::mt19937_64 random(seedFor(std::string("cancel on ") + board.name));
  u32 combinations = 0;
  for (const tTaskDescription& task : nACQHOST::taskDescriptions()) {
    if (!nACQHOST::runsOn(task, board)) continue;
    for (const tTransfer transfer : nACQHOST::transfersOn(task, board)) {
      if (!waitsOnTheBoard(task, board, transfer)) continue;
      ++combinations;
      const std::string name =
          std::string(task.name) + " --transfer " + std::string(nACQHOST::transferName(transfer));
      SCOPED_TRACE(name);
      tStatus2 status;
      tVirtualBench bench(board, status);
      ASSERT_EQ(status.getCode(), 0);
      tTaskOptions options = task.checkOptions(transfer, board);
      options.samples = std::min(options.samples, kMostScans);
      tClock::duration took{};
      tClock::duration whole{};
      const nACQHOST::tTaskOutcome clean = runTask(task, options, bench, nullptr, took, whole);
      ASSERT_TRUE(clean.isRight()) << describe(clean);
      const auto span = std::chrono::duration_cast<std::chrono::microseconds>(took) * 5 / 4;
      const auto reach = std::chrono::duration_cast<std::chrono::microseconds>(whole) * 5 / 4;
      u32 cancelled = 0;
      std::set<i32> codes;
      const char* fault = openCancel(board, task, transfer);
      const u32 rounds = fault != nullptr ? 0 : kCancelRounds;
      for (u32 round = 0; round < rounds; ++round) {
        const tClock::duration delay =
            std::chrono::microseconds(std::uniform_int_distribution<i64>(0, reach.count())(random));
        const nACQHOST::tTaskOutcome outcome = runTask(task, options, bench, &delay, took, whole);
        const std::string at =
            "round " + std::to_string(round) + ", cancelled after " +
            std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(delay).count()) +
            " us: " + describe(outcome);
        // However the task reports the cancel, the run ends at once, and what it read is right.
        EXPECT_LT(took, span + kPromptly) << at;
        if (outcome.status.isFatal()) {
          ++cancelled;
          codes.insert(outcome.status.getCode());
          EXPECT_LE(outcome.scans, outcome.planned) << at;
          EXPECT_EQ(outcome.wrong, 0u) << at;
        } else {
          EXPECT_TRUE(outcome.isRight()) << at;
        }
      }
      std::string ends;
      for (const i32 code : codes) ends += " " + std::to_string(code);
      std::printf("%s %s: %u of %u rounds cancelled, ending with%s; a whole run takes %lld us%s%s\n",
                  board.name, name.c_str(), cancelled, rounds, ends.c_str(),
                  static_cast<long long>(reach.count() * 4 / 5), fault != nullptr ? "; not cancelled: " : "",
                  fault != nullptr ? fault : "");
      const nACQHOST::tTaskOutcome after = runTask(task, options, bench, nullptr, took, whole);
      EXPECT_TRUE(after.isRight()) << "after the cancelled rounds: " << describe(after);
    }
  }
  EXPECT_GT(combinations, 0u);
}

INSTANTIATE_TEST_SUITE_P(EachBoard, Stress,
                         ::testing::Values("pci", "usb", "usb-pyrrin", "usb-quenna", "lab-station",
                                           "lab-station-lite"),
                         [](const ::testing::TestParamInfo<const char*>& each) {
                           std::string name = each.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
