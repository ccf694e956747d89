#include "platform/irqsv/tInterruptLine.h"

namespace nIRQSV100 {

tInterruptLine::tInterruptLine(iInterruptLevel& level) : level_(level) {}

tInterruptLine::~tInterruptLine() {
  {
    std::lock_guard guard(stateLock_);
    stop_ = true;
  }
  serviceWake_.notify_all();
  deferredWake_.notify_all();
  if (service_.joinable()) service_.join();
  if (deferred_.joinable()) deferred_.join();
}

void tInterruptLine::levelChanged() {
  {
    std::lock_guard guard(stateLock_);
    ++levelChanges_;
  }
  serviceWake_.notify_all();
}

void tInterruptLine::startThreads() {
  if (started_) return;
  started_ = true;
  service_ = std::thread([this] { serviceLoop(); });
  deferred_ = std::thread([this] { deferredLoop(); });
}

u32 tInterruptLine::connect(iInterruptHandler* primary, iSecondaryInterruptHandler* secondary,
                            nERTRC100::tStatus2& status) {
  if (status.isFatal()) return 0;
  std::lock_guard irq(interruptLock_);
  std::lock_guard guard(stateLock_);
  for (u32 i = 0; i < kMaxConnections; ++i) {
    tConnection& slot = connections_[i];
    if (slot.inUse) continue;
    slot = {primary, secondary, true, true, false};
    ++activeCount_;
    startThreads();
    // A line that is already raised is served at once.
    ++levelChanges_;
    serviceWake_.notify_all();
    return i + 1;
  }
  status.raise(nERTRC100::kStatusAllocationFailed);
  return 0;
}

void tInterruptLine::disconnect(u32& handle) {
  if (handle == 0 || handle > kMaxConnections) return;
  const u32 index = handle - 1;
  handle = 0;
  {
    std::lock_guard irq(interruptLock_);
    std::lock_guard guard(stateLock_);
    tConnection& slot = connections_[index];
    if (!slot.inUse || !slot.active) return;
    slot.active = false;
    slot.deferred = false;
    --activeCount_;
  }
  {
    std::unique_lock guard(stateLock_);
    if (std::this_thread::get_id() != deferredThreadId_) {
      // Ends: the deferred call in progress returns, and no new one starts for an inactive slot.
      deferredWake_.wait(guard, [&] { return runningDeferred_ != index; });
    }
  }
  // The slot stays in use until here, so no connect takes it meanwhile; its handlers change under
  // both locks, as the service pass reads them under the interrupt lock alone.
  std::lock_guard irq(interruptLock_);
  std::lock_guard guard(stateLock_);
  connections_[index] = {};
}

void tInterruptLine::synchronize(iSynchronizedRoutine& routine) {
  std::lock_guard irq(interruptLock_);
  routine.runSynchronized();
}

u32 tInterruptLine::connectionCount() {
  std::lock_guard guard(stateLock_);
  return activeCount_;
}

u64 tInterruptLine::serviceCount() {
  std::lock_guard guard(stateLock_);
  return services_;
}

u64 tInterruptLine::unclaimedCount() {
  std::lock_guard guard(stateLock_);
  return unclaimed_;
}

void tInterruptLine::serviceLoop() {
  u64 seen = 0;
  bool again = false;
  for (;;) {
    {
      std::unique_lock guard(stateLock_);
      // Ends when the line changes, a claimed pass asks to look again, or the line is destroyed.
      serviceWake_.wait(guard,
                        [&] { return stop_ || (activeCount_ > 0 && (again || levelChanges_ != seen)); });
      if (stop_) return;
      seen = levelChanges_;
    }
    again = false;
    if (!level_.isInterruptRaised()) continue;
    bool claimed = false;
    u32 owed = 0;
    {
      std::lock_guard irq(interruptLock_);
      for (u32 i = 0; i < kMaxConnections; ++i) {
        if (!connections_[i].active || connections_[i].primary == nullptr) continue;
        const u32 answer = connections_[i].primary->handleInterrupt({});
        if (answer != kPlatformNotMine) claimed = true;
        if (answer == kPlatformRunDeferred) owed |= 1u << i;
      }
    }
    {
      std::lock_guard guard(stateLock_);
      ++services_;
      if (!claimed) ++unclaimed_;
      for (u32 i = 0; i < kMaxConnections; ++i) {
        if ((owed & (1u << i)) == 0 || !connections_[i].active) continue;
        connections_[i].deferred = true;
        deferredOwed_ = true;
      }
    }
    if (owed != 0) deferredWake_.notify_all();
    // Level-triggered: a claimed pass that leaves the line raised is followed by another.
    again = claimed;
  }
}

void tInterruptLine::deferredLoop() {
  std::unique_lock guard(stateLock_);
  deferredThreadId_ = std::this_thread::get_id();
  for (;;) {
    // Ends when a deferred call is owed or the line is destroyed.
    deferredWake_.wait(guard, [&] { return stop_ || deferredOwed_; });
    if (stop_) return;
    deferredOwed_ = false;
    for (u32 i = 0; i < kMaxConnections; ++i) {
      tConnection& slot = connections_[i];
      if (!slot.active || !slot.deferred) continue;
      slot.deferred = false;
      iSecondaryInterruptHandler* secondary = slot.secondary;
      runningDeferred_ = i;
      guard.unlock();
      if (secondary != nullptr) secondary->handleDeferredInterrupt();
      guard.lock();
      runningDeferred_ = kNone;
      deferredWake_.notify_all();
    }
  }
}

}  // namespace nIRQSV100
