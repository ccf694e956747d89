#include "platform/kosva/tClock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

namespace nKOSVA {
namespace {

class tSteadyClock final : public iClock {
 public:
  u64 nowNs() override {
    return static_cast<u64>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count());
  }
  void sleepNs(u64 duration) override { std::this_thread::sleep_for(std::chrono::nanoseconds(duration)); }
  void spinNs(u64 duration) override {
    const u64 end = nowNs() + duration;
    while (nowNs() < end) std::this_thread::yield();
  }
  bool waitFor(std::condition_variable& signal, std::unique_lock<std::mutex>& lock, u64 timeoutNs,
               bool (*ready)(const void*), const void* context) override {
    return signal.wait_for(lock, std::chrono::nanoseconds(timeoutNs), [&] { return ready(context); });
  }
};

tSteadyClock steadyClock;
std::atomic<iClock*> current{&steadyClock};

}  // namespace

iClock& clock() { return *current.load(); }

tClockOverride::tClockOverride(iClock& replacement) : previous_(current.exchange(&replacement)) {}
tClockOverride::~tClockOverride() { current.store(previous_); }

u64 tManualClock::nowNs() {
  std::scoped_lock guard(lock_);
  return now_;
}

void tManualClock::advanceNs(u64 duration) {
  std::scoped_lock guard(lock_);
  now_ += duration;
  wakeReached();
}

bool tManualClock::reached(const tWaiter& waiter) {
  std::scoped_lock guard(lock_);
  return now_ >= waiter.deadline;
}

u64 tManualClock::changes() {
  std::scoped_lock guard(lock_);
  return changes_;
}

void tManualClock::wakeReached() {
  for (const tWaiter* each = waiters_; each != nullptr; each = each->next) {
    if (now_ >= each->deadline) each->signal->notify_all();
  }
}

void tManualClock::jumpIfIdle(u64 seen) {
  std::scoped_lock guard(lock_);
  // Another wait began or ended meanwhile: its thread is at work, and may be about to wait again with
  // an earlier deadline.
  if (changes_ != seen) return;
  u64 earliest = ~u64{0};
  for (const tWaiter* each = waiters_; each != nullptr; each = each->next)
    earliest = std::min(earliest, each->deadline);
  // A wait whose deadline has come but whose thread has not yet run holds the clock where it is.
  if (earliest <= now_) return;
  now_ = earliest;
  wakeReached();
}

// The caller's lock is taken before lock_, never after: the clock only notifies a waiter's signal,
// which needs no lock.
bool tManualClock::waitFor(std::condition_variable& signal, std::unique_lock<std::mutex>& lock, u64 timeoutNs,
                           bool (*ready)(const void*), const void* context) {
  tWaiter self{0, &signal, nullptr};
  {
    std::scoped_lock guard(lock_);
    self.deadline = now_ + std::min(timeoutNs, ~u64{0} - now_);
    self.next = std::exchange(waiters_, &self);
    ++changes_;
  }
  bool satisfied = ready(context);
  while (!satisfied && !reached(self)) {
    const u64 seen = changes();
    if (!signal.wait_for(lock, std::chrono::milliseconds(idleRealMs_),
                         [&] { return ready(context) || reached(self); }))
      jumpIfIdle(seen);
    satisfied = ready(context);
  }
  std::scoped_lock guard(lock_);
  tWaiter** link = &waiters_;
  while (*link != &self) link = &(*link)->next;
  *link = self.next;
  ++changes_;
  return satisfied;
}

}  // namespace nKOSVA
