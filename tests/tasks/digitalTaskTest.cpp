// The digital tasks end to end, as acqhost runs them on the virtual boards: static lines written and
// read back, changes driven onto port 0 and sampled, and the frequency output as it was set.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/tTaskRun.h"
#include "host/tVirtualBench.h"
#include "platform/digrn/tImmedDigSup.h"
#include "platform/ertrc/tStatusDescription.h"
#include "platform/rslay/tControlParameterBlock.h"
#include "tests/tasks/taskFixture.h"

namespace {

using nACQHOST::tTaskOptions;
using nACQHOST::tTaskRun;
using nERTRC100::tStatus2;

// The event source's poll, as the virtual board knows it.
constexpr u8 kPoll = 8;

class DigitalTask : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { module_ = std::make_unique<nACQHOST::tLoadedModule>(); }
  static void TearDownTestSuite() { module_.reset(); }

  // Runs the task on the bench twice, each run giving `firstScans`.
  static void runTwice(const char* task, const tTaskOptions& options, nACQHOST::tVirtualBench& bench,
                       const std::vector<u32>& firstScans);

  static std::unique_ptr<nACQHOST::tLoadedModule> module_;
};

std::unique_ptr<nACQHOST::tLoadedModule> DigitalTask::module_;

TEST_F(DigitalTask, EachTaskGivesWhatTheBoardSawAndRunsAgain) {
  ASSERT_TRUE(module_->isLoaded());
  struct tCase {
    const char* task;
    tTaskOptions options;
    std::vector<u32> firstScans;  // the samples of the first scans, literally
  };
  const tCase cases[] = {
      // Scan 1's pattern has bits 0 and 1 set, so PFI 0 and 3 read 1.
      {"dio", {2, {0, 3}, nACQHOST::tTransfer::immediate}, {0, 0, 1, 1}},
      // The scan number plus one spread over lines 0, 1 and 4.
      {"change", {4, {0, 1, 4}, nACQHOST::tTransfer::immediate}, {1, 2, 3, 16}},
      {"freqout", {1, {9}, nACQHOST::tTransfer::immediate}, {9, 0, 1}},
  };
  for (const tCase& test : cases) {
    SCOPED_TRACE(test.task);
    tStatus2 status;
    nACQHOST::tVirtualBench bench(*nACQHOST::findBoardKind("pci"), status);
    runTwice(test.task, test.options, bench, test.firstScans);
  }
}

// Static lines on the USB boards: the first line group of most, the output group of the first
// generation, written and read back through the firmware, which drives only the task's lines; and
// change detection, whose events come on the interrupt endpoint of the second generation and with the
// polls of the first; and the frequency output, reset when the task ends.
TEST_F(DigitalTask, StaticLinesAndTheFrequencyOutputRunOnTheUsbBoards) {
  ASSERT_TRUE(module_->isLoaded());
  struct tCase {
    const char* board;
    u16 instance;  // of the firmware's digital controller
    u32 driven;    // its lines that end driven
  };
  for (const tCase& test :
       {tCase{"usb", 0, 0x81}, tCase{"usb-quenna", 0, 0x81}, tCase{"usb-pyrrin", 3, 0x8010}}) {
    SCOPED_TRACE(test.board);
    tStatus2 status;
    nACQHOST::tVirtualBench bench(*nACQHOST::findBoardKind(test.board), status);
    ASSERT_EQ(status.getCode(), 0);
    // Scans 0 to 2 of the pattern on lines 0 and 7.
    runTwice("dio", {3, {0, 7}, nACQHOST::tTransfer::immediate}, bench, {0, 0, 1, 1, 0, 1});
    EXPECT_EQ(bench.usbDigitalLines()->driven(test.instance), test.driven);
    // Changes driven onto the watched lines and sampled from the line states each change event carries,
    // or on the Pyrrin board, whose events carry none, from its input lines; not lines 0 and 7, which
    // the Pyrrin board's output still drives.
    runTwice("change", {4, {1, 2, 4}, nACQHOST::tTransfer::immediate}, bench, {2, 4, 6, 16});
    // The frequency output as the firmware was set, running until the task stops.
    runTwice("freqout", {1, {9}, nACQHOST::tTransfer::immediate}, bench, {9, 0, 1});
    EXPECT_FALSE(bench.usbFrequencyOutput()->isRunning());
    EXPECT_EQ(bench.usbFrequencyOutput()->divisor(), 1u);
  }
}

