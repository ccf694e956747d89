// The guard that holds the platform's device tree still for a walk: a change of the tree from another
// thread waits until the walk has let go, one from the walking thread goes ahead.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "source/acqrl/tDeviceTreeVisitor.h"

namespace {

using nACQPM::tDeviceTreeVisitor;

class DeviceTreeVisitorTest : public ::testing::Test {
 protected:
  nBUSDV100::iDeviceTree tree_;
  nBUSDV100::tDeviceTreeInstall install_{&tree_};
};

TEST_F(DeviceTreeVisitorTest, AWalkIsRegisteredForItsScopeAndMayChangeTheTreeItself) {
  {
    const tDeviceTreeVisitor walk;
    EXPECT_TRUE(walk.isRegistered());
    EXPECT_EQ(walk.getOpenCode(), 0);
    EXPECT_EQ(tree_.visitorCount(), 1u);
    // Nested walks and changes made from the walk itself do not wait for the walk.
    const tDeviceTreeVisitor inner;
    EXPECT_EQ(tree_.visitorCount(), 2u);
    EXPECT_EQ(tree_.addNode(nullptr).number(), 1u);
  }
  EXPECT_EQ(tree_.visitorCount(), 0u);
  nBUSDV100::tDeviceTreeInstall none(nullptr);
  const tDeviceTreeVisitor walk;
  EXPECT_FALSE(walk.isRegistered());
}

TEST_F(DeviceTreeVisitorTest, AChangeFromAnotherThreadWaitsForTheWalkToEnd) {
  std::optional<tDeviceTreeVisitor> walk;
  walk.emplace();
  std::atomic<bool> changed{false};
  std::thread changer([&] {
    tree_.addDevice(tree_.addNode(nullptr), 7, nullptr);
    changed.store(true);
  });
  // Long enough for an unguarded change to be done many times over.
  for (int i = 0; i < 50 && !changed.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(changed.load());
  EXPECT_EQ(tree_.getNode(1), nullptr);
  walk.reset();
  changer.join();
  EXPECT_TRUE(changed.load());
  nERTRC100::tStatus2 status;
  EXPECT_NE(tree_.findDevice(7, status), nullptr);
}

TEST_F(DeviceTreeVisitorTest, TheTreeRefusesARecordItCannotCall) {
  nBUSDV100::tDeviceTreeVisitorRecord record;
  EXPECT_FALSE(tree_.registerVisitor(record));
  EXPECT_EQ(tree_.visitorCount(), 0u);
}

}  // namespace
