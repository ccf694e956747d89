// Every firmware request of a USB board's device start and stop, and of each task the board has, fails
// in turn: the firmware answers it with an error status, or its endpoint stalls. The shared sweeps judge
// each run as they judge a failed allocation. A task runs over a few scans, so that a run's requests
// stay few while nearly every path they take is the full run's. On a board whose events are polled,
// each of the polls that a start or a task's run sees fails in turn the same two ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tests/faults/faultSweep.h"

namespace {

using nACQHOST::tBoardKind;
using nACQHOST::tTaskDescription;
using nACQHOST::tTransfer;
using tForm = nSim::tUsbRequestFault::tForm;
using tCounted = nSim::tUsbRequestFault::tCounted;

constexpr i32 kRefused = -50150;
constexpr tForm kForms[] = {tForm::errorReply, tForm::stall};
// Scans of a swept task: few enough that a run makes tens of requests rather than thousands. A long run
// by DMA makes two or three requests more than these (usb `ai` 36 against 34, `cdi` 27 against 24); a
// sweep of 2,000 scans failed each of them in turn and found nothing.
constexpr u32 kSweptScans = 8;

std::vector<const tBoardKind*> usbBoards() {
  std::vector<const tBoardKind*> boards;
  for (const tBoardKind* board : nACQHOST::distinctBoardKinds()) {
    if (board->usb != nullptr) boards.push_back(board);
  }
  return boards;
}

bool isPolled(const tBoardKind& board) {
  return board.usb != nullptr && board.usb->board == nSim::tVirtualUsbBoard::tKind::oneIdPolled;
}

std::vector<const tBoardKind*> polledBoards() {
  std::vector<const tBoardKind*> boards = usbBoards();
  std::erase_if(boards, [](const tBoardKind* board) { return !isPolled(*board); });
  return boards;
}

struct tTaskCase {
  const tBoardKind* board;
  const tTaskDescription* task;
  tTransfer transfer;
};

std::vector<tTaskCase> usbTasks() {
  std::vector<tTaskCase> cases;
  for (const tBoardKind* board : usbBoards()) {
    for (const tTaskDescription& task : nACQHOST::taskDescriptions()) {
      if (!nACQHOST::runsOn(task, *board)) continue;
      for (const tTransfer transfer : nACQHOST::transfersOn(task, *board))
        cases.push_back({board, &task, transfer});
    }
  }
  return cases;
}

std::string testName(const std::string& text) {
  std::string name;
  for (const char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// Sweeps the fault point of each form in turn, as `sweepIt` does, until one fails fatally.
template <class tSweepIt>
void sweepEachForm(const tSweepIt& sweepIt, tCounted counted = tCounted::requests) {
  for (const tForm form : kForms) {
    SCOPED_TRACE("form " + std::to_string(int(form)));
    nACQTEST::tUsbRequestFaultPoint requests(form, kRefused, counted);
    sweepIt(requests);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

nACQHOST::tTaskOptions sweptOptions(const tTaskCase& each) {
  nACQHOST::tTaskOptions options = each.task->checkOptions(each.transfer, *each.board);
  options.samples = std::min(options.samples, kSweptScans);
  return options;
}

class UsbRequestFaultStart : public ::testing::TestWithParam<const tBoardKind*> {};

TEST_P(UsbRequestFaultStart, EachRequestOfTheStartFailsInTurn) {
  ASSERT_TRUE(nACQTEST::moduleIsLoaded());
  sweepEachForm([&](nACQTEST::iFaultPoint& requests) { nACQTEST::sweepDeviceStart(requests, *GetParam()); });
}

INSTANTIATE_TEST_SUITE_P(Boards, UsbRequestFaultStart, ::testing::ValuesIn(usbBoards()),
                         [](const auto& param) { return testName(param.param->name); });

class UsbRequestFaultTask : public ::testing::TestWithParam<tTaskCase> {};

TEST_P(UsbRequestFaultTask, EachRequestOfTheTaskFailsInTurn) {
  ASSERT_TRUE(nACQTEST::moduleIsLoaded());
  const tTaskCase& each = GetParam();
  sweepEachForm([&](nACQTEST::iFaultPoint& requests) {
    nACQTEST::sweepTask(requests, *each.board, *each.task, sweptOptions(each));
  });
}

// A first run on a fresh device, which alone makes what the device keeps for its later runs.
TEST_P(UsbRequestFaultTask, EachRequestOfAFirstRunFailsInTurn) {
  ASSERT_TRUE(nACQTEST::moduleIsLoaded());
  const tTaskCase& each = GetParam();
  sweepEachForm([&](nACQTEST::iFaultPoint& requests) {
    nACQTEST::sweepFirstRun(requests, *each.board, *each.task, sweptOptions(each));
  });
}

std::string caseName(const ::testing::TestParamInfo<tTaskCase>& param) {
  return testName(std::string(param.param.board->name) + "_" + param.param.task->name + "_" +
                  std::string(nACQHOST::transferName(param.param.transfer)));
}

INSTANTIATE_TEST_SUITE_P(Tasks, UsbRequestFaultTask, ::testing::ValuesIn(usbTasks()), caseName);

class UsbPollFaultStart : public ::testing::TestWithParam<const tBoardKind*> {};

TEST_P(UsbPollFaultStart, EachPollOfTheStartFailsInTurn) {
  ASSERT_TRUE(nACQTEST::moduleIsLoaded());
  sweepEachForm([&](nACQTEST::iFaultPoint& polls) { nACQTEST::sweepDeviceStart(polls, *GetParam()); },
                tCounted::polls);
}

INSTANTIATE_TEST_SUITE_P(Boards, UsbPollFaultStart, ::testing::ValuesIn(polledBoards()),
                         [](const auto& param) { return testName(param.param->name); });

class UsbPollFaultTask : public ::testing::TestWithParam<tTaskCase> {};

TEST_P(UsbPollFaultTask, EachPollOfTheTaskFailsInTurn) {
  ASSERT_TRUE(nACQTEST::moduleIsLoaded());
  const tTaskCase& each = GetParam();
  sweepEachForm(
      [&](nACQTEST::iFaultPoint& polls) {
        nACQTEST::sweepTask(polls, *each.board, *each.task, sweptOptions(each));
      },
      tCounted::polls);
}

std::vector<tTaskCase> polledTasks() {
  std::vector<tTaskCase> cases = usbTasks();
  std::erase_if(cases, [](const tTaskCase& each) { return !isPolled(*each.board); });
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Tasks, UsbPollFaultTask, ::testing::ValuesIn(polledTasks()), caseName);

}  // namespace