// The first generation's dio run reads its lines as the board's output object shows them, not as the
// module remembers writing them: word bits 4-7 are lines 0-3, bits 12-15 lines 4-7, and a line the
// board does not drive shows what the outside puts on it.
TEST_F(DigitalTask, APyrrinLinesRunReadsWhatTheBoardsOutputLinesShow) {
  tStatus2 status;
  const nACQHOST::tBoardKind& kind = *nACQHOST::findBoardKind("usb-pyrrin");
  nACQHOST::tVirtualBench bench(kind, status);
  nACQHOST::tTaskPlan plan;
  nACQHOST::findTask("dio")->plan({3, {0, 7}, nACQHOST::tTransfer::immediate}, kind, bench.deviceGUID(), plan,
                                  status);
  ASSERT_EQ(status.getCode(), 0);
  ASSERT_NE(plan.lineLevels, nullptr);
  nSim::tVirtualUsbDigitalLines& lines = *bench.usbDigitalLines();
  lines.driveAll(nSim::tVirtualUsbDigitalLines::kPyrrinOutput, 0x4020);
  EXPECT_EQ(plan.lineLevels(bench), 0x42u);
  lines.releaseAll(nSim::tVirtualUsbDigitalLines::kPyrrinOutput);
  lines.setExternal(nSim::tVirtualUsbDigitalLines::kPyrrinOutput, 0xF0F0);
  EXPECT_EQ(plan.lineLevels(bench), 0xFFu);
}

