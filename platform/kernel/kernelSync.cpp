#include "platform/kernel/kernelSync.h"

namespace nKERNEL {

u64 currentThreadId() {
  static std::atomic<u64> next{1};
  thread_local const u64 id = next.fetch_add(1);
  return id;
}

void KeInitializeEvent(tKEvent* event, tEventType type, bool signalled) {
  event->type = type;
  event->signalled.store(signalled ? 1 : 0);
}

i32 KeSetEvent(tKEvent* event, i32, bool) {
  // Read before signalling: a woken waiter may end the event's lifetime at once.
  const tEventType type = event->type;
  const u32 previous = event->signalled.exchange(1);
  if (type == kNotificationEvent) {
    event->signalled.notify_all();
  } else {
    event->signalled.notify_one();
  }
  return static_cast<i32>(previous);
}

void KeClearEvent(tKEvent* event) { event->signalled.store(0); }
i32 KeResetEvent(tKEvent* event) { return static_cast<i32>(event->signalled.exchange(0)); }
i32 KeReadStateEvent(const tKEvent* event) { return static_cast<i32>(event->signalled.load()); }

tNtStatus KeWaitForSingleObject(tKEvent* event) {
  for (;;) {
    if (event->type == kNotificationEvent) {
      if (event->signalled.load() != 0) return kNtStatusSuccess;
    } else {
      u32 expected = 1;
      if (event->signalled.compare_exchange_strong(expected, 0)) return kNtStatusSuccess;
    }
    event->signalled.wait(0);
  }
}

void KeInitializeMutex(tKMutex* mutex, u32 level) {
  mutex->locked.store(0);
  mutex->owner.store(0);
  mutex->recursion = 0;
  mutex->level = level;
}

i32 KeReadStateMutex(const tKMutex* mutex) { return mutex->locked.load() == 0 ? 1 : 0; }

tNtStatus KeWaitForSingleObject(tKMutex* mutex) {
  const u64 self = currentThreadId();
  if (mutex->owner.load() == self) {
    ++mutex->recursion;
    return kNtStatusSuccess;
  }
  for (;;) {
    u32 expected = 0;
    if (mutex->locked.compare_exchange_strong(expected, 1)) break;
    mutex->locked.wait(1);
  }
  mutex->owner.store(self);
  mutex->recursion = 1;
  return kNtStatusSuccess;
}

i32 KeReleaseMutex(tKMutex* mutex, bool) {
  if (--mutex->recursion != 0) return 0;
  mutex->owner.store(0);
  mutex->locked.store(0);
  mutex->locked.notify_one();
  return 0;
}

void ExInitializeFastMutex(tFastMutex* mutex) {
  mutex->count.store(1);
  mutex->owner.store(0);
  mutex->contention.store(0);
  KeInitializeEvent(&mutex->event, kSynchronizationEvent, false);
}

void ExAcquireFastMutex(tFastMutex* mutex) {
  if (mutex->count.fetch_sub(1) != 1) {
    mutex->contention.fetch_add(1);
    // The holder's release signals the event once for each caller that found the mutex taken.
    KeWaitForSingleObject(&mutex->event);
  }
  mutex->owner.store(currentThreadId());
}

void ExReleaseFastMutex(tFastMutex* mutex) {
  mutex->owner.store(0);
  if (mutex->count.fetch_add(1) != 0) KeSetEvent(&mutex->event, 0, false);
}

}  // namespace nKERNEL
