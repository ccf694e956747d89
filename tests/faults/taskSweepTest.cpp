// Every task of the table on each distinct kind of board that has it, in each of its transfers, with each
// allocation of its whole life failing in turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/faults/faultSweep.h"

namespace {

// The pointers are borrowed from the host's board and task tables. The cases are built before the
// first test body runs and read until the last one ends, so the entries they point to must stay in
// place that long.
struct tTaskOnBoard {
  const nACQHOST::tBoardKind* board;
  const nACQHOST::tTaskDescription* task;
  nACQHOST::tTransfer transfer;
};

class TaskSweep : public ::testing::TestWithParam<tTaskOnBoard> {};

// Both tests build the same options from the case, so a difference between them comes from the
// sweep alone.
TEST_P(TaskSweep, EachAllocationFailingEndsInAnErrorOrTheRightSamplesAndTheTaskThenRuns) {
  ASSERT_TRUE(nACQTEST::moduleIsLoaded());
  nACQTEST::tAllocationFault allocations;
  nACQTEST::sweepTask(allocations, *GetParam().board, *GetParam().task,
                      GetParam().task->checkOptions(GetParam().transfer, *GetParam().board));
}

TEST_P(TaskSweep, EachAllocationOfAFirstRunFailingEndsInAnErrorOrTheRightSamplesAndAFreshDeviceThenRuns) {
  ASSERT_TRUE(nACQTEST::moduleIsLoaded());
  nACQTEST::tAllocationFault allocations;
  nACQTEST::sweepFirstRun(allocations, *GetParam().board, *GetParam().task,
                          GetParam().task->checkOptions(GetParam().transfer, *GetParam().board));
}

// Yields one case per board, task and transfer. A task that does not run on a board adds none, and
// one with two transfers there adds two.
std::vector<tTaskOnBoard> everyTaskOnEveryBoard() {
  std::vector<tTaskOnBoard> runs;
  for (const nACQHOST::tBoardKind* board : nACQHOST::distinctBoardKinds()) {
    for (const nACQHOST::tTaskDescription& task : nACQHOST::taskDescriptions()) {
      if (!nACQHOST::runsOn(task, *board)) continue;
      for (const nACQHOST::tTransfer transfer : nACQHOST::transfersOn(task, *board))
        runs.push_back({board, &task, transfer});
    }
  }
  return runs;
}

INSTANTIATE_TEST_SUITE_P(Table, TaskSweep, ::testing::ValuesIn(everyTaskOnEveryBoard()),
                         [](const auto& param) {
                           // GoogleTest refuses duplicate parameter names. The same task can
                           // appear on several boards and in several transfers, so the name needs
                           // all three parts to stay unique.
                           return nACQTEST::parameterName(
                               std::string(param.param.board->name) + "_" + param.param.task->name + "_" +
                               std::string(nACQHOST::transferName(param.param.transfer)));
                         });

}  // namespace
