#pragma once
// What the task fuzz targets stand on: the module, loaded once per process as the platform's loader
// loads it, and every task of the task table on each board kind that has it, with each of its
// transfers there, as `acqhost check` runs them. An input picks its case by name, so that a corpus
// input keeps its case however the table grows, and an input whose name no case has means nothing.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/tTaskTable.h"
#include "host/tVirtualBench.h"

namespace nFuzz {

struct tTaskCase {
  const nACQHOST::tTaskDescription* task;
  const nACQHOST::tBoardKind* board;
  nACQHOST::tTransfer transfer;

  // The task, the board and the transfer as the command line names them, a space between each:
  // "ai usb-pyrrin dma".
  std::string name() const {
    return std::string(task->name) + " " + board->name + " " + std::string(nACQHOST::transferName(transfer));
  }
  bool isUsb() const { return board->usb != nullptr; }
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

// The case of that name, or null.
inline const tTaskCase* findCase(std::string_view name) {
  for (const tTaskCase& each : taskCases()) {
    if (each.name() == name) return &each;
  }
  return nullptr;
}

// What a target answers for an input whose name picks nothing it runs: libFuzzer keeps no such input,
// and the corpus replay fails on one, since its case is gone or was renamed.
inline constexpr int kNoCase = -1;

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
