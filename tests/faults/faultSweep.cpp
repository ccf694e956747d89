#include "tests/faults/faultSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

#include "host/statusReport.h"
#include "platform/ertrc/statusCodes.h"

namespace nACQTEST {

void tAllocationFault::arm(u64 n) { nKOSVA::tAllocationControl::failNth(n); }
void tAllocationFault::disarm() { nKOSVA::tAllocationControl::failNth(0); }
u64 tAllocationFault::occasions() const { return nKOSVA::tAllocationControl::attempts(); }

std::string_view tUsbRequestFaultPoint::name() const {
  return keepsItsOwnTime() ? "event poll" : "firmware request";
}

bool tUsbRequestFaultPoint::keepsItsOwnTime() const { return requests_.counted() == tCounted::polls; }

void tUsbRequestFaultPoint::arm(u64 n) {
  counted_ += requests_.requests();
  requests_.failNth(n - 1, form_, code_);
}

void tUsbRequestFaultPoint::disarm() { requests_.lift(); }

u64 tUsbRequestFaultPoint::occasions() const { return counted_ + requests_.requests(); }

void tUsbRequestFaultPoint::follow(nACQHOST::tVirtualBench& bench) {
  if (bench.usbBoard() != nullptr) bench.usbBoard()->board().countRequestsIn(requests_);
}

namespace {

// What a wait that ran out of time ends with, on the host's side or the module's: a faulted run that
// ends so waited for what its fault took away instead of reporting the fault.
constexpr i32 kTimeOutCodes[] = {nERTRC100::kStatusTimeout, nERTRC100::kStatusSyncTimeout,
                                 nERTRC100::kStatusNoSampleClock, nERTRC100::kStatusFirmwareReadTimedOut,
                                 nERTRC100::kStatusFetchTimeout};

bool isTimeOut(i32 code) {
  return std::find(std::begin(kTimeOutCodes), std::end(kTimeOutCodes), code) != std::end(kTimeOutCodes);
}

}  // namespace

tSweepCount sweep(iFaultPoint& fault, const tAttempt& attempt, const std::function<void(u64 n)>& afterwards) {
  tSweepCount count;
  fault.disarm();
  const u64 before = fault.occasions();
  // Only codes are kept: a status's report items are blocks that `afterwards` must not count.
  const i32 clean = attempt(tArmedFault(fault, std::numeric_limits<u64>::max())).getCode();
  count.clean = fault.occasions() - before;
  EXPECT_EQ(clean, 0) << "the " << fault.name() << " sweep's clean run";
  if (!fault.keepsItsOwnTime()) {
    EXPECT_NE(count.clean, 0u) << "a clean run without any " << fault.name();
  }
  afterwards(0);
  if (nERTRC100::isFatal(clean) || ::testing::Test::HasFatalFailure()) return count;
  const u64 last = count.clean + (fault.keepsItsOwnTime() ? kBeyondTheCleanRun : 0);
  const u64 stride = affordableStride(last);
  const auto next = [&](u64 n) { return n == last ? n + 1 : std::min(n + stride, last); };
  for (u64 n = 1; n <= last; n = next(n)) {
    SCOPED_TRACE(std::string(fault.name()) + " " + std::to_string(n) + " of " + std::to_string(last));
    const u64 start = fault.occasions();
    fault.arm(n);
    const i32 outcome = attempt(tArmedFault(fault, start + n)).getCode();
    fault.disarm();
    ++count.swept;
    if (fault.occasions() - start >= n)
      ++(nERTRC100::isFatal(outcome) ? count.errors : count.successes);
    else
      EXPECT_EQ(outcome, 0) << "the run failed, yet the fault never came";
    EXPECT_FALSE(isTimeOut(outcome)) << outcome << ": the run stalled instead of ending";
    afterwards(n);
    if (::testing::Test::HasFatalFailure()) break;
  }
  std::printf(
      "%.*s sweep: %llu occasions, %llu runs, %llu ended in an error, %llu succeeded past the fault\n",
      int(fault.name().size()), fault.name().data(), static_cast<unsigned long long>(count.clean),
      static_cast<unsigned long long>(count.swept), static_cast<unsigned long long>(count.errors),
      static_cast<unsigned long long>(count.successes));
  return count;
}

// GCC says a thread-checked build by a macro of its own, clang by a feature test.
#if defined(__SANITIZE_THREAD__)
#define ACQ_THREAD_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ACQ_THREAD_CHECKED 1
#endif
#endif

u64 affordableStride(u64 occasions) {
#if defined(ACQ_THREAD_CHECKED)
  return std::max<u64>(1, (occasions + kThreadCheckedPoints - 1) / kThreadCheckedPoints);
#else
  (void)occasions;
  return 1;
#endif
}

void tBaseline::expectBack() {
  const u64 seen = settled(baseline_, reading_, patience_);
  EXPECT_EQ(seen, baseline_) << left_ << " left behind";
  baseline_ = seen;
}

namespace {

class tModuleEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { module = std::make_unique<nACQHOST::tLoadedModule>(); }
  void TearDown() override { module.reset(); }
  std::unique_ptr<nACQHOST::tLoadedModule> module;
};

tModuleEnvironment* const gModule =
    static_cast<tModuleEnvironment*>(::testing::AddGlobalTestEnvironment(new tModuleEnvironment));

const std::atomic<bool> kNeverCancelled{false};

// The task as acqhost check runs it in the transfer.
nACQHOST::tTaskOutcome check(const nACQHOST::tTaskDescription& task, nACQHOST::tTransfer transfer,
                             nACQHOST::tVirtualBench& bench) {
  return nACQHOST::checkTask(task, task.checkOptions(transfer, bench.kind()), bench, kNeverCancelled);
}

// Where the status was raised, for a failure's message.
std::string origin(const tStatus2& status) {
  if (status.getFile() == nullptr) return "";
  return std::string(" raised at ") + status.getFile() + ":" + std::to_string(status.getLine());
}

void expectRight(const nACQHOST::tTaskOutcome& outcome) {
  EXPECT_EQ(outcome.status.getCode(), 0) << origin(outcome.status);
  EXPECT_TRUE(outcome.isRight()) << outcome.scans << " of " << outcome.planned << " scans, " << outcome.wrong
                                 << " samples wrong; first: " << outcome.firstDifference;
}

// A run that reports success must have read every scan as the board produced it.
void expectRightWhenSucceeded(const nACQHOST::tTaskOutcome& outcome) {
  if (outcome.status.isNotFatal()) expectRight(outcome);
}

// The first task of the table that runs on the board; null when none does.
const nACQHOST::tTaskDescription* firstTaskOn(const nACQHOST::tBoardKind& board) {
  for (const nACQHOST::tTaskDescription& task : nACQHOST::taskDescriptions())
    if (nACQHOST::runsOn(task, board)) return &task;
  return nullptr;
}

// What a bench the sweep makes does before its device starts: it counts the fault's occasions.
std::function<void(nACQHOST::tVirtualBench&)> followedBy(iFaultPoint& fault) {
  return [&fault](nACQHOST::tVirtualBench& bench) { fault.follow(bench); };
}

}  // namespace

