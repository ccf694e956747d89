#include "platform/kernel/tIoRemoveLock.h"

namespace nKERNEL {

void IoInitializeRemoveLockEx(tIoRemoveLock* lock, u32 tag, u32 maxLockedMinutes, u32 highWatermark, u32) {
  lock->removed.store(false);
  lock->ioCount.store(1);
  KeInitializeEvent(&lock->removeEvent, kNotificationEvent, false);
  lock->tag = tag;
  lock->maxLockedMinutes = maxLockedMinutes;
  lock->highWatermark = highWatermark;
}

tNtStatus IoAcquireRemoveLockEx(tIoRemoveLock* lock, const void* tag, const char*, u32, u32 size) {
  lock->ioCount.fetch_add(1);
  if (!lock->removed.load()) return kNtStatusSuccess;
  IoReleaseRemoveLockEx(lock, tag, size);
  return kNtStatusDeletePending;
}

void IoReleaseRemoveLockEx(tIoRemoveLock* lock, const void*, u32) {
  if (lock->ioCount.fetch_sub(1) == 1) KeSetEvent(&lock->removeEvent, 0, false);
}

void IoReleaseRemoveLockAndWaitEx(tIoRemoveLock* lock, const void*, u32) {
  lock->removed.store(true);
  lock->ioCount.fetch_sub(1);
  // Every acquisition that got in before `removed` was set is released by its request, and the
  // last release signals the event.
  if (lock->ioCount.fetch_sub(1) != 1) KeWaitForSingleObject(&lock->removeEvent);
}

}  // namespace nKERNEL
