/*
 * Builds locks and events on one flag, a mutex and a condition variable: waiting sleeps until the
 * flag is set, and setting it wakes the waiters. For a lock the flag means free, and a successful
 * wait takes it; for an event it stays set until reset. Client events add a table of counted
 * references, found by handle, under a mutex of its own. That mutex is not held during a wait, so
 * another thread can still signal the event.
 */
#include "platform/kosva/tSync.h"

#include "platform/kosva/statusWord.h"
#include "platform/kosva/tClock.h"

namespace nKOSVA {
namespace {

constexpr i32 kStatusUnknownKind = -50150;
constexpr i32 kStatusNoRoom = -50352;

}  // namespace

// A lock starts free and an event unset. Kind 1 has no constant but counts as a lock, like every
// kind other than 2 and 3.
tSync::tSync(u32 kind)
    : kind_(kind),
      isLock_(kind != kSyncKindNotificationEvent && kind != kSyncKindSynchronizationEvent),
      signalled_(isLock_) {}

u32 tSync::wait(u32 timeoutMs, i32* status) {
  if (isFatalStatus(status)) return 0;
  std::unique_lock guard(lock_);
  // A lock is free while signalled_; an event is set while signalled_.
  auto ready = [](const void* self) { return static_cast<const tSync*>(self)->signalled_; };
  // An endless wait bypasses the platform clock, so a clock that jumps to deadlines cannot end it.
  if (timeoutMs == kSyncForever) {
    changed_.wait(guard, [&] { return signalled_; });
  } else if (!clock().waitFor(changed_, guard, u64{timeoutMs} * 1000000, ready, this)) {
    failStatus(status, kStatusSyncTimeout);
    return 0;
  }
  // Cleared under the same mutex that guarded the check, so only one of the woken waiters gets the
  // lock.
  if (isLock_) signalled_ = false;
  return 1;
}

void tSync::set(i32* status) {
  // A lock is released even under an error, or a failed operation would leave it held for good.
  if (!isLock_ && isFatalStatus(status)) return;
  {
    std::scoped_lock guard(lock_);
    signalled_ = true;
  }
  changed_.notify_all();
}

void tSync::reset(i32* status) {
  // Clearing a lock's flag would make it look held with no holder to release it.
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

namespace {

struct tClientEvent {
  u64 handle = 0;
  tSync* event = nullptr;
  u32 references = 0;  // the creator's and the openers'
};

constexpr std::size_t kClientEventSlots = 32;

struct tClientEvents {
  std::mutex lock;
  tClientEvent slots[kClientEventSlots];
  u64 nextHandle = 0x1000;
};

tClientEvents& clientEvents() {
  static tClientEvents events;
  return events;
}

// Under the table's lock.
void dropReference(tClientEvent& slot) {
  // With a creator and one opener the count is 2: destroying the handle leaves 1 and the event
  // lives, and closing it reaches 0, which deletes the event and empties the slot.
  if (--slot.references != 0) return;
  delete slot.event;
  slot = {};
}

}  // namespace

u64 syncCreateClientEvent(i32* status) {
  tClientEvents& table = clientEvents();
  std::lock_guard guard(table.lock);
  for (tClientEvent& slot : table.slots) {
    if (slot.references != 0) continue;
    slot.event = new (std::nothrow) tSync(kSyncKindSynchronizationEvent);
    if (slot.event == nullptr) break;
    // The counter only moves on, so a reused slot gets a new handle and an old one does not reach
    // the new event.
    slot.handle = table.nextHandle++;
    slot.references = 1;
    return slot.handle;
  }
  failStatus(status, kStatusNoRoom);
  return 0;
}

void syncDestroyClientEvent(u64 handle) {
  tClientEvents& table = clientEvents();
  std::lock_guard guard(table.lock);
  for (tClientEvent& slot : table.slots) {
    if (slot.references != 0 && slot.handle == handle) {
      // The handle is gone for new openers; those holding the event keep it.
      slot.handle = 0;
      dropReference(slot);
      return;
    }
  }
}

bool syncSetClientEvent(u64 handle) {
  tClientEvents& table = clientEvents();
  std::lock_guard guard(table.lock);
  for (tClientEvent& slot : table.slots) {
    if (slot.references != 0 && slot.handle == handle && handle != 0) {
      slot.event->set(nullptr);
      return true;
    }
  }
  return false;
}

bool syncWaitClientEvent(u64 handle, u32 timeoutMs) {
  // Opening takes a reference, which keeps the event alive if its creator destroys it during the
  // wait.
  tSync* event = syncOpenClientEvent(handle, nullptr);
  if (event == nullptr) return false;
  i32 code = 0;
  const bool signalled = event->wait(timeoutMs, &code) == 1;
  if (signalled) event->reset(nullptr);
  syncCloseClientEvent(event);
  return signalled;
}

tSync* syncOpenClientEvent(u64 handle, i32* status) {
  tClientEvents& table = clientEvents();
  std::lock_guard guard(table.lock);
  for (tClientEvent& slot : table.slots) {
    // A slot whose creator has let go keeps handle 0 while openers remain, so 0 must not match.
    if (slot.references != 0 && slot.handle == handle && handle != 0) {
      ++slot.references;
      return slot.event;
    }
  }
  failStatus(status, kStatusUnknownKind);
  return nullptr;
}

void syncCloseClientEvent(tSync* event) {
  if (event == nullptr) return;
  tClientEvents& table = clientEvents();
  std::lock_guard guard(table.lock);
  for (tClientEvent& slot : table.slots) {
    // Matched by pointer, since the handle may already have been cleared.
    if (slot.references != 0 && slot.event == event) {
      dropReference(slot);
      return;
    }
  }
}

u32 clientEventCount() {
  tClientEvents& table = clientEvents();
  std::lock_guard guard(table.lock);
  u32 count = 0;
  for (const tClientEvent& slot : table.slots) count += slot.references != 0 ? 1 : 0;
  return count;
}

}  // namespace nKOSVA
