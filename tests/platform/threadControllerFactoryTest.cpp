/*
 * Checks that the thread factory runs a body exactly once on a separate thread, and that a refused
 * creation returns null and leaves neither a thread nor memory behind. Controllers count as live
 * from creation until they are destroyed, whether or not their thread has ended.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/kosva/tThreadControllerFactory.h"

namespace {

using namespace nKOSVA;

class tRecordingThread final : public iThread {
 public:
  void run() override {
    ranOn = std::this_thread::get_id();
    runs++;
  }
  // Plain, not atomic: the test reads it only after waitForExit.
  std::thread::id ranOn;
  std::atomic<u32> runs{0};
};

TEST(ThreadControllerFactoryTest, RunsTheBodyOnAThreadOfItsOwn) {
  tRecordingThread body;
  i32 status = 0;
  const u32 live = tThreadControllerFactory::liveCount();
  tThreadController* controller = tThreadControllerFactory::create({1, &body, 0, 0, 0}, &status);
  ASSERT_NE(controller, nullptr);
  controller->waitForExit(&status);
  // Waiting a second time must return and must not run the body again.
  controller->waitForExit(&status);
  EXPECT_EQ(body.runs, 1u);
  EXPECT_NE(body.ranOn, std::this_thread::get_id());
  EXPECT_EQ(tThreadControllerFactory::liveCount(), live + 1) << "ended, but not destroyed";
  tThreadControllerFactory::destroy(controller, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(tThreadControllerFactory::liveCount(), live);

  // Destroying without waiting waits for the end.
  controller = tThreadControllerFactory::create({1, &body, 0, 0, 0}, &status);
  tThreadControllerFactory::destroy(controller, &status);
  EXPECT_EQ(body.runs, 2u);
}

TEST(ThreadControllerFactoryTest, RefusalsLeaveNoThread) {
  tRecordingThread body;
  // A failingAllocation of 0 fails none; 1 and 2 fail the first and second allocation of a
  // creation. A status already negative on entry is passed through unchanged.
  struct tCase {
    tThreadParam param;
    i32 statusAtEntry = 0;
    u64 failingAllocation = 0;
    i32 status = 0;
  } cases[] = {
      {{1, nullptr, 0, 0, 0}, 0, 0, -50150}, {{2, &body, 0, 0, 0}, 0, 0, -50150},
      {{1, &body, 0, 0, 0}, -7, 0, -7},      {{1, &body, 0, 0, 0}, 0, 1, -50352},
      {{1, &body, 0, 0, 0}, 0, 2, -50352},
  };
  const u64 liveBefore = tAllocationControl::liveBlocks();
  for (const tCase& each : cases) {
    i32 status = each.statusAtEntry;
    tAllocationControl::failNth(each.failingAllocation);
    EXPECT_EQ(tThreadControllerFactory::create(each.param, &status), nullptr);
    tAllocationControl::reset();
    EXPECT_EQ(status, each.status);
  }
  EXPECT_EQ(body.runs, 0u);
  EXPECT_EQ(tAllocationControl::liveBlocks(), liveBefore);
  // Destroying null is allowed, even without a status.
  tThreadControllerFactory::destroy(nullptr, nullptr);
}

}  // namespace
