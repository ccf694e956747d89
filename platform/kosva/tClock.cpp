#include "platform/kosva/tClock.h"

#include <atomic>
#include <chrono>
#include <thread>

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
}

bool tManualClock::waitFor(std::condition_variable& signal, std::unique_lock<std::mutex>& lock, u64 timeoutNs,
                           bool (*ready)(const void*), const void* context) {
  const u64 deadline = nowNs() + timeoutNs;
  while (!ready(context)) {
    if (nowNs() >= deadline) return false;
    const bool signalled =
        signal.wait_for(lock, std::chrono::milliseconds(idleRealMs_), [&] { return ready(context); });
    if (signalled) return true;
    std::scoped_lock guard(lock_);
    if (now_ < deadline) now_ = deadline;
  }
  return true;
}

}  // namespace nKOSVA
