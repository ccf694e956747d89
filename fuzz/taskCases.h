#pragma once
// What the task fuzz targets stand on: the module, loaded once per process as the platform's loader
// loads it, and every task of the task table on each board kind that has it, with each of its
// transfers there, as `acqhost check` runs them. An input picks its case by a byte.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/tTaskTable.h"
#include "host/tVirtualBench.h"

namespace nFuzz {

struct tTaskCase {
  const nACQHOST::tTaskDescription* task;
  const nACQHOST::tBoardKind* board;
  nACQHOST::tTransfer transfer;
};

inline const std::vector<tTaskCase>& taskCases() {
  static const std::vector<tTaskCase> cases = [] {
    std::vector<tTaskCase> all;
    for (const nACQHOST::tTaskDescription& task : nACQHOST::taskDescriptions()) {
      for (const nACQHOST::tBoardKind& board : nACQHOST::boardKinds()) {
        if (!nACQHOST::runsOn(task, board)) continue;
        for (const nACQHOST::tTransfer transfer : nACQHOST::transfersOn(task, board))
          all.push_back({&task, &board, transfer});
      }
    }
    return all;
  }();
  return cases;
}

inline const tTaskCase& pickCase(u8 pick) { return taskCases()[pick % taskCases().size()]; }

inline void loadModule() {
  static const nACQHOST::tLoadedModule module;
  if (!module.isLoaded()) {
    std::fprintf(stderr, "the module did not load\n");
    std::abort();
  }
}

// What must hold whatever the input: a bench that came up, a plan from the task table. A failure here
// is no finding of the input but a broken frame, and stops the run.
inline void require(bool holds, const char* what, const nERTRC100::tStatus2& status) {
  if (holds) return;
  std::fprintf(stderr, "%s: %d\n", what, status.getCode());
  std::abort();
}

// The case's plan on the bench, with the options `acqhost check` runs the task with.
inline nACQHOST::tTaskPlan planOn(const tTaskCase& taskCase, nACQHOST::tVirtualBench& bench) {
  nERTRC100::tStatus2 status;
  nACQHOST::tTaskPlan plan;
  taskCase.task->plan(taskCase.task->checkOptions(taskCase.transfer, *taskCase.board), *taskCase.board,
                      bench.deviceGUID(), plan, status);
  require(status.isNotFatal() && !plan.supervisors.empty(), "the task table gave no plan", status);
  return plan;
}

}  // namespace nFuzz
