#pragma once
// The platform's sync objects. Kinds 0, 1 and 4 are locks; kinds 2 and 3 are events that stay
// signalled until they are reset explicitly. Waits count milliseconds on the platform clock;
// kSyncForever never times out, and a time-out answers 0 with -50550.
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/kosva/memory.h"

namespace nKOSVA {

inline constexpr u32 kSyncForever = 0xFFFFFFFF;
inline constexpr i32 kStatusSyncTimeout = -50550;

struct tSyncParam {
  u32 version = 1;
  u32 kind = 0;
  u32 attribute = 0;
};

inline constexpr u32 kSyncKindLock = 0;
inline constexpr u32 kSyncKindNotificationEvent = 2;
inline constexpr u32 kSyncKindSynchronizationEvent = 3;
inline constexpr u32 kSyncKindMutex = 4;

class tSync : public tAllocated {
 public:
  explicit tSync(u32 kind);
  tSync(const tSync&) = delete;
  tSync& operator=(const tSync&) = delete;

  bool isLock() const { return isLock_; }
  u32 kind() const { return kind_; }
  // Lock: acquire it. Event: wait until it is set. Answers 1 when acquired or signalled; 0 with an
  // error status at entry, or on a time-out (-50550).
  u32 wait(u32 timeoutMs, i32* status);
  u32 acquire(u32 timeoutMs, i32* status) { return wait(timeoutMs, status); }
  // Lock: release it (also under an error status). Event: set it.
  void set(i32* status);
  void release(i32* status) { set(status); }
  // Event: clear it. Lock: nothing.
  void reset(i32* status);

 private:
  u32 kind_;
  bool isLock_;
  bool signalled_;
  std::mutex lock_;
  std::condition_variable changed_;
};

// Opens a sync object of the record's kind; null (and -50352 or -50150 for an unknown kind) on failure.
tSync* syncOpen(const tSyncParam& param, i32* status);
// Closes it; works under an error status and on null.
void syncClose(tSync* sync, i32* status);

// Events that a client outside the module creates and hands to the module by handle. A handle the
// platform did not give out opens nothing; the event lives until its creator and every module that
// opened it have let go.
// The client's side: a new event (kind 3) and its nonzero handle; 0 with -50352 when none is left.
u64 syncCreateClientEvent(i32* status);
void syncDestroyClientEvent(u64 handle);
// The client's signal of its own event, and its wait (true when signalled, and then reset); false for
// an unknown handle.
bool syncSetClientEvent(u64 handle);
bool syncWaitClientEvent(u64 handle, u32 timeoutMs);
// The module's side: the event of `handle`, or null with -50150 for a handle that names none. Closed
// with syncCloseClientEvent, never with syncClose.
tSync* syncOpenClientEvent(u64 handle, i32* status);
void syncCloseClientEvent(tSync* event);
u32 clientEventCount();

// A held lock, released at scope end.
class tSyncLockGuard {
 public:
  tSyncLockGuard(tSync& lock, i32* status) : lock_(lock), held_(lock.acquire(kSyncForever, status) == 1) {}
  ~tSyncLockGuard() {
    if (held_) lock_.release(nullptr);
  }
  tSyncLockGuard(const tSyncLockGuard&) = delete;
  tSyncLockGuard& operator=(const tSyncLockGuard&) = delete;
  bool isHeld() const { return held_; }

 private:
  tSync& lock_;
  bool held_;
};

// The platform's atomic 32-bit counter.
class tSyncAtomicU32 {
 public:
  explicit tSyncAtomicU32(u32 value = 0) : value_(value) {}
  u32 get() const { return value_.load(); }
  void set(u32 value) { value_.store(value); }
  // Both answer the new value.
  u32 increment() { return value_.fetch_add(1) + 1; }
  u32 decrement() { return value_.fetch_sub(1) - 1; }
  bool compareAndSwap(u32 expected, u32 desired) { return value_.compare_exchange_strong(expected, desired); }

 private:
  std::atomic<u32> value_;
};

}  // namespace nKOSVA
