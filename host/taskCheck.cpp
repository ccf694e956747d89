#include "host/taskCheck.h"

#include <algorithm>

#include "host/statusReport.h"
#include "host/tTaskRun.h"

namespace nACQHOST {

tTaskOutcome checkTask(const tTaskDescription& task, const tTaskOptions& options, tVirtualBench& bench,
                       const std::atomic<bool>& cancel) {
  tTaskOutcome made;
  tTaskRun run(task, options, bench, made.status);
  if (made.status.isNotFatal()) return checkRun(task, options, bench, run, cancel);
  made.planned = run.plan().scans;
  made.samplesPerScan = run.plan().samplesPerScan;
  return made;
}

tTaskOutcome checkRun(const tTaskDescription& task, const tTaskOptions& options, tVirtualBench& bench,
                      tTaskRun& run, const std::atomic<bool>& cancel, std::atomic<bool>* started,
                      const std::function<void()>& beforeStop) {
  tTaskOutcome outcome;
  outcome.planned = run.plan().scans;
  outcome.samplesPerScan = run.plan().samplesPerScan;
  run.start(outcome.status);
  if (started != nullptr) *started = true;
  const u32 width = std::max<u32>(run.plan().samplesPerScan, 1);
  run.readAll(
      [&](std::span<const u32> samples) {
        for (std::size_t i = 0; i < samples.size(); ++i) {
          const u64 at = outcome.scans + i / width;
          const u32 expected = task.expected(options, bench.kind(), at, u32(i % width));
          if (samples[i] == expected) continue;
          if (outcome.wrong++ == 0)
            outcome.firstDifference = "scan " + std::to_string(at) + " sample " + std::to_string(i % width) +
                                      " is " + std::to_string(samples[i]) + ", the board produced " +
                                      std::to_string(expected);
        }
        outcome.scans += samples.size() / width;
        // Nobody reads the board's access log here; it would only grow.
        bench.takeAccesses();
      },
      cancel, outcome.status);
  outcome.shortOutputs = run.shortOutputs();
  if (beforeStop) beforeStop();
  tStatus2 stopped;
  run.stop(stopped);
  outcome.status.merge(stopped);
  return outcome;
}

std::string difference(const tTaskOutcome& outcome) {
  if (outcome.isRight()) return {};
  return std::to_string(outcome.scans) + " of " + counted(outcome.planned, "scan") + ", " +
         counted(outcome.wrong, "sample") + (outcome.wrong == 1 ? " differs" : " differ") +
         (outcome.wrong != 0 ? "; first: " : "") + outcome.firstDifference +
         (outcome.shortOutputs.empty() ? "" : "; " + outcome.shortOutputs);
}

}  // namespace nACQHOST