bool moduleIsLoaded() { return gModule->module != nullptr && gModule->module->isLoaded(); }

std::string parameterName(std::string_view text) {
  std::string name(text);
  for (char& each : name)
    if (each == '-' || each == ' ') each = '_';
  return name;
}

void sweepDeviceStart(iFaultPoint& fault, const nACQHOST::tBoardKind& board) {
  const nACQHOST::tTaskDescription* task = firstTaskOn(board);
  // The device works when its first task gives the right samples, or, on a board without tasks, once
  // it has started.
  const auto expectWorking = [&](nACQHOST::tVirtualBench& bench) {
    if (task != nullptr) expectRight(check(*task, nACQHOST::transfersOn(*task, board).front(), bench));
  };
  // The pool of pools keeps the room its tables grew to, and the firmware's message store the
  // messages a task had out at once: a first device and task let them grow.
  {
    tStatus2 status;
    nACQHOST::tVirtualBench warmUp(board, status);
    ASSERT_EQ(status.getCode(), 0) << origin(status);
    expectWorking(warmUp);
  }
  tBaseline blocks("blocks", liveBlocks, restingLiveBlocks());
  tBaseline threads("threads", liveThreads, liveThreads());
  const auto attempt = [&](const tArmedFault& armed) {
    tStatus2 status;
    nACQHOST::tVirtualBench bench(board, status, false, nullptr, followedBy(fault));
    // A device whose start failed holds no driver.
    EXPECT_EQ(bench.isStarted(), status.isNotFatal()) << "started, with status " << status.getCode();
    // A device may start without a function it could not make, which then refuses its tasks: a task
    // on it ends in an error or in the right samples, and does not stall.
    if (bench.isStarted() && armed.hasStruck() && task != nullptr) {
      const nACQHOST::tTaskOutcome outcome = check(*task, nACQHOST::transfersOn(*task, board).front(), bench);
      EXPECT_FALSE(isTimeOut(outcome.status.getCode()))
          << outcome.status.getCode() << ": the task on a device started past the fault stalled";
      expectRightWhenSucceeded(outcome);
    }
    return status;
  };
  const auto afterwards = [&](u64 n) {
    blocks.expectBack();
    threads.expectBack();
    if (n == 0) return;
    tStatus2 status;
    nACQHOST::tVirtualBench bench(board, status);
    ASSERT_EQ(status.getCode(), 0) << "the device does not start once the fault is lifted" << origin(status);
    ASSERT_TRUE(bench.isStarted());
    expectWorking(bench);
  };
  sweep(fault, attempt, afterwards);
}

