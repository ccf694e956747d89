#pragma once
// One task on a bench, driven as the framework drives it: the supervisors created by name from their
// settings, brought up by the task runner, the data read as the user-mode side reads them, and the
// task brought down again. A run can be started again after it stopped.
#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "host/tMappedRingReader.h"
#include "host/tTaskTable.h"
#include "platform/rslay/tTaskRunner.h"
#include "platform/strma/iStreamPrimitiveSupervisor.h"
#include "platform/strma/tStreamBuffer.h"

namespace nACQHOST {

// The items of a status that names a control block that read other than the run expects ("code 261
// of supervisor 0 read 00 00, not 90 01") and what a task left on the board when it stopped ("the
// function generator still runs after its task ended"), and that a finite run's board delivered
// scans beyond those the run asked for.
inline constexpr u32 kControlReadItem = 3;
inline constexpr u32 kLeftOnBoardItem = 4;
inline constexpr u32 kBeyondPlanItem = 5;
// The item of a run that timed out that says what the board showed then (tVirtualBench::stalledView).
inline constexpr u32 kStalledViewItem = 6;
// The item of a run whose analog input converted scans before the bench drove its start trigger.
inline constexpr u32 kEarlyStartItem = 8;

class tTaskRun {
 public:
  // Plans the task for `options` and creates its supervisors; the first error stays in `status`.
  tTaskRun(const tTaskDescription& task, const tTaskOptions& options, tVirtualBench& bench, tStatus2& status);
  ~tTaskRun();
  tTaskRun(const tTaskRun&) = delete;
  tTaskRun& operator=(const tTaskRun&) = delete;

  // Brings the supervisors up to running; everything is undone when a step fails.
  void start(tStatus2& status);
  // Takes a running task back to committed and arms and starts it again, as a framework repeats a
  // finite task: stop and disarm in reverse order, then arm and start. A buffered output is
  // uncommitted and committed again between, as its buffer gives its data again only from a commit;
  // the lines of a change task go through the pass's changes again between, and come to rest.
  void rearm(tStatus2& status);
  // Reads at most `samples.size()` samples, waiting at most `timeoutMs` for some. Answers 0 once the
  // run has ended and everything was read, with the run's outcome in `status`; 0 and -50400 when the
  // wait ran out.
  u32 read(std::span<u32> samples, u32 timeoutMs, tStatus2& status);
  // Reads until the run ends, handing `sink` the samples as they come, in whole scans; an immediate
  // run also waits for its end report. A set `cancel` ends the reading early with -50405, ten
  // seconds without data or end with -50400, and a scan beyond the plan's with -50401, handing `sink`
  // none of it. A run that requestCancel cut short ends with -50405 when
  // no part of the task reported an error of its own. Answers the scans read; the run's outcome is in
  // `status`.
  u64 readAll(const std::function<void(std::span<const u32> scans)>& sink, const std::atomic<bool>& cancel,
              tStatus2& status);
  // Asks every supervisor to cancel what it is doing; any thread.
  void requestCancel();
  // Brings the supervisors down to initialized. An access that the board refused since the
  // last check fails the run (tVirtualBench::checkStrayAccesses), as does a request the USB board's
  // firmware refused (tVirtualBench::checkRefusedRequests), and then what the task left on the board
  // (tTaskPlan::leftOnBoard).
  void stop(tStatus2& status);

  // The outputs of an output plan that saw fewer than its scans since the run started or was armed,
  // each by its column's name with what it saw ("ao2 saw 0 scans"), joined by commas; empty when none
  // fell short.
  std::string shortOutputs();

  const tTaskPlan& plan() const { return plan_; }
  // The class of the supervisor that could not be created, empty when all were.
  const std::string& failedClass() const { return failedClass_; }
  nRSLAY100::tTaskRunner& runner() { return *runner_; }
  // The ends the task reported since it was started or armed: the end of its stream, and the done and
  // status events of its event stream.
  std::size_t endReports();

