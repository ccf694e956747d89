#pragma once
// The time source behind every platform wait, sleep and timebase. Tests install a manual clock so
// that nothing sleeps through a time-out or a settling time.
#include <condition_variable>
#include <mutex>

#include "platform/kosva/kosvaTypes.h"

namespace nKOSVA {

class iClock {
 public:
  virtual ~iClock() = default;
  virtual u64 nowNs() = 0;
  virtual void sleepNs(u64 duration) = 0;
  // Busy-waits; a clock that is not the machine's may treat it as a sleep.
  virtual void spinNs(u64 duration) { sleepNs(duration); }
  // Waits on `signal` until `ready()` or until `timeoutNs` has passed on this clock; answers ready().
  // `lock` is held on entry and on return.
  virtual bool waitFor(std::condition_variable& signal, std::unique_lock<std::mutex>& lock, u64 timeoutNs,
                       bool (*ready)(const void*), const void* context) = 0;
};

// The clock in force; the steady clock of the machine unless a test installed another.
iClock& clock();

// Installs a clock for as long as the scope object lives.
class tClockOverride {
 public:
  explicit tClockOverride(iClock& clock);
  ~tClockOverride();
  tClockOverride(const tClockOverride&) = delete;
  tClockOverride& operator=(const tClockOverride&) = delete;

 private:
  iClock* previous_;
};

// A clock that moves only when told to, or when somebody sleeps on it. A sleep moves it by at least
// 1 ns, as even an empty sleep takes time on a machine, so a loop of them always ends. A wait that nobody
// satisfies for `idleRealMs` real milliseconds jumps the clock to its deadline, so time-outs arrive at once
// while a wait that another thread is about to satisfy still sees the signal.
class tManualClock final : public iClock {
 public:
  explicit tManualClock(u32 idleRealMs = 20) : idleRealMs_(idleRealMs) {}

  u64 nowNs() override;
  void sleepNs(u64 duration) override { advanceNs(duration == 0 ? 1 : duration); }
  bool waitFor(std::condition_variable& signal, std::unique_lock<std::mutex>& lock, u64 timeoutNs,
               bool (*ready)(const void*), const void* context) override;
  void advanceNs(u64 duration);

 private:
  std::mutex lock_;
  u64 now_ = 0;
  u32 idleRealMs_;
};

}  // namespace nKOSVA
