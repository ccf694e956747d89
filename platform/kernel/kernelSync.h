#pragma once
// The kernel's dispatcher objects: events, mutexes and fast mutexes. Like the kernel's, they are
// plain records that need no teardown, so they may live in pool memory or a device extension that
// is freed without running destructors. Waits have no time limit: each caller states why its wait
// ends.
#include <atomic>

#include "platform/kernel/ntStatus.h"

namespace nKERNEL {

enum tEventType : u32 {
  kNotificationEvent = 0,    // stays signalled until cleared; wakes every waiter
  kSynchronizationEvent = 1  // a satisfied wait clears it; wakes one waiter
};

struct tKEvent {
  std::atomic<u32> signalled{0};
  tEventType type = kNotificationEvent;
};

void KeInitializeEvent(tKEvent* event, tEventType type, bool signalled);
// Signals the event; answers its previous state.
i32 KeSetEvent(tKEvent* event, i32 increment, bool wait);
void KeClearEvent(tKEvent* event);
// Clears the event; answers its previous state.
i32 KeResetEvent(tKEvent* event);
i32 KeReadStateEvent(const tKEvent* event);

// A mutex that its owner thread may acquire again; each acquisition needs a release.
struct tKMutex {
  std::atomic<u32> locked{0};
  std::atomic<u64> owner{0};
  u32 recursion = 0;  // touched by the owner only
  u32 level = 0;
};

void KeInitializeMutex(tKMutex* mutex, u32 level);
// Answers 1 when the mutex is free, else 0.
i32 KeReadStateMutex(const tKMutex* mutex);
// Releases one acquisition by the calling thread; answers the mutex's previous state.
i32 KeReleaseMutex(tKMutex* mutex, bool wait);

// Both waits end when the object is signalled (or the mutex freed) and answer kNtStatusSuccess.
tNtStatus KeWaitForSingleObject(tKEvent* event);
tNtStatus KeWaitForSingleObject(tKMutex* mutex);

// A lock that is not re-entrant: a count (1 free), its owner, the number of times a caller had to
// wait and the synchronisation event on which waiters sleep.
struct tFastMutex {
  std::atomic<i32> count{1};
  std::atomic<u64> owner{0};
  std::atomic<u32> contention{0};
  tKEvent event{.signalled{0}, .type = kSynchronizationEvent};
};

void ExInitializeFastMutex(tFastMutex* mutex);
void ExAcquireFastMutex(tFastMutex* mutex);
void ExReleaseFastMutex(tFastMutex* mutex);

// A held fast mutex, released at scope end.
class tFastMutexGuard {
 public:
  explicit tFastMutexGuard(tFastMutex& mutex) : mutex_(mutex) { ExAcquireFastMutex(&mutex_); }
  ~tFastMutexGuard() { ExReleaseFastMutex(&mutex_); }
  tFastMutexGuard(const tFastMutexGuard&) = delete;
  tFastMutexGuard& operator=(const tFastMutexGuard&) = delete;

 private:
  tFastMutex& mutex_;
};

// A number that names the calling thread for mutex ownership; never 0.
u64 currentThreadId();

}  // namespace nKERNEL
