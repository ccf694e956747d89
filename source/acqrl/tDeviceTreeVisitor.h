#pragma once
// Holds the platform's device tree still for the walk of its scope: it registers with the tree, which
// calls it before every change, and keeps a lock of its own that the walking thread holds from
// construction to destruction, so that a change waits until the walk has let go. The lock is
// recursive for its owner, so a change made from the walk itself goes ahead.
#include <atomic>

#include "platform/busdv/tDeviceTree.h"
#include "platform/kosva/tSync.h"

namespace nACQPM {

class tDeviceTreeVisitor final : private nBUSDV100::iDeviceTreeVisitor {
 public:
  // Registers with the tree in force (none: nothing to register) and takes the lock.
  tDeviceTreeVisitor();
  // Lets go of the lock, then unregisters.
  ~tDeviceTreeVisitor();
  tDeviceTreeVisitor(const tDeviceTreeVisitor&) = delete;
  tDeviceTreeVisitor& operator=(const tDeviceTreeVisitor&) = delete;

  bool isRegistered() const { return registered_ != 0; }
  // -50352 when the hand-over object could not be opened; a contended acquire then gives up.
  i32 getOpenCode() const { return openCode_; }

 private:
  // The tree's call before a change: waits until the walking thread has let go.
  void visit() override;
  bool acquire();
  void release();

  // Lets one waiter through per signal: a lock taken once at opening, so that it starts unsignalled.
  nKOSVA::tSync* handOver_ = nullptr;
  i32 openCode_ = 0;
  // The owner and every thread that waits for it.
  nKOSVA::tSyncAtomicU32 waiters_;
  // Written only by the owner.
  nKOSVA::tSyncAtomicU32 recursion_;
  std::atomic<u64> owner_{0};
  nBUSDV100::tDeviceTreeVisitorRecord record_;
  nBUSDV100::iDeviceTree* tree_ = nullptr;
  u32 registered_ = 0;
  // Whether construction took the lock, which it can fail to only without a hand-over object.
  u32 held_ = 0;
};

}  // namespace nACQPM
