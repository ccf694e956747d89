#pragma once
// Sweeps that make one occasion of a kind fail at a time: the first, then the second, and so on over
// every occasion that a clean run of the same work has, as the platform allocator's fault injection
// allows for allocations. Each faulted run must end by itself in success or an error status; after it,
// with the fault lifted, the caller checks what the run left behind.
//
// A fault kind plugs in as an iFaultPoint: it is armed at the n-th occasion from now and counts the
// occasions it has seen. A kind whose occasions come from a board (a request the firmware is asked,
// say) keeps its count and its armed occasion itself, and each bench a sweep makes counts in it from
// before its device starts (tUsbRequestFaultPoint): a device-start sweep arms the fault and then brings
// the bench up. The sweeps (sweepDeviceStart, sweepTask, sweepFirstRun) take the fault point as a
// parameter, so each kind is swept by the same checks.
#include <chrono>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "host/tTaskTable.h"
#include "host/tVirtualBench.h"
#include "host/taskCheck.h"
#include "simulator/usb/tUsbRequestFault.h"
#include "tests/support/liveCounts.h"

namespace nACQTEST {

using nACQHOST::tStatus2;

class iFaultPoint {
 public:
  virtual ~iFaultPoint() = default;
  // Names the kind in a failure's trace: "allocation", say.
  virtual std::string_view name() const = 0;
  // The n-th occasion from now (1: the next) fails; the others go through.
  virtual void arm(u64 n) = 0;
  // No occasion fails any more.
  virtual void disarm() = 0;
  // Occasions seen since the sweep began; a sweep takes the difference over a run.
  virtual u64 occasions() const = 0;
  // A bench the sweep makes, before its device starts. A kind whose occasions a board counts counts
  // that board's from then on, for the bench's life; the others ignore it.
  virtual void follow(nACQHOST::tVirtualBench& bench) { (void)bench; }
  // Whether the occasions come on a clock of their own rather than from the work, so that their count
  // varies from one run to the next and a short run may have none.
  virtual bool keepsItsOwnTime() const { return false; }
};

// The platform allocator's blocks: the n-th allocation of the module, on any thread, fails.
class tAllocationFault final : public iFaultPoint {
 public:
  std::string_view name() const override { return "allocation"; }
  void arm(u64 n) override;
  void disarm() override;
  u64 occasions() const override;
};

// The firmware requests of the benches the sweep follows: the n-th control request or message packet
// from now, or with `polls` the n-th of the event source's polls alone, fails in `form`, an error
// reply carrying `code`. A polled board's dispatcher polls on its own clock. It must outlive the
// benches it follows.
class tUsbRequestFaultPoint final : public iFaultPoint {
 public:
  using tForm = nSim::tUsbRequestFault::tForm;
  using tCounted = nSim::tUsbRequestFault::tCounted;
  tUsbRequestFaultPoint(tForm form, i32 code, tCounted counted = tCounted::requests)
      : form_(form), code_(code), requests_(counted) {}
  std::string_view name() const override;
  void arm(u64 n) override;
  void disarm() override;
  u64 occasions() const override;
  void follow(nACQHOST::tVirtualBench& bench) override;
  bool keepsItsOwnTime() const override;

 private:
  tForm form_;
  i32 code_;
  nSim::tUsbRequestFault requests_;  // counts again from 0 at each arm
  u64 counted_ = 0;                  // before the last arm
};

// What a sweep did: the occasions of the clean run, the runs made with a fault armed, and how many of
// those reached the armed occasion and ended in an error or in success.
struct tSweepCount {
  u64 clean = 0;
  u64 swept = 0;
  u64 errors = 0;
  u64 successes = 0;
};

// The fault as one run of a sweep has it armed.
class tArmedFault {
 public:
  tArmedFault(const iFaultPoint& fault, u64 strikesAt) : fault_(fault), strikesAt_(strikesAt) {}
  // Whether the armed occasion has come; never in the clean run.
  bool hasStruck() const { return fault_.occasions() >= strikesAt_; }