 private:
  u32 widened(const u8* sample) const;
  u64 transferAll(const std::function<void(std::span<const u32> scans)>& sink,
                  const std::atomic<bool>& cancel, tStatus2& status);
  nSTRMA100::tStreamBuffer* streamBuffer();
  nSTRMA100::iInputStream* inputStream(tStatus2& status);
  // Static lines and board state: writes and reads back a scan at a time.
  u64 runLines(const std::function<void(std::span<const u32> scans)>& sink, const std::atomic<bool>& cancel,
               tStatus2& status);
  // The ring's reader: reads in whole scans, and lets the board convert a ring ahead of it.
  u32 readRing(std::span<u32> samples, u32 timeoutMs, tStatus2& status);
  void holdScansForRing();
  // Once a finite change task's scans are in: drives the changes the plan has beyond them and reads
  // once more, which must find the task ended; answers the samples read all the same.
  u32 readBeyondCount(nSTRMA100::iInputStream& stream, std::span<u32> samples, u32 timeoutMs,
                      tStatus2& status);
  void raiseBeyondPlan(tStatus2& status) const;
  // Adds to a time-out in `status` what the board showed as it ran out.
  void nameStalledView(tStatus2& status);
  // Puts `levels` on the lines whose changes the task detects.
  void driveChangeLines(u32 levels);
  // The start trigger's PFI line at `level`, beside the inputs the bench drives anyway.
  void driveStartTrigger(bool level);
  // Routes the plan's PFI line to the analog input's start trigger and holds it before its edge.
  void routeStartTrigger(tStatus2& status);
  // Once the task has started: fails the run whose analog input did not wait for its start trigger, and
  // drives the edge.
  void fireStartTrigger(tStatus2& status);
  // Before a pass's first change: waits (a second at most) until the PCI board's interrupt is served,
  // so that a change the board held from before the start has reached the task, as it would have by
  // the time a user's lines first change.
  void awaitServedInterrupt();
  // The oscilloscope: reserved, committed and started; then its record, fetched when it has ended.
  void startRecord(tStatus2& status);
  u64 fetchRecord(const std::function<void(std::span<const u32> scans)>& sink, tStatus2& status);
  // What output `output` of the plan saw so far: a board's output, or a supply channel.
  std::vector<i32> seenBy(u32 output);
  // Marks what the outputs and the port saw so far, which this run's delivery leaves out.
  void markOutputsBefore();
  // A board-state plan's scan, read against `atStart`; empty for any other plan.
  std::vector<u32> stateNow(std::span<const u32> atStart);
  // Sends the plan's control steps of before or after the data to their supervisors and judges what
  // their blocks read.
  void runControls(bool afterData, tStatus2& status, u64 atUpdate = 0);
  // The first update after `after` at which a step is sent while the board holds the generation;
  // tVirtualBench::kNoHold when none.
  u64 nextHold(u64 after) const;
  // Sends the steps of each hold in turn as the board holds the source's generation there, then lets
  // it run on; false when a step failed or the generation neither reached a hold nor ended.
  bool runHeldControls(nRSLAY100::iPrimitiveSupervisor* source, const std::atomic<bool>& cancel,
                       tStatus2& status);
  // Output tasks: puts the waveform out, waits for the end, and hands `sink` what the outputs saw.
  u64 runOutput(const std::function<void(std::span<const u32> scans)>& sink, const std::atomic<bool>& cancel,
                tStatus2& status);
  // The host's scans, through the source's output stream; false where there is no stream.
  bool writeScans(nRSLAY100::iPrimitiveSupervisor* source, const std::atomic<bool>& cancel, tStatus2& status);
  // Waits until the source's output buffer has been generated; false where it is missing, the run was
  // cancelled or the generation stalled.
  bool awaitGeneration(nRSLAY100::iPrimitiveSupervisor* source, const std::atomic<bool>& cancel,
                       tStatus2& status);
  // Hands `sink` what the port drove or the outputs saw in this run; the scans handed.
  u64 deliverOutputs(const std::function<void(std::span<const u32> scans)>& sink);

  tTaskPlan plan_;
  tVirtualBench& bench_;
  // What each output of the plan had seen when the run started.
  std::vector<std::size_t> outputsBefore_;
  std::size_t wordsBefore_ = 0;
  // The board's state as the run began, for a board-state plan.
  std::vector<u32> stateBefore_;
  std::unique_ptr<nRSLAY100::tTaskRunner> runner_;
  std::unique_ptr<tMappedRingReader> ring_;
  std::string failedClass_;
  u64 samplesRead_ = 0;
  u64 readingsSupplied_ = 0;  // scans whose reading the multimeter was given
  bool changesBeyondDriven_ = false;
  bool startTriggerRouted_ = false;
  // Narrow samples as the input stream gives them, before they are widened.
  std::vector<u8> narrow_;
  std::size_t eventsBefore_ = 0;  // events of earlier runs
  std::size_t lostBefore_ = 0;    // and those the event stream could not keep
  // Set by requestCancel from any thread; cleared when the run starts or is armed again.
  std::atomic<bool> cancelRequested_{false};
};

}  // namespace nACQHOST
