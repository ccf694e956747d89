#pragma once
// One task's whole life on a bench, checked: its supervisors created, started, read to the end,
// stopped and destroyed, and each sample compared with what the virtual board produced for it.
// acqhost's check and the fault sweeps judge a run by the same outcome.
#include <atomic>
#include <functional>
#include <string>

#include "host/tTaskRun.h"
#include "host/tTaskTable.h"
#include "host/tVirtualBench.h"

namespace nACQHOST {

struct tTaskOutcome {
  tStatus2 status;  // the first error of creating, starting, reading or stopping the task
  u64 scans = 0;    // scans read
  u64 planned = 0;  // scans the task's plan asked for
  u32 samplesPerScan = 0;
  u64 wrong = 0;  // samples that differ from what the board produced
  // Where the first wrong sample stands, what it was and what the board produced; empty when none.
  std::string firstDifference;
  // The outputs of an output run that fell short of its scans, each with what it saw
  // (tTaskRun::shortOutputs).
  std::string shortOutputs;

  // The run succeeded and read every scan, each sample as the board produced it.
  bool isRight() const { return status.isNotFatal() && scans == planned && wrong == 0; }
};

// Runs `task` with `options` on the started bench and compares what it read, in `passes` passes: each
// after the first arms the run again once the pass before has read its scans, and is compared as a
// whole run. A set `cancel` ends the reading early with -50405. The task's supervisors are gone when
// this returns.
tTaskOutcome checkTask(const tTaskDescription& task, const tTaskOptions& options, tVirtualBench& bench,
                       const std::atomic<bool>& cancel, u32 passes = 1);

// The same for a run the caller made for `task` and `options`, so that another thread can cancel it:
// starts it, sets `started` (when given) once the start has returned, reads it to the end (armed again
// and read again for each further pass), calls `beforeStop` (when given) and stops it.
tTaskOutcome checkRun(const tTaskDescription& task, const tTaskOptions& options, tVirtualBench& bench,
                      tTaskRun& run, const std::atomic<bool>& cancel, std::atomic<bool>* started = nullptr,
                      const std::function<void()>& beforeStop = {}, u32 passes = 1);

// A run's samples against what the board produced, as check says it: empty when every scan came as it
// should; otherwise "0 of 500 scans, 0 samples differ", with the first difference and the outputs that
// fell short after it.
std::string difference(const tTaskOutcome& outcome);

}  // namespace nACQHOST