void sweepTask(iFaultPoint& fault, const nACQHOST::tBoardKind& board, const nACQHOST::tTaskDescription& task,
               const nACQHOST::tTaskOptions& options) {
  tStatus2 status;
  nACQHOST::tVirtualBench bench(board, status, false, nullptr, followedBy(fault));
  ASSERT_EQ(status.getCode(), 0) << origin(status);
  // A first run lets the pools and the device's tables grow to what a run needs.
  expectRight(nACQHOST::checkTask(task, options, bench, kNeverCancelled));
  tBaseline blocks("blocks", liveBlocks, restingLiveBlocks());
  tBaseline threads("threads", liveThreads, liveThreads());
  tBaseline handlers(
      "interrupt handlers", [&] { return bench.interruptConnections(); }, bench.interruptConnections());
  const auto attempt = [&](const tArmedFault&) {
    const nACQHOST::tTaskOutcome outcome = nACQHOST::checkTask(task, options, bench, kNeverCancelled);
    expectRightWhenSucceeded(outcome);
    return outcome.status;
  };
  // A device's primitive keeps what the last task gave it, and a failed run may have left it less:
  // the blocks are counted once the next run has given it all again.
  const auto afterwards = [&](u64 n) {
    threads.expectBack();
    handlers.expectBack();
    if (n != 0) expectRight(nACQHOST::checkTask(task, options, bench, kNeverCancelled));
    blocks.expectBack();
  };
  sweep(fault, attempt, afterwards);
}

void sweepFirstRun(iFaultPoint& fault, const nACQHOST::tBoardKind& board,
                   const nACQHOST::tTaskDescription& task, const nACQHOST::tTaskOptions& options) {
  // The pool of pools and the firmware's message store keep what a first device and task grew them
  // to, for the program's life: a bench before the sweep lets them grow.
  {
    tStatus2 status;
    nACQHOST::tVirtualBench warmUp(board, status);
    ASSERT_EQ(status.getCode(), 0) << origin(status);
    expectRight(nACQHOST::checkTask(task, options, warmUp, kNeverCancelled));
  }
  tBaseline blocks("blocks", liveBlocks, restingLiveBlocks());
  tBaseline threads("threads", liveThreads, liveThreads());
  std::unique_ptr<nACQHOST::tVirtualBench> bench;
  const auto bringUp = [&] {
    tStatus2 status;
    bench = std::make_unique<nACQHOST::tVirtualBench>(board, status, false, nullptr, followedBy(fault));
    ASSERT_EQ(status.getCode(), 0) << "a fresh bench does not start" << origin(status);
  };
  bringUp();
  if (::testing::Test::HasFatalFailure()) return;
  const auto attempt = [&](const tArmedFault&) {
    const nACQHOST::tTaskOutcome outcome = nACQHOST::checkTask(task, options, *bench, kNeverCancelled);
    expectRightWhenSucceeded(outcome);
    return outcome.status;
  };
  // A primitive made on first use may keep its handler for the device's life; a failed run may have
  // made fewer of them, never more.
  u32 handlers = 0;
  const auto afterwards = [&](u64 n) {
    if (n == 0) handlers = bench->interruptConnections();
    EXPECT_LE(bench->interruptConnections(), handlers) << "interrupt handlers left connected";
    bench.reset();
    threads.expectBack();
    blocks.expectBack();
    if (n != 0) {
      tStatus2 status;
      nACQHOST::tVirtualBench fresh(board, status);
      ASSERT_EQ(status.getCode(), 0) << "a fresh bench does not start" << origin(status);
      expectRight(nACQHOST::checkTask(task, options, fresh, kNeverCancelled));
    }
    bringUp();
  };
  sweep(fault, attempt, afterwards);
}

}  // namespace nACQTEST
