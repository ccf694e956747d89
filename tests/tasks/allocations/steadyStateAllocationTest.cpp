// Moving samples and calling firmware allocate nothing once running: over a task's steady state, from
// after its start and first samples to before its last, and over firmware calls after the first, the
// module and the platform take nothing from the platform allocator or the global heap. Each window is
// set by how far the work has gone, never by the time it took.
#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <thread>
#include <vector>

#include "platform/kosva/memory.h"
#include "tests/acqpm/digitizerBench.h"
#include "tests/tasks/allocations/heapWatch.h"
#include "tests/tasks/taskFixture.h"

namespace {

using nACQHOST::tTaskOptions;
using nACQHOST::tTaskRun;
using nACQHOST::tTransfer;
using nACQTEST::tHeapCount;
using nACQTEST::tHeapWatch;
using nERTRC100::tStatus2;

::testing::AssertionResult allocatedNothing(const tHeapCount& count) {
  if (count.none()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << count.platform << " from the platform allocator, " << count.ours << " from the heap"
         << (count.overflowed ? " (too many to count)" : "") << "; the first from:\n"
         << count.first;
}

// The watch opens once a fifth of `total` is done and closes at four fifths. It has watched the work
// between when it opened before the close mark and then closed.
struct tWindow {
  explicit tWindow(u64 total) : opensAt(total / 5), closesAt(total * 4 / 5) {}
  void reached(u64 done) {
    if (!watch.isOpen() && !closed && done >= opensAt) {
      watch.open();
      openedEarly = done < closesAt;
    }
    if (watch.isOpen() && done >= closesAt) {
      count = watch.close();
      closed = true;
    }
  }
  bool watched() const { return openedEarly && closed; }

  u64 opensAt;
  u64 closesAt;
  tHeapWatch watch;
  bool openedEarly = false;
  bool closed = false;
  tHeapCount count;
};

// The run stopped, whole, and its window watched, in which nothing was allocated.
void expectWholeAndSteady(tTaskRun& run, const tStatus2& status, u64 scans, u64 planned,
                          const tWindow& window) {
  tStatus2 stopped;
  run.stop(stopped);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(stopped.getCode(), 0);
  EXPECT_EQ(scans, planned);
  EXPECT_TRUE(window.watched());
  EXPECT_TRUE(allocatedNothing(window.count));
}

}  // namespace

// Stands for the module's code, which the watch knows by its namespace.
namespace nACQRT100 {
[[gnu::noinline]] int* allocateForTheWatch(void*& platformBlock) {
  platformBlock = nKOSVA::memNewUsingCRT(16, 0, nullptr);
  return new int(3);
}
}  // namespace nACQRT100

namespace {

// The watch counts what the module takes from either allocator, and what a test takes apart from it;
// without this a watch that named no frame would find every run clean.
TEST(HeapWatch, CountsTheModulesAllocationsAndNotATestsOwn) {
  tHeapWatch watch;
  watch.open();
  void* platformBlock = nullptr;
  int* moduleBlock = nACQRT100::allocateForTheWatch(platformBlock);
  // Kept in a volatile, so that the compiler cannot leave the allocation out.
  int* volatile testBlock = new int(4);
  const tHeapCount count = watch.close();
  delete testBlock;
  delete moduleBlock;
  nKOSVA::memDelete(platformBlock);
  EXPECT_EQ(count.platform, 1u);
  EXPECT_EQ(count.ours, 1u);
  EXPECT_EQ(count.others, 1u);
  EXPECT_FALSE(count.none());
  EXPECT_NE(count.first.find("allocateForTheWatch"), std::string::npos) << count.first;
}

class SteadyInput : public nACQTEST::tTaskFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  SteadyInput() : tTaskFixture("ai", GetParam()) {}
};

// Every transfer of the PCI board; a USB board's bulk reads.
TEST_P(SteadyInput, ReadingTheSamplesAllocatesNothing) {
  constexpr u32 kScans = 20000, kChannels = 3;
  constexpr tTransfer kPci[] = {tTransfer::dma, tTransfer::interrupt, tTransfer::immediate,
                                tTransfer::immediateDMA};
  constexpr tTransfer kUsb[] = {tTransfer::dma};
  for (const tTransfer transfer :
       bench_.kind().usb == nullptr ? std::span<const tTransfer>(kPci) : std::span<const tTransfer>(kUsb)) {
    SCOPED_TRACE(std::string(nACQHOST::transferName(transfer)));
    const tTaskOptions options{kScans, {0, 1, 2}, transfer};
    tStatus2 status;
    tTaskRun run(task_, options, bench_, status);
    run.start(status);
    ASSERT_EQ(status.getCode(), 0);
    tWindow window(kScans);
    u64 scans = 0;
    run.readAll(
        [&](std::span<const u32> samples) {
          scans += samples.size() / kChannels;
          window.reached(scans);
        },
        never_, status);
    expectWholeAndSteady(run, status, scans, kScans, window);
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, SteadyInput, ::testing::Values("pci", "usb", "usb-pyrrin", "usb-quenna"));

class SteadyOutput : public nACQTEST::tTaskFixture {
 protected:
  SteadyOutput() : tTaskFixture("ao") {}
  // The task without the reads of the timing's total that the host sends while the board holds the
  // generation: their blocks are the host's, not the refill's.
  static void planWithoutHeldReads(const tTaskOptions& options, const nACQHOST::tBoardKind& board,
                                   const nOBMOD100::tGUID& device, nACQHOST::tTaskPlan& plan,
                                   tStatus2& status) {
    nACQHOST::findTask("ao")->plan(options, board, device, plan, status);
    std::erase_if(plan.controls, [](const nACQHOST::tControlStep& step) { return step.atUpdate != 0; });
  }
  nACQHOST::tTaskDescription unheld_ = withPlan(task_, &planWithoutHeldReads);
  static nACQHOST::tTaskDescription withPlan(nACQHOST::tTaskDescription task, decltype(task.plan) plan) {
    task.plan = plan;
    return task;
  }
};

// The refill of the board's FIFO by interrupt, and of the DMA ring, while the outputs run. The window
// follows the board's updates from a thread of its own, as the host only waits for the end.
TEST_F(SteadyOutput, RefillingTheOutputsAllocatesNothing) {
  constexpr u32 kScans = 10000;
  for (const tTransfer transfer : {tTransfer::interrupt, tTransfer::dma}) {
    SCOPED_TRACE(std::string(nACQHOST::transferName(transfer)));
    const tTaskOptions options{kScans, {0, 1}, transfer};
    tStatus2 status;
    tTaskRun run(unheld_, options, bench_, status);
    const u64 before = bench_.analogOutput().updates();
    tWindow window(kScans);
    std::atomic<bool> ended{false};
    std::thread watcher([&] {
      while (!ended && !window.closed) {
        window.reached(bench_.analogOutput().updates() - before);
        std::this_thread::yield();
      }
    });
    run.start(status);
    EXPECT_EQ(status.getCode(), 0);
    const u64 scans = run.readAll([](std::span<const u32>) {}, never_, status);
    ended = true;
    watcher.join();
    expectWholeAndSteady(run, status, scans, kScans, window);
  }
}

// A call with arguments and a reply, through the USB dispatcher to the virtual board, once the first
// call has given the dispatcher its buffers.
TEST(SteadyFirmwareCalls, RepeatedCallsWithArgumentsAndAReplyAllocateNothing) {
  nTest::tUsbBoard usb;
  usb.board.onMethod(nTest::tProbe::kKey, 13, [](const nSim::tUsbRequest& request, nSim::tUsbReply& reply) {
    reply.u8Value(request.arguments.at(3)).u8Value(2);
  });
  tStatus2 status;
  nTest::tProbe probe(2, 0, usb.dispatcher, status);
  u8 first = 0;
  u8 second = 0;
  probe.call<13>(status, nACQRT100::in(u32{7}), nACQRT100::out(first, second));
  ASSERT_EQ(status.getCode(), 0);
  tHeapWatch watch;
  watch.open();
  for (u32 i = 0; i < 50; ++i) probe.call<13>(status, nACQRT100::in(i), nACQRT100::out(first, second));
  const tHeapCount count = watch.close();
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(first, 49);
  EXPECT_EQ(second, 2);
  EXPECT_TRUE(allocatedNothing(count));
}

// The digitizer's registers, read and written over the USB register bus.
TEST(SteadyFirmwareCalls, TheDigitizersRegisterBusAllocatesNothing) {
  nTest::tDigitizerBench bench;
  tStatus2& status = bench.status;
  bench.bus.write32(4, 5, status);
  bench.bus.flushWrites(status);
  bench.bus.read32(4, status);
  ASSERT_EQ(status.getCode(), 0);
  tHeapWatch watch;
  watch.open();
  u32 sum = 0;
  for (u32 i = 0; i < 20; ++i) {
    bench.bus.write32(4, i, status);
    bench.bus.flushWrites(status);
    sum += bench.bus.read32(4, status);
  }
  const tHeapCount count = watch.close();
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(sum, 190u);
  EXPECT_TRUE(allocatedNothing(count));
}

}  // namespace
