/*
 * Runs a task on the bench and compares each sample it reads with the value the task's row expects
 * from the board. checkTask makes the run and hands it to checkRun, which starts it, reads it pass
 * by pass and stops it. Both fill a tTaskOutcome, which difference turns into text.
 */
#include "host/taskCheck.h"

#include <algorithm>

#include "host/statusReport.h"
#include "host/tTaskRun.h"

namespace nACQHOST {

tTaskOutcome checkTask(const tTaskDescription& task, const tTaskOptions& options, tVirtualBench& bench,
                       const std::atomic<bool>& cancel, u32 passes) {
  tTaskOutcome made;
  tTaskRun run(task, options, bench, made.status);
  if (made.status.isNotFatal()) return checkRun(task, options, bench, run, cancel, nullptr, {}, passes);
  // The run could not be made: the plan's numbers still go out, so that the report reads as 0
  // scans of those planned.
  made.planned = run.plan().scans * passes;
  made.samplesPerScan = run.plan().samplesPerScan;
  return made;
}

tTaskOutcome checkRun(const tTaskDescription& task, const tTaskOptions& options, tVirtualBench& bench,
                      tTaskRun& run, const std::atomic<bool>& cancel, std::atomic<bool>* started,
                      const std::function<void()>& beforeStop, u32 passes) {
  tTaskOutcome outcome;
  outcome.planned = run.plan().scans * passes;
  outcome.samplesPerScan = run.plan().samplesPerScan;
  // At least 1, since it divides below and a plan may have no samples per scan.
  const u32 width = std::max<u32>(run.plan().samplesPerScan, 1);
  for (u32 pass = 0; pass < passes && (pass == 0 || outcome.status.isNotFatal()); ++pass) {
    if (pass == 0) {
      run.start(outcome.status);
      // Set even when the start failed, so a thread that waits for it does not hang.
      if (started != nullptr) *started = true;
    } else {
      run.rearm(outcome.status);
    }
    // Restarts at 0 because each pass is compared as a whole run.
    u64 scans = 0;  // of this pass
    run.readAll(
        [&](std::span<const u32> samples) {
          for (std::size_t i = 0; i < samples.size(); ++i) {
            // With 4 samples per scan and 100 scans read, i = 9 is scan 102, sample 1. This holds
            // only while each block begins on a scan boundary.
            const u64 at = scans + i / width;
            const u32 expected = task.expected(options, bench.kind(), at, u32(i % width));
            if (samples[i] == expected) continue;
            if (outcome.wrong++ == 0)
              outcome.firstDifference = std::string(pass == 0 ? "" : "armed again, ") + "scan " +
                                        std::to_string(at) + " sample " + std::to_string(i % width) + " is " +
                                        std::to_string(samples[i]) + ", the board produced " +
                                        std::to_string(expected);
          }
          scans += samples.size() / width;
          // Nobody reads the board's access log here; it would only grow.
          bench.takeAccesses();
        },
        cancel, outcome.status);
    outcome.scans += scans;
    outcome.shortOutputs = run.shortOutputs();
  }
  if (beforeStop) beforeStop();
  // A status of its own keeps an earlier error out of the stop; the merge then brings both
  // together.
  tStatus2 stopped;
  run.stop(stopped);
  outcome.status.merge(stopped);
  return outcome;
}

std::string difference(const tTaskOutcome& outcome) {
  // A run that failed only by its status still gives a text, such as "500 of 500 scans, 0 samples
  // differ".
  if (outcome.isRight()) return {};
  return std::to_string(outcome.scans) + " of " + counted(outcome.planned, "scan") + ", " +
         counted(outcome.wrong, "sample") + (outcome.wrong == 1 ? " differs" : " differ") +
         (outcome.wrong != 0 ? "; first: " : "") + outcome.firstDifference +
         (outcome.shortOutputs.empty() ? "" : "; " + outcome.shortOutputs);
}

}  // namespace nACQHOST
