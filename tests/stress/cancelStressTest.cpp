// Every task that waits on its board, cancelled from another thread at a random moment of its run, a
// fixed number of rounds. Each board's test prints its seed; ACQ_STRESS_SEED=N replays it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/tTaskRun.h"
#include "host/tVirtualBench.h"
#include "host/taskCheck.h"
#include "platform/ertrc/statusCodes.h"
#include "tests/stress/stressRound.h"
#include "tests/support/liveCounts.h"

namespace {

using nACQHOST::tBoardKind;
using nACQHOST::tDataSource;
using nACQHOST::tTaskDescription;
using nACQHOST::tTaskOptions;
using nACQHOST::tTaskRun;
using nACQHOST::tTransfer;
using nACQHOST::tVirtualBench;
using nACQTEST::describe;
using nACQTEST::seedFor;
using nERTRC100::tStatus2;
using tClock = std::chrono::steady_clock;
using std::chrono::microseconds;

constexpr u32 kCancelRounds = 3;
// A task that a cancel can cut short gets rounds past kCancelRounds until one is, up to this many: a
// short run lets most cancels come too late, a cut-short round in five at the worst seen.
constexpr u32 kMostRounds = 40;
// Runs long enough to be cancelled in their midst, short enough for the thread checker.
constexpr u32 kMostScans = 256;
// Well inside the host's ten seconds for a run that neither moves nor ends.
constexpr std::chrono::seconds kPromptly{5};
// A stop takes back what the run holds and answers: milliseconds in release, some hundreds under the
// thread checker on a machine whose every core is busy. A stop that waits out one of the module's
// own waits for the board (a second or more) is well over it.
constexpr std::chrono::milliseconds kStopsPromptly{1000};
// The ends a cancel gives any run: the host's when it cuts its reads or writes short, and that of a
// firmware call it aborts.
constexpr std::array kCancelledEnds{nERTRC100::kStatusRequestCancelled,
                                    nERTRC100::kStatusReservationCancelled};

// Where in the run its cancel was asked for: before the host's start had returned, between that and
// the end of the data, or once the data had ended (in the stop or after it).
enum class tLanding { none, inTheStart, inTheRun, inTheStop };

// A run and its moments, each from just before the task was started.
struct tTimedRun {
  nACQHOST::tTaskOutcome outcome;
  tClock::duration started{};  // the host's start returned
  tClock::duration ended{};    // the data ended and the stop began
  tClock::duration stopped{};  // the stop returned
  tLanding landing = tLanding::none;

