#pragma once
// The remove lock: a count of requests in progress that a removal waits out. Once released for
// removal it refuses every later acquisition with kNtStatusDeletePending.
#include "platform/kernel/kernelSync.h"

namespace nKERNEL {

struct tIoRemoveLock {
  std::atomic<bool> removed{false};
  std::atomic<i32> ioCount{1};  // one for the lock itself, one for each acquisition
  tKEvent removeEvent;
  u32 tag = 0;
  u32 maxLockedMinutes = 0;
  u32 highWatermark = 0;
};

void IoInitializeRemoveLockEx(tIoRemoveLock* lock, u32 tag, u32 maxLockedMinutes, u32 highWatermark,
                              u32 size);
tNtStatus IoAcquireRemoveLockEx(tIoRemoveLock* lock, const void* tag, const char* file, u32 line, u32 size);
void IoReleaseRemoveLockEx(tIoRemoveLock* lock, const void* tag, u32 size);
// Called with one acquisition held: releases it, refuses new ones and waits until every request in
// progress has released its acquisition.
void IoReleaseRemoveLockAndWaitEx(tIoRemoveLock* lock, const void* tag, u32 size);

}  // namespace nKERNEL
