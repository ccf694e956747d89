/*
 * Lets one thread at a time own the tree walk. The constructor registers with the tree and becomes
 * owner; a change arriving from another thread enters visit, which queues in acquire until the
 * destructor's release signals the hand-over object.
 */
#include "source/acqrl/tDeviceTreeVisitor.h"

#include "platform/kosva/tThreadControllerFactory.h"

namespace nACQPM {

tDeviceTreeVisitor::tDeviceTreeVisitor() {
  handOver_ = nKOSVA::syncOpen({1, nKOSVA::kSyncKindLock, 0}, &openCode_);
  if (handOver_ != nullptr) handOver_->acquire(nKOSVA::kSyncForever, &openCode_);
  record_.visitor = this;
  tree_ = nBUSDV100::iDeviceTree::getDeviceTree();
  registered_ = tree_ != nullptr && tree_->registerVisitor(record_) ? 1 : 0;
  held_ = acquire() ? 1 : 0;
}

tDeviceTreeVisitor::~tDeviceTreeVisitor() {
  if (held_ != 0) release();
  if (registered_ != 0) tree_->unregisterVisitor(record_);
  nKOSVA::syncClose(handOver_, nullptr);
}

void tDeviceTreeVisitor::visit() {
  if (acquire()) release();
}

bool tDeviceTreeVisitor::acquire() {
  const u64 self = nKOSVA::tThreadUtility::getCurrentThreadId();
  if (owner_.load() == self) {
    recursion_.increment();
    return true;
  }
  // Counts the owner too: the first thread gets 1 and owns without waiting, a second gets 2 and
  // waits.
  if (waiters_.increment() > 1) {
    // Ends: the owner signals when it lets go, and every owner lets go at the end of its scope.
    i32 code = 0;
    if (handOver_ == nullptr || handOver_->wait(nKOSVA::kSyncForever, &code) != 1) {
      waiters_.decrement();
      return false;
    }
  }
  owner_.store(self);
  recursion_.set(1);
  return true;
}

void tDeviceTreeVisitor::release() {
  if (recursion_.decrement() != 0) return;
  // Cleared before the count drops, since afterwards a new owner may already have stored its id.
  owner_.store(0);
  if (waiters_.decrement() == 0) return;
  i32 code = 0;
  if (handOver_ != nullptr) handOver_->release(&code);
}

}  // namespace nACQPM