 private:
  const iFaultPoint& fault_;
  u64 strikesAt_;
};

// Runs `attempt` clean to count its occasions, then again with occasion n armed for each n from 1 to
// that count, or for those of affordableStride's spread. A kind that keeps its own time is armed up to
// kBeyondTheCleanRun occasions past the clean run's count, since a faulted run may take longer and
// have more of them. The fault is lifted when `attempt` returns, and `afterwards(n)` then checks what
// the run left (n is 0 after the clean run). `attempt` answers the run's status; an error is a fine
// outcome of a faulted run, except a time-out, which says the run stalled instead of ending. The clean
// run must succeed, and so must a run the armed occasion never came to.
inline constexpr u64 kBeyondTheCleanRun = 2;
using tAttempt = std::function<tStatus2(const tArmedFault& fault)>;
tSweepCount sweep(iFaultPoint& fault, const tAttempt& attempt, const std::function<void(u64 n)>& afterwards);

// The step between the occasions a sweep of `occasions` arms, within what the build can afford: 1
// (every occasion) in release and under the address sanitizer; under the thread sanitizer, which runs
// the module many times slower, an even spread of at most kThreadCheckedPoints occasions, the last
// always among them.
inline constexpr u64 kThreadCheckedPoints = 40;
u64 affordableStride(u64 occasions);

// A count that each run of a sweep must leave as it found it, such as the live blocks or threads. A
// count that does not come back becomes the baseline, so that a fault that keeps something fails the
// run that kept it and not every run after it as well.
class tBaseline {
 public:
  using tReading = std::function<u64()>;
  // `left` names what a count above the baseline leaves behind, for a failure's message.
  tBaseline(std::string_view left, tReading reading, u64 baseline,
            std::chrono::milliseconds patience = kSettlingPatience)
      : left_(left), reading_(std::move(reading)), baseline_(baseline), patience_(patience) {}
  // Expects the reading to settle at the baseline within the patience: a worker of the module may hold
  // a block or a thread for a moment beside the test. What it last read is the baseline from then on.
  void expectBack();
  u64 value() const { return baseline_; }

 private:
  std::string left_;
  tReading reading_;
  u64 baseline_;
  std::chrono::milliseconds patience_;
};

// Whether the module is loaded: it is, as the kernel's loader would, for the whole test program.
bool moduleIsLoaded();

// A test parameter's name as GoogleTest takes it: the board's, task's and transfer's names joined.
std::string parameterName(std::string_view text);

// Device start on `board`: the bench brought up and taken down again with occasion n failing. Each
// run ends in an error and no driver or in success and a started device, leaves no block or thread
// behind, and with the fault lifted the device starts again and the first of its tasks in the table
// gives the right samples.
void sweepDeviceStart(iFaultPoint& fault, const nACQHOST::tBoardKind& board);

// A task's whole life on a bench started clean, run with `options`: its supervisors created, started,
// read, stopped and destroyed with occasion n failing. Each run ends in an error or in success with the
// right samples, leaves no block, thread or interrupt handler behind, and the same task on the same
// bench then gives the right samples.
void sweepTask(iFaultPoint& fault, const nACQHOST::tBoardKind& board, const nACQHOST::tTaskDescription& task,
               const nACQHOST::tTaskOptions& options);

// A task's first run on a device, which alone grows the device's tables, writes what the board is
// configured with once and makes the primitives made on first use: for each n a fresh bench started
// clean, then the task run with occasion n failing. Each run ends in an error or in success with the
// right samples and leaves no interrupt handler beyond a clean first run's; the bench taken down
// leaves no block or thread; a fresh bench then gives the right samples.
void sweepFirstRun(iFaultPoint& fault, const nACQHOST::tBoardKind& board,
                   const nACQHOST::tTaskDescription& task, const nACQHOST::tTaskOptions& options);

}  // namespace nACQTEST
