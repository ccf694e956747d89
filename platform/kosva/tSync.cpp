#include "platform/kosva/tSync.h"

#include "platform/kosva/statusWord.h"
#include "platform/kosva/tClock.h"

namespace nKOSVA {
namespace {

constexpr i32 kStatusUnknownKind = -50150;

}  // namespace

tSync::tSync(u32 kind)
    : isLock_(kind != kSyncKindNotificationEvent && kind != kSyncKindSynchronizationEvent),
      signalled_(isLock_) {}

u32 tSync::wait(u32 timeoutMs, i32* status) {
  if (isFatalStatus(status)) return 0;
  std::unique_lock guard(lock_);
  // A lock is free while signalled_; an event is set while signalled_.
  auto ready = [](const void* self) { return static_cast<const tSync*>(self)->signalled_; };
  if (timeoutMs == kSyncForever) {
    changed_.wait(guard, [&] { return signalled_; });
  } else if (!clock().waitFor(changed_, guard, u64{timeoutMs} * 1000000, ready, this)) {
    failStatus(status, kStatusSyncTimeout);
    return 0;
  }
  if (isLock_) signalled_ = false;
  return 1;
}

void tSync::set(i32* status) {
  if (!isLock_ && isFatalStatus(status)) return;
  {
    std::scoped_lock guard(lock_);
    signalled_ = true;
  }
  changed_.notify_all();
}

void tSync::reset(i32* status) {
  if (isLock_ || isFatalStatus(status)) return;
  std::scoped_lock guard(lock_);
  signalled_ = false;
}

tSync* syncOpen(const tSyncParam& param, i32* status) {
  if (isFatalStatus(status)) return nullptr;
  if (param.kind > kSyncKindMutex) {
    failStatus(status, kStatusUnknownKind);
    return nullptr;
  }
  tSync* sync = new (std::nothrow) tSync(param.kind);
  if (sync == nullptr) failStatus(status, kStatusAllocationFailed);
  return sync;
}

void syncClose(tSync* sync, i32*) { delete sync; }

}  // namespace nKOSVA