// The first generation's dio run also asks the module's read of its output lines, which must agree
// with the board's lines: a sample is the line's level, with bit 1 set where the module's read differs.
TEST_F(DigitalTask, APyrrinLinesRunsSamplesAreTheLinesTheModuleAndTheBoardBothShow) {
  tStatus2 status;
  nACQHOST::tVirtualBench bench(*nACQHOST::findBoardKind("usb-pyrrin"), status);
  tTaskRun run(*nACQHOST::findTask("dio"), {4, {0, 3, 5, 7}, nACQHOST::tTransfer::immediate}, bench, status);
  run.start(status);
  ASSERT_EQ(status.getCode(), 0);
  std::vector<u32> samples;
  const std::atomic<bool> never{false};
  run.readAll([&](std::span<const u32> scans) { samples.insert(samples.end(), scans.begin(), scans.end()); },
              never, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(samples, (std::vector<u32>{0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 1, 0, 1}));
  EXPECT_EQ(bench.usbDigitalLines()->levels(nSim::tVirtualUsbDigitalLines::kPyrrinOutput), 0x8080u)
      << "lines 3 and 7 of the last scan, in bits 7 and 15";
  tStatus2 stopped;
  run.stop(stopped);
  EXPECT_EQ(stopped.getCode(), 0);
}

// On the 37-pin board whose output-only lines are a port of their own, the dio run also reads the
// input lines below them, PFI 0-5: they must show what the bench drives onto them, PFI 0, 2 and 5, and
// any other levels fail the run, naming the read.
TEST_F(DigitalTask, ALintraLinesRunReadsTheInputLinesTheBenchDrives) {
  struct tCase {
    u32 driven;  // onto the PFI lines, before the device starts
    i32 code;
    std::string item;
  };
  const tCase cases[] = {{0x25, 0, ""},
                         {0x05, -50401, "code 513 of supervisor 1 read 05 00 00 00, not 25 00 00 00"}};
  const nACQHOST::tBoardKind& kind = *nACQHOST::findBoardKind("pci-37pin-lintra");
  for (const tCase& test : cases) {
    SCOPED_TRACE(test.driven);
    tStatus2 status;
    nACQHOST::tVirtualBench bench(kind, status, false, nullptr, [&](nACQHOST::tVirtualBench& b) {
      b.digitalLines().drivePFI(test.driven);
    });
    const nACQHOST::tTaskDescription& task = *nACQHOST::findTask("dio");
    tTaskRun run(task, task.checkOptions(nACQHOST::tTransfer::immediate, kind), bench, status);
    run.start(status);
    ASSERT_EQ(status.getCode(), 0);
    const std::atomic<bool> never{false};
    run.readAll([](std::span<const u32>) {}, never, status);
    EXPECT_EQ(status.getCode(), test.code);
    if (test.code != 0) {
      ASSERT_NE(status.getDescription(), nullptr);
      EXPECT_EQ(status.getDescription()->getItem(0).text, test.item);
    }
    tStatus2 stopped;
    run.stop(stopped);
    EXPECT_EQ(stopped.getCode(), 0);
  }
}

// The change task, but the host expects one change fewer than the task counts: the task still gives
// its count's last change, which lies beyond the host's plan.
void planOneChangeFewer(const tTaskOptions& options, const nACQHOST::tBoardKind& board,
                        const nOBMOD100::tGUID& device, nACQHOST::tTaskPlan& plan, tStatus2& status) {
  nACQHOST::findTask("change")->plan(options, board, device, plan, status);
  --plan.scans;
}

// A finite change task stops at its count while its lines go on changing: it gives exactly its count,
// and a USB board, which counts the run's changes itself, reports no more; a change beyond the host's
// plan fails the run.
TEST_F(DigitalTask, AFiniteChangeTaskGivesItsCountWhileTheLinesGoOnChanging) {
  ASSERT_TRUE(module_->isLoaded());
  nACQHOST::tTaskDescription fewer = *nACQHOST::findTask("change");
  fewer.plan = &planOneChangeFewer;
  const tTaskOptions options{4, {1, 2, 4}, nACQHOST::tTransfer::immediate};
  const std::atomic<bool> never{false};
  for (const char* board : {"pci", "usb", "usb-pyrrin"}) {
    SCOPED_TRACE(board);
    tStatus2 status;
    nACQHOST::tVirtualBench bench(*nACQHOST::findBoardKind(board), status);
    ASSERT_EQ(status.getCode(), 0);
    const nACQHOST::tTaskDescription* tasks[] = {nACQHOST::findTask("change"), &fewer};
    for (const nACQHOST::tTaskDescription* task : tasks) {
      tStatus2 outcome;
      tTaskRun run(*task, options, bench, outcome);
      EXPECT_EQ(run.plan().lineValues.size(), 9u);
      run.start(outcome);
      std::vector<u32> samples;
      run.readAll(
          [&](std::span<const u32> scans) { samples.insert(samples.end(), scans.begin(), scans.end()); },
          never, outcome);
      if (bench.usbChangeDetection() != nullptr) {
        EXPECT_EQ(bench.usbChangeDetection()->reported(), 4u);
      }
      tStatus2 stopped;
      run.stop(stopped);
      EXPECT_EQ(stopped.getCode(), 0);
      if (task != &fewer) {
        EXPECT_EQ(outcome.getCode(), 0);
        EXPECT_EQ(samples, (std::vector<u32>{2, 4, 6, 16}));
        continue;
      }
      EXPECT_EQ(outcome.getCode(), -50401);
      ASSERT_NE(outcome.getDescription(), nullptr);
      EXPECT_EQ(outcome.getDescription()->findItem(nACQHOST::kBeyondPlanItem),
                "the board delivered more than the 3 scans of the run");
      EXPECT_EQ(samples, (std::vector<u32>{2, 4, 6}));
    }
  }
}

void DigitalTask::runTwice(const char* task, const tTaskOptions& options, nACQHOST::tVirtualBench& bench,
                           const std::vector<u32>& firstScans) {
  {
    tStatus2 status;
    tTaskRun run(*nACQHOST::findTask(task), options, bench, status);
    for (int round = 0; round < 2; ++round) {
      run.start(status);
      // Long enough for polls to bring in what the board still held.
      std::this_thread::sleep_for(std::chrono::milliseconds(120));
      std::vector<u32> samples;
      const std::atomic<bool> cancel{false};
      run.readAll(
          [&](std::span<const u32> scans) { samples.insert(samples.end(), scans.begin(), scans.end()); },
          cancel, status);
      tStatus2 stopped;
      run.stop(stopped);
      EXPECT_TRUE(status.isSuccess()) << status.getCode();
      EXPECT_TRUE(stopped.isSuccess()) << stopped.getCode();
      EXPECT_EQ(samples, firstScans);
    }
  }
}

// Change detection without a count, armed again once its scans are in, as a framework repeats a task:
// the lines fall back to rest between the passes, while the edges are still set, and the second pass
// gives only its own changes, with none lost.
TEST_F(DigitalTask, AChangeTaskArmedAgainGivesOnlyTheChangesOfItsSecondPass) {
  ASSERT_TRUE(module_->isLoaded());
  tTaskOptions options{4, {1, 2, 4}, nACQHOST::tTransfer::immediate};
  options.continuous = true;
  const std::atomic<bool> never{false};
  for (const char* board : {"pci", "pxie"}) {
    SCOPED_TRACE(board);
    tStatus2 status;
    nACQHOST::tVirtualBench bench(*nACQHOST::findBoardKind(board), status);
    ASSERT_EQ(status.getCode(), 0);
    tTaskRun run(*nACQHOST::findTask("change"), options, bench, status);
    for (const bool again : {false, true}) {
      SCOPED_TRACE(again);
      nACQTEST::startPass(run, again, status);
      ASSERT_EQ(status.getCode(), 0);
      std::vector<u32> samples;
      tStatus2 read;
      run.readAll(
          [&](std::span<const u32> scans) { samples.insert(samples.end(), scans.begin(), scans.end()); },
          never, read);
      EXPECT_EQ(read.getCode(), 0);
      EXPECT_EQ(samples, (std::vector<u32>{2, 4, 6, 16}));
    }
    tStatus2 stopped;
    run.stop(stopped);
    EXPECT_EQ(stopped.getCode(), 0);
  }
}

// A change task without a count asks after its data how many changes it lost; a pass that lost some
// says how many in words.
TEST_F(DigitalTask, AChangeTaskWithoutACountNamesTheChangesItLost) {
  ASSERT_TRUE(module_->isLoaded());
  tTaskOptions options{4, {1, 2, 4}, nACQHOST::tTransfer::immediate};
  options.continuous = true;
  tStatus2 status;
  const nACQHOST::tBoardKind& board = *nACQHOST::findBoardKind("pci");
  nACQHOST::tVirtualBench bench(board, status);
  nACQHOST::tTaskPlan plan;
  nACQHOST::findTask("change")->plan(options, board, bench.deviceGUID(), plan, status);
  ASSERT_EQ(status.getCode(), 0);
  ASSERT_EQ(plan.controls.size(), 1u);
  const nACQHOST::tControlStep& lost = plan.controls.front();
  EXPECT_EQ(lost.code, 256u);
  EXPECT_TRUE(lost.afterData);
  EXPECT_EQ(lost.out, (std::vector<u8>{0, 0, 0, 0}));
  ASSERT_NE(lost.mismatch, nullptr);
  const std::vector<u8> one{1, 0, 0, 0}, many{2, 1, 0, 0};
  EXPECT_EQ(lost.mismatch(lost, one), "the change detection reports 1 change lost, the pass expects none");
  EXPECT_EQ(lost.mismatch(lost, many),
            "the change detection reports 258 changes lost, the pass expects none");
}

// A change detection cancelled while it waits for a change it has just been given leaves the lines at
// that change and, on the first generation, its event unpolled. The next run starts from the lines at
// rest, so that its first change is one, and a poll before that change brings it nothing of the last
// run's.
TEST_F(DigitalTask, AChangeDetectionCancelledInItsMidstLeavesTheNextRunOnlyItsOwnChanges) {
  ASSERT_TRUE(module_->isLoaded());
  const tTaskOptions options{6, {1, 2, 4}, nACQHOST::tTransfer::immediate};
  for (const char* board : {"pci", "usb", "usb-pyrrin", "usb-quenna"}) {
    for (const u32 readBefore : {0u, 3u}) {
      SCOPED_TRACE(std::string(board) + ", cancelled after " + std::to_string(readBefore) + " changes");
      tStatus2 status;
      nACQHOST::tVirtualBench bench(*nACQHOST::findBoardKind(board), status);
      tTaskRun run(*nACQHOST::findTask("change"), options, bench, status);
      run.start(status);
      ASSERT_EQ(status.getCode(), 0);
      u32 sample = 0;
      for (u32 n = 0; n < readBefore; ++n) EXPECT_EQ(run.read({&sample, 1}, 10000, status), 1u);
      run.requestCancel();
      EXPECT_EQ(run.read({&sample, 1}, 10000, status), 0u);
      run.stop(status);
      ASSERT_EQ(status.getCode(), 0);
      run.start(status);
      // Long enough for polls to bring in what the board still held.
      std::this_thread::sleep_for(std::chrono::milliseconds(120));
      std::vector<u32> samples;
      const std::atomic<bool> never{false};
      run.readAll(
          [&](std::span<const u32> scans) { samples.insert(samples.end(), scans.begin(), scans.end()); },
          never, status);
      run.stop(status);
      EXPECT_EQ(status.getCode(), 0);
      EXPECT_EQ(samples, (std::vector<u32>{2, 4, 6, 16, 18, 20}));
    }
  }
}

// A change of a cancelled run that the host has already taken from the board, but not yet handed to
// the change detection, reaches it only after the next run has started: the event thread holds it
// (second generation), or the poll that took it is answered only then (first generation). Nothing in
// the event tells the runs apart; the next run still reads only its own changes.
TEST_F(DigitalTask, AChangeOfTheLastRunHandedOverAfterTheNextStartIsNotThatRunsFirst) {
  ASSERT_TRUE(module_->isLoaded());
  constexpr u32 kLastRunsLevels = 0x16;  // lines 1, 2 and 4: a sample no run of the task reads
  const tTaskOptions options{6, {1, 2, 4}, nACQHOST::tTransfer::immediate};
  for (const char* boardName : {"usb", "usb-pyrrin", "usb-quenna"}) {
    SCOPED_TRACE(boardName);
    tStatus2 status;
    nACQHOST::tVirtualBench bench(*nACQHOST::findBoardKind(boardName), status);
    nSim::tVirtualUsbBoard& board = bench.usbBoard()->board();
    tTaskRun run(*nACQHOST::findTask("change"), options, bench, status);
    run.start(status);
    ASSERT_EQ(status.getCode(), 0);
    u32 sample = 0;
    EXPECT_EQ(run.read({&sample, 1}, 10000, status), 1u);
    std::thread release;
    if (board.hasInterruptEndpoint()) {
      board.holdNextEventRead();
      bench.usbChangeDetection()->drive(kLastRunsLevels);
      while (!board.isHoldingEventRead()) std::this_thread::yield();
    } else {
      bench.usbChangeDetection()->drive(kLastRunsLevels);
      board.answerNext(nSim::tVirtualUsbBoard::kEventSourceKey, kPoll, nSim::tUsbAnswer::late);
      // Two poll periods: the change is in a poll's held answer.
      std::this_thread::sleep_for(std::chrono::milliseconds(120));
    }
    run.requestCancel();
    EXPECT_EQ(run.read({&sample, 1}, 10000, status), 0u);
    run.stop(status);
    ASSERT_EQ(status.getCode(), 0);
    if (!board.hasInterruptEndpoint()) {
      // Well after a start that does not wait for the poll in flight, well before one gives it up.
      release = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(board.releaseLate(), 1u);
      });
    }
    run.start(status);
    board.releaseEventRead();
    if (release.joinable()) release.join();
    std::vector<u32> samples;
    const std::atomic<bool> never{false};
    run.readAll(
        [&](std::span<const u32> scans) { samples.insert(samples.end(), scans.begin(), scans.end()); }, never,
        status);
    run.stop(status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(samples, (std::vector<u32>{2, 4, 6, 16, 18, 20}));
  }
}

