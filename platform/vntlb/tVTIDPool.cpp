#include "platform/vntlb/tVTIDPool.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/ertrc/newObject.h"
#include "platform/kosva/memory.h"
#include "platform/vntlb/tCallAbort.h"

namespace nVNTLB100 {

using nERTRC100::kStatusInvalidRequest;
using nERTRC100::kStatusMissingObject;

namespace {

std::atomic<u32> refusalsWithoutError{0};

// Takes one of the refusals a test arranged, if any is left.
bool refusedWithoutError() {
  u32 left = refusalsWithoutError.load();
  while (left != 0) {
    if (left == tVTIDControl::kForever) return true;
    if (refusalsWithoutError.compare_exchange_weak(left, left - 1)) return true;
  }
  return false;
}

class tVTIDPool final : public iVTIDPool, public nKOSVA::tAllocated {
 public:
  void initialize(std::span<const u8> ids, i32 cancelCode, tStatus2& status) override {
    if (status.isFatal()) return;
    std::lock_guard guard(lock_);
    if (ids.empty() || out_ != 0) {
      status.raise(kStatusInvalidRequest);
      return;
    }
    for (bool& each : free_) each = false;
    for (u8 id : ids) free_[id] = true;
    cancelCode_ = cancelCode;
  }

  u32 available(tStatus2& status) override {
    if (status.isFatal()) return 0;
    std::lock_guard guard(lock_);
    u32 count = 0;
    for (bool each : free_) count += each ? 1 : 0;
    return count;
  }

  i32 cancelCode() {
    std::lock_guard guard(lock_);
    return cancelCode_;
  }

  // Waits for a free id; -1 once `aborted` is set. The wait ends because every id is held only for the
  // length of one call, or because an abort wakes it.
  int take(const std::atomic<bool>& aborted) {
    std::unique_lock guard(lock_);
    for (;;) {
      if (aborted) return -1;
      for (int id = 0; id < 256; ++id) {
        if (free_[id]) {
          free_[id] = false;
          ++out_;
          return id;
        }
      }
      changed_.wait(guard);
    }
  }

  void give(u8 id) {
    std::lock_guard guard(lock_);
    free_[id] = true;
    --out_;
    changed_.notify_all();
  }

  void wakeAll() {
    std::lock_guard guard(lock_);
    changed_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool free_[256] = {};
  u32 out_ = 0;
  i32 cancelCode_ = nERTRC100::kStatusReservationCancelled;
};

// lock_ guards every member but aborted_, which the pool's wait also reads. Lock order: the reserver's
// lock, then the pool's or the holder's abort mark.
class tVTIDReserver final : public iVTIDReserver, public nKOSVA::tAllocated {
 public:
  void attach(iVTIDPool* pool, tStatus2& status) override {
    if (status.isFatal()) return;
    std::lock_guard guard(lock_);
    if (held_ || busy_) {
      status.raise(kStatusInvalidRequest);
      return;
    }
    pool_ = static_cast<tVTIDPool*>(pool);
  }

  u32 reserve(u8, tStatus2& status) override {
    if (status.isFatal()) return 0;
    std::unique_lock guard(lock_);
    if (pool_ == nullptr) {
      status.raise(kStatusMissingObject);
      return 0;
    }
    if (refusedWithoutError()) return 0;
    // Released by the other thread's release or by an abort.
    changed_.wait(guard, [this] { return (!held_ && !busy_) || aborted_; });
    if (aborted_) {
      status.raise(pool_->cancelCode());
      return 0;
    }
    busy_ = true;
    tVTIDPool* pool = pool_;
    guard.unlock();
    const int id = pool->take(aborted_);
    guard.lock();
    busy_ = false;
    changed_.notify_all();
    if (id < 0) {
      status.raise(pool->cancelCode());
      return 0;
    }
    held_ = true;
    id_ = static_cast<u8>(id);
    holder_ = &tCallAbort::current();
    return 1;
  }

  void release(tStatus2&) override {
    std::lock_guard guard(lock_);
    if (holder_ != nullptr) holder_->clear(this);
    holder_ = nullptr;
    giveBack();
  }

  u32 isOutstanding(tStatus2& status) override {
    if (status.isFatal()) return 0;
    std::lock_guard guard(lock_);
    return held_ ? 1 : 0;
  }

  void releaseAfterAbort(tStatus2&) override {
    std::lock_guard guard(lock_);
    aborted_ = true;
    // The call may not have reached the dispatcher yet, so that the dispatcher's abort missed it; the
    // holder's mark ends it wherever it is, until the holder releases.
    if (holder_ != nullptr && pool_ != nullptr) holder_->mark(this, pool_->cancelCode());
    giveBack();
    if (pool_ != nullptr) pool_->wakeAll();
  }

  void resetAfterAbort(tStatus2& status) override {
    if (status.isFatal()) return;
    std::lock_guard guard(lock_);
    aborted_ = false;
  }

  u8 id(tStatus2& status) override {
    if (status.isFatal()) return 0;
    std::lock_guard guard(lock_);
    return held_ ? id_ : 0;
  }

 private:
  void giveBack() {
    if (!held_) return;
    held_ = false;
    pool_->give(id_);
    changed_.notify_all();
  }

  std::mutex lock_;
  std::condition_variable changed_;
  tVTIDPool* pool_ = nullptr;
  bool held_ = false;
  bool busy_ = false;
  u8 id_ = 0;
  // The thread that holds the id, from reserve to its release.
  tCallAbort* holder_ = nullptr;
  std::atomic<bool> aborted_{false};
};

}  // namespace

iVTIDPool* tVTIDPoolFactory::create(tStatus2& status) { return nERTRC100::newObject<tVTIDPool>(status); }
void tVTIDPoolFactory::destroy(iVTIDPool* pool) { delete static_cast<tVTIDPool*>(pool); }

iVTIDReserver* tVTIDReserverFactory::create(tStatus2& status) {
  return nERTRC100::newObject<tVTIDReserver>(status);
}
void tVTIDReserverFactory::destroy(iVTIDReserver* reserver) { delete static_cast<tVTIDReserver*>(reserver); }

void tVTIDControl::refuseWithoutError(u32 count) { refusalsWithoutError.store(count); }

}  // namespace nVNTLB100