  tClock::duration stop() const { return stopped - ended; }
};

// Checks a run of the task; with `cancelAfter` set, another thread asks it to cancel that long after
// the moment just before the task is started.
tTimedRun runTask(const tTaskDescription& task, const tTaskOptions& options, tVirtualBench& bench,
                  const tClock::duration* cancelAfter) {
  tTimedRun timed;
  tStatus2 made;
  tTaskRun run(task, options, bench, made);
  if (made.isFatal()) {
    timed.outcome.status.merge(made);
    return timed;
  }
  std::atomic<bool> starting{false};
  std::atomic<bool> started{false};
  std::atomic<bool> ended{false};
  std::atomic<tLanding> landing{tLanding::none};
  // Written before `starting` is set, read by the canceller after it sees it.
  tClock::time_point began;
  std::thread canceller;
  if (cancelAfter != nullptr) {
    canceller = std::thread([&, delay = *cancelAfter] {
      while (!starting) std::this_thread::yield();
      // From the moment the run's times count from, however late this thread saw the start. A sleep
      // can overrun a run of a millisecond or less; a spin falls where it was asked to.
      const tClock::time_point moment = began + delay;
      while (tClock::now() < moment) std::this_thread::yield();
      landing = ended ? tLanding::inTheStop : started ? tLanding::inTheRun : tLanding::inTheStart;
      run.requestCancel();
    });
  }
  const std::atomic<bool> never{false};
  began = tClock::now();
  starting = true;
  timed.outcome = nACQHOST::checkRun(task, options, bench, run, never, &started, [&] {
    timed.ended = tClock::now() - began;
    ended = true;
  });
  timed.stopped = tClock::now() - began;
  if (canceller.joinable()) canceller.join();
  timed.landing = landing;
  return timed;
}

long long us(tClock::duration span) {
  return static_cast<long long>(std::chrono::duration_cast<microseconds>(span).count());
}

// The buffers whose cancel finishes a run's data with -50150, a code that many other failures share.
constexpr std::array<std::string_view, 2> kBufferCancels{"platform/strma/tInputBufferSupervisor.cpp",
                                                         "platform/strma/tOutputBufferSupervisor.cpp"};

// A run whose data an input or output buffer holds also ends with the buffer's end, which the buffer's
// own cancel finishes with -50150.
bool endsCancelled(const nACQHOST::tTaskOutcome& outcome, tDataSource source) {
  const i32 code = outcome.status.getCode();
  if (code == nERTRC100::kStatusInvalidRequest) {
    if (source != tDataSource::streamBuffer && source != tDataSource::bufferedOutput) return false;
    const std::string_view file = outcome.status.getFile() != nullptr ? outcome.status.getFile() : "";
    return std::any_of(kBufferCancels.begin(), kBufferCancels.end(),
                       [&](std::string_view cancel) { return file.ends_with(cancel); });
  }
  return std::find(kCancelledEnds.begin(), kCancelledEnds.end(), code) != kCancelledEnds.end();
}

// A moment from just before the start to a little past the stop of a run timed as `clean`, most often
// within the run's own span, from the return of its start to the end of its data.
tClock::duration cancelMoment(const tTimedRun& clean, std::mt19937_64& random) {
  const auto between = [&](tClock::duration from, tClock::duration to) {
    return microseconds(std::uniform_int_distribution<i64>(us(from), std::max(us(from), us(to)))(random));
  };
  if (std::uniform_int_distribution<u32>(0, 3)(random) != 0) return between(clean.started, clean.ended);
  return between(tClock::duration::zero(), clean.stopped * 5 / 4);
}

// A task of the rounds that is not cancelled like the others, with why.
struct tCancelNote {
  const char* board;  // null: every board the task runs on
  const char* task;
  tTransfer transfer;
  const char* why;
};

// Tasks whose cancel is not yet sound on some of its paths, each with what goes wrong when it is
// cancelled. They run whole before and after the rounds, but are not cancelled until that is mended.
// None is open at present.
constexpr std::array<tCancelNote, 0> kOpenCancels{};

// Tasks that a cancel never cuts short: their rounds show that it leaves the run whole.
constexpr std::array kWholeAfterCancel{
    tCancelNote{"pci", "ao", tTransfer::immediate,
                "the board's DAC takes each write at once and its cancel does nothing"},
    tCancelNote{nullptr, "dio", tTransfer::immediate,
                "the host writes and reads the lines through calls their supervisor does not cancel, in a "
                "loop that the user's cancel alone ends"},
    tCancelNote{nullptr, "freqout", tTransfer::immediate,
                "the output's calls all come in the start and the stop, under the task runner's lock, "
                "which a cancel waits for"},
};

// Tasks whose run has ended on the board by the time the start returns: only a cancel that comes
// before the host has heard that end cuts one short, so their rounds need not find a cut-short run.
constexpr std::array kEndedByTheStart{
    tCancelNote{"usb", "ao", tTransfer::dma,
                "the start lets the FIFO go only once every sample is on the board, whose clock then takes "
                "them all at once, and the end comes straight over the interrupt endpoint"},
};

// Why the task stands in `notes`, or null when it does not.
template <std::size_t kSize>
const char* noteFor(const std::array<tCancelNote, kSize>& notes, const tBoardKind& board,
                    const tTaskDescription& task, tTransfer transfer) {
  const auto* note = std::find_if(notes.begin(), notes.end(), [&](const tCancelNote& each) {
    return (each.board == nullptr || std::string_view(each.board) == board.name) &&
           std::string_view(each.task) == task.name && each.transfer == transfer;
  });
  return note != notes.end() ? note->why : nullptr;
}

// The task's plan for its check run in `transfer` on `board`; the first error stays in `status`.
nACQHOST::tTaskPlan planOf(const tTaskDescription& task, const tBoardKind& board, tTransfer transfer,
                           tStatus2& status) {
  nACQHOST::tTaskPlan plan;
  task.plan(task.checkOptions(transfer, board), board, nOBMOD100::tGUID{}, plan, status);
  return plan;
}

// A task that waits on its board: everything but the static lines and the state of a PCI board, whose
// registers the host reads back at once. On a USB board each of those is a firmware call too.
//
// The calls of a start or a stop are made under the task runner's lock, which a cancel waits for: a
// lab station's function generator, whose calls all are, still runs whole after a cancel.
bool waitsOnTheBoard(const nACQHOST::tTaskPlan& plan, const tBoardKind& board) {
  if (plan.source != tDataSource::staticLines && plan.source != tDataSource::boardState) return true;
  return board.usb != nullptr;
}

class Stress : public ::testing::TestWithParam<const tBoardKind*> {
 protected:
  static void SetUpTestSuite() { module_ = std::make_unique<nACQHOST::tLoadedModule>(); }
  static void TearDownTestSuite() { module_.reset(); }
  static std::unique_ptr<nACQHOST::tLoadedModule> module_;
};

std::unique_ptr<nACQHOST::tLoadedModule> Stress::module_;

// Each task of the board that waits on it, in each of its transfers: a whole run on a device of its
// own shows how long a run takes and lets the shared pools grow; then, on a device started for them,
// each round cancels a run at a random moment from just before its start to a little past its stop,
// most often within the run itself. A run ends at once, with a cancelled end or, when its cancel
// came too late, whole; what it read up to its end is what the board produced, and its stop comes
// back promptly. The next round, a whole run after the last, and the blocks and threads once that
// device is down show that the cancelled runs gave back all they had taken.
TEST_P(Stress, EveryBlockingTaskCancelledAtARandomMomentEndsAndGivesEverythingBack) {
  ASSERT_TRUE(module_->isLoaded());
  const tBoardKind& board = *GetParam();
  std::mt19937_64 random(seedFor(std::string("cancel on ") + board.name));
  u32 combinations = 0;
  for (const tTaskDescription& task : nACQHOST::taskDescriptions()) {
    if (!nACQHOST::runsOn(task, board)) continue;
    for (const tTransfer transfer : nACQHOST::transfersOn(task, board)) {
      tStatus2 planned;
      const nACQHOST::tTaskPlan plan = planOf(task, board, transfer, planned);
      if (planned.isFatal() || !waitsOnTheBoard(plan, board)) continue;
      ++combinations;
      const std::string name =
          std::string(task.name) + " --transfer " + std::string(nACQHOST::transferName(transfer));
      SCOPED_TRACE(name);
      tTaskOptions options = task.checkOptions(transfer, board);
      options.samples = std::min(options.samples, kMostScans);
      tTimedRun clean;
      {
        tStatus2 status;
        tVirtualBench warmUp(board, status);
        ASSERT_EQ(status.getCode(), 0);
        clean = runTask(task, options, warmUp, nullptr);
        ASSERT_TRUE(clean.outcome.isRight()) << describe(clean.outcome);
      }
      const u64 blocks = nACQTEST::restingLiveBlocks();
      const u64 threads = nKOSVA::tThreadControllerFactory::liveCount();
      const char* fault = noteFor(kOpenCancels, board, task, transfer);
      const char* whole = noteFor(kWholeAfterCancel, board, task, transfer);
      const char* early = noteFor(kEndedByTheStart, board, task, transfer);
      // Past the set rounds, rounds go on until a cancel has cut one short.
      const u32 rounds = fault != nullptr ? 0 : kCancelRounds;
      const u32 mostRounds = fault != nullptr || whole != nullptr || early != nullptr ? rounds : kMostRounds;
      std::array<u32, 4> landings{};
      u32 cancelled = 0;
      std::set<i32> codes;
      tClock::duration longestStop = clean.stop();
      u32 round = 0;
      {
        tStatus2 status;
        tVirtualBench bench(board, status);
        ASSERT_EQ(status.getCode(), 0);
        tTimedRun timing = clean;
        for (; round < rounds || (cancelled == 0 && round < mostRounds); ++round) {
          const tClock::duration delay = cancelMoment(timing, random);
          const tTimedRun timed = runTask(task, options, bench, &delay);
          const nACQHOST::tTaskOutcome& outcome = timed.outcome;
          ++landings[static_cast<u32>(timed.landing)];
          longestStop = std::max(longestStop, timed.stop());
          // A later run on a device is quicker than its first: a whole one times the next round.
          if (outcome.isRight()) timing = timed;
          const std::string at = "round " + std::to_string(round) + ", cancelled after " +
                                 std::to_string(us(delay)) + " us: " + describe(outcome) + ", data for " +
                                 std::to_string(us(timed.ended)) + " us, stop " +
                                 std::to_string(us(timed.stop())) + " us";
          // However the task reports the cancel, the run ends at once, and what it read is right.
          EXPECT_LT(timed.ended, clean.ended * 5 / 4 + kPromptly) << at;
          EXPECT_LT(timed.stop(), kStopsPromptly) << at;
          if (outcome.status.isFatal()) {
            ++cancelled;
            codes.insert(outcome.status.getCode());
            EXPECT_TRUE(endsCancelled(outcome, plan.source)) << "not a cancelled end: " << at;
            EXPECT_LE(outcome.scans, outcome.planned) << at;
            EXPECT_EQ(outcome.wrong, 0u) << at;
          } else {
            EXPECT_TRUE(outcome.isRight()) << at;
          }
        }
        // A cancel that lands in the run could have cut it short; one that a loaded machine let come
        // only in the stop could not.
        const u32 inTheRun = landings[static_cast<u32>(tLanding::inTheRun)];
        if (whole != nullptr) {
          EXPECT_EQ(cancelled, 0u) << "a cancel cut short a task that it leaves whole: " << whole;
        } else if (fault == nullptr && early == nullptr && inTheRun != 0) {
          EXPECT_GT(cancelled, 0u) << "no cancel cut a run short in " << round << " rounds, " << inTheRun
                                   << " of whose cancels landed in the run";
        }
        const tTimedRun after = runTask(task, options, bench, nullptr);
        EXPECT_TRUE(after.outcome.isRight()) << "after the cancelled rounds: " << describe(after.outcome);
      }
      EXPECT_EQ(nACQTEST::settledLiveBlocks(blocks), blocks) << "blocks left behind by the rounds";
      EXPECT_EQ(nACQTEST::settledThreads(threads), threads) << "threads left behind by the rounds";
      std::string ends;
      for (const i32 code : codes) ends += " " + std::to_string(code);
      std::printf(
          "%s %s: %u of %u rounds cancelled (ending with%s), the cancel landing %u times in the start, "
          "%u in the run, %u in the stop or after; a whole run takes %lld us, its data %lld us; the "
          "longest stop %lld us%s%s\n",
          board.name, name.c_str(), cancelled, round, ends.c_str(),
          landings[static_cast<u32>(tLanding::inTheStart)], landings[static_cast<u32>(tLanding::inTheRun)],
          landings[static_cast<u32>(tLanding::inTheStop)], us(clean.stopped), us(clean.ended),
          us(longestStop),
          fault != nullptr   ? "; not cancelled: "
          : whole != nullptr ? "; runs whole: "
          : early != nullptr ? "; ended by the start: "
                             : "",
          fault != nullptr   ? fault
          : whole != nullptr ? whole
          : early != nullptr ? early
                             : "");
    }
  }
  EXPECT_GT(combinations, 0u);
}

INSTANTIATE_TEST_SUITE_P(EachBoard, Stress, ::testing::ValuesIn(nACQHOST::distinctBoardKinds()),
                         [](const ::testing::TestParamInfo<const tBoardKind*>& each) {
                           std::string name = each.param->name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