TEST_F(DigitalTask, LinesTheBoardDoesNotHaveAreRefused) {
  ASSERT_TRUE(module_->isLoaded());
  struct tCase {
    const char* task;
    std::vector<u32> channels;
  };
  for (const tCase& test : {tCase{"dio", {16}}, tCase{"dio", {}}, tCase{"change", {32}},
                            tCase{"freqout", {16}}, tCase{"freqout", {1, 2}}}) {
    tStatus2 status;
    nACQHOST::tVirtualBench bench(*nACQHOST::findBoardKind("pci"), status);
    tTaskRun run(*nACQHOST::findTask(test.task), {1, test.channels, nACQHOST::tTransfer::immediate}, bench,
                 status);
    EXPECT_EQ(status.getCode(), -50005) << test.task;
  }
}

// On the first generation each change event refreshes the input lines' latching twin by a firmware
// call from the poll thread, under the change detection's event lock and with the board's one
// transaction id. A reader of the same lines on another thread takes turns with it, and a stop while
// changes keep coming waits only for the event in hand.
TEST_F(DigitalTask, OnTheFirstGenerationAReaderOfTheLinesAndAStopTakeTurnsWithTheChangeEvents) {
  ASSERT_TRUE(module_->isLoaded());
  for (const char* board : {"usb-pyrrin", "usb-quenna"}) {
    SCOPED_TRACE(board);
    tStatus2 status;
    nACQHOST::tVirtualBench bench(*nACQHOST::findBoardKind(board), status);
    tTaskRun run(*nACQHOST::findTask("change"), {20, {1, 2, 4}, nACQHOST::tTransfer::immediate}, bench,
                 status);
    run.start(status);
    ASSERT_EQ(status.getCode(), 0);
    nRSLAY100::iPrimitiveSupervisor* lines = run.runner().getMap().find(0);
    ASSERT_NE(lines, nullptr);
    std::atomic<bool> stopping{false};
    std::atomic<u32> reads{0};
    std::atomic<i32> failure{0};
    std::thread reader([&] {
      while (!stopping) {
        tStatus2 read;
        nRSLAY100::tControlParameterBlock out(sizeof(u32));
        lines->control(nDIGRN110::kControlReadLines, nullptr, &out, read);
        if (read.isFatal() && !stopping) failure = read.getCode();
        ++reads;
      }
    });
    std::vector<u32> samples;
    const std::atomic<bool> never{false};
    run.readAll(
        [&](std::span<const u32> scans) { samples.insert(samples.end(), scans.begin(), scans.end()); }, never,
        status);
    EXPECT_EQ(status.getCode(), 0);
    ASSERT_EQ(samples.size(), 20u);
    EXPECT_EQ(samples[19], 0x10u) << "20 spread over lines 1, 2 and 4";
    EXPECT_GT(reads.load(), 0u);
    std::atomic<bool> driving{true};
    std::thread changes([&] {
      for (u32 i = 0; driving; ++i) {
        bench.usbChangeDetection()->drive((i & 1) != 0 ? 0x16 : 0);
        std::this_thread::yield();
      }
    });
    // Long enough for polls to bring changes in while the task stops.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    // The reader is done before the stop takes the lines' supervisor down under it.
    stopping = true;
    reader.join();
    const auto before = std::chrono::steady_clock::now();
    run.stop(status);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(4));
    driving = false;
    changes.join();
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(failure.load(), 0);
  }
}

}  // namespace
