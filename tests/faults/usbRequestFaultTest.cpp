// Every firmware request of a USB board's device start, and of each task the board has, fails in turn:
// the firmware answers it with an error status, or its endpoint stalls. Each run ends in success or an
// error status, a task that succeeds read what the board produced, nothing is left allocated, and once
// the fault is lifted the device starts and the task succeeds. The count of a clean run gives the range
// of n; a task runs over a few scans, so that a run's requests stay few while every path they take is
// the full run's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "host/taskCheck.h"
#include "tests/faults/faultSweep.h"

namespace {

using nACQHOST::tBoardKind;
using nACQHOST::tTaskDescription;
using nACQHOST::tTransfer;
using nACQHOST::tVirtualBench;
using nERTRC100::tStatus2;
using tForm = nSim::tUsbRequestFault::tForm;

constexpr i32 kRefused = -50150;
constexpr tForm kForms[] = {tForm::errorReply, tForm::stall};
// Scans of a swept task: enough for each transfer to take every path of its run, few enough that a run
// makes tens of requests rather than thousands.
constexpr u32 kSweptScans = 8;

std::vector<const tBoardKind*> usbBoards() {
  std::vector<const tBoardKind*> boards;
  for (const tBoardKind& board : nACQHOST::boardKinds()) {
    if (board.usb != nullptr) boards.push_back(&board);
  }
  return boards;
}

struct tTaskCase {
  const tBoardKind* board;
  const tTaskDescription* task;
  tTransfer transfer;
};

// Runs that do not yet come through a refused request whole, by board, task and transfer: the
// correlated output, whose buffered run waits without end for the finish of a transfer a refused
// request cut short.
struct tNotYetSwept {
  const char* board;
  const char* task;
  bool bulkOnly = false;  // only the bulk transfer
};
constexpr tNotYetSwept kNotYetSwept[] = {
    {"usb", "cdo"},
    {"usb-quenna", "cdo"},
};

bool isSwept(const tBoardKind& board, const tTaskDescription& task, tTransfer transfer) {
  for (const tNotYetSwept& each : kNotYetSwept) {
    if (std::string_view(each.board) == board.name && std::string_view(each.task) == task.name &&
        (!each.bulkOnly || transfer == tTransfer::dma))
      return false;
  }
  return true;
}

std::vector<tTaskCase> usbTasks() {
  std::vector<tTaskCase> cases;
  for (const tBoardKind* board : usbBoards()) {
    for (const tTaskDescription& task : nACQHOST::taskDescriptions()) {
      if (!nACQHOST::runsOn(task, *board)) continue;
      for (const tTransfer transfer : nACQHOST::transfersOn(task, *board)) {
        if (isSwept(*board, task, transfer)) cases.push_back({board, &task, transfer});
      }
    }
  }
  return cases;
}

std::string testName(const std::string& text) {
  std::string name;
  for (const char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

nSim::tUsbRequestFault& faultOf(tVirtualBench& bench) { return bench.usbBoard()->board().requestFault(); }

class UsbRequestFaultStart : public ::testing::TestWithParam<const tBoardKind*> {};

TEST_P(UsbRequestFaultStart, EachRequestOfTheStartFailsInTurn) {
  ASSERT_TRUE(nACQTEST::moduleIsLoaded());
  const tBoardKind& board = *GetParam();
  u64 requests = 0;
  {
    tStatus2 status;
    tVirtualBench bench(board, status);
    ASSERT_EQ(status.getCode(), 0);
    requests = faultOf(bench).requests();
  }
  // Taken after a first start, which makes what the module keeps for its life.
  const u64 blocks = nACQTEST::restingLiveBlocks();
  ASSERT_GT(requests, 0u);
  for (const tForm form : kForms) {
    for (u64 n = 0; n < requests; ++n) {
      SCOPED_TRACE("form " + std::to_string(int(form)) + ", request " + std::to_string(n));
      {
        tStatus2 status;
        tVirtualBench bench(board, status, false, nullptr,
                            [&](tVirtualBench& up) { faultOf(up).failNth(n, form, kRefused); });
        EXPECT_TRUE(faultOf(bench).struck());
        // A device whose start failed holds no driver; one that started may serve from its failure pool.
        EXPECT_EQ(bench.isStarted(), status.isNotFatal()) << status.getCode();
      }
      EXPECT_EQ(nACQTEST::settledLiveBlocks(blocks), blocks);
      tStatus2 status;
      tVirtualBench bench(board, status);
      EXPECT_EQ(status.getCode(), 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, UsbRequestFaultStart, ::testing::ValuesIn(usbBoards()),
                         [](const auto& param) { return testName(param.param->name); });

class UsbRequestFaultTask : public ::testing::TestWithParam<tTaskCase> {};

TEST_P(UsbRequestFaultTask, EachRequestOfTheTaskFailsInTurn) {
  ASSERT_TRUE(nACQTEST::moduleIsLoaded());
  const tTaskCase& each = GetParam();
  nACQHOST::tTaskOptions options = each.task->checkOptions(each.transfer, *each.board);
  options.samples = std::min(options.samples, kSweptScans);
  const std::atomic<bool> never{false};
  tStatus2 status;
  tVirtualBench bench(*each.board, status);
  ASSERT_EQ(status.getCode(), 0);
  nSim::tUsbRequestFault& fault = faultOf(bench);
  const u64 before = fault.requests();
  {
    const nACQHOST::tTaskOutcome clean = nACQHOST::checkTask(*each.task, options, bench, never);
    ASSERT_TRUE(clean.isRight()) << clean.status.getCode() << " " << clean.firstDifference;
  }
  const u64 requests = fault.requests() - before;
  const u64 blocks = nACQTEST::restingLiveBlocks();
  for (const tForm form : kForms) {
    for (u64 n = 0; n < requests; ++n) {
      SCOPED_TRACE("form " + std::to_string(int(form)) + ", request " + std::to_string(n));
      fault.failNth(n, form, kRefused);
      const nACQHOST::tTaskOutcome faulty = nACQHOST::checkTask(*each.task, options, bench, never);
      fault.lift();
      if (faulty.status.isNotFatal()) {
        EXPECT_TRUE(faulty.isRight())
            << faulty.scans << " of " << faulty.planned << " scans; " << faulty.firstDifference;
      }
      const nACQHOST::tTaskOutcome after = nACQHOST::checkTask(*each.task, options, bench, never);
      EXPECT_TRUE(after.isRight()) << after.status.getCode() << ", " << after.scans << " of " << after.planned
                                   << " scans; " << after.firstDifference;
      EXPECT_EQ(nACQTEST::settledLiveBlocks(blocks), blocks);
    }
  }
}

// A first run on a fresh device, which alone makes what the device keeps for its later runs.
TEST_P(UsbRequestFaultTask, EachRequestOfAFirstRunFailsInTurn) {
  const tTaskCase& each = GetParam();
  nACQHOST::tTaskOptions options = each.task->checkOptions(each.transfer, *each.board);
  options.samples = std::min(options.samples, kSweptScans);
  for (const tForm form : kForms) {
    SCOPED_TRACE("form " + std::to_string(int(form)));
    nACQTEST::tUsbRequestFaultPoint requests(form, kRefused);
    nACQTEST::sweepFirstRun(requests, *each.board, *each.task, options);
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Tasks, UsbRequestFaultTask, ::testing::ValuesIn(usbTasks()), [](const auto& param) {
  return testName(std::string(param.param.board->name) + "_" + param.param.task->name + "_" +
                  std::string(nACQHOST::transferName(param.param.transfer)));
});

}  // namespace
