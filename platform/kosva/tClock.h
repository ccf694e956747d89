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
// 1 ns, as even an empty sleep takes time on a machine, so a loop of them always ends. Once a wait has
// gone unsatisfied for `idleRealMs` real milliseconds in which no other wait on the clock began or
// ended, the clock jumps to the earliest deadline of all the waits under way and wakes the waits that
// deadline ends: time-outs arrive at once, but in their order, so a thread that waits for another's
// periodic work (a poll, say) sees that work done before its own, longer time-out; and a wait that
// another thread is about to satisfy still sees the signal.
class tManualClock final : public iClock {
 public:
  explicit tManualClock(u32 idleRealMs = 20) : idleRealMs_(idleRealMs) {}

  u64 nowNs() override;
  void sleepNs(u64 duration) override { advanceNs(duration == 0 ? 1 : duration); }
  bool waitFor(std::condition_variable& signal, std::unique_lock<std::mutex>& lock, u64 timeoutNs,
               bool (*ready)(const void*), const void* context) override;
  void advanceNs(u64 duration);

 private:
  // A wait under way, on its waiter's stack, listed from its start to its end.
  struct tWaiter {
    u64 deadline;
    std::condition_variable* signal;
    tWaiter* next;
  };

  bool reached(const tWaiter& waiter);
  u64 changes();
  // Wakes the waits whose deadline the clock has reached. lock_ is held.
  void wakeReached();
  // Moves the clock to the earliest deadline under way, unless a wait began or ended since `seen`.
  void jumpIfIdle(u64 seen);

  std::mutex lock_;  // guards the members below
  u64 now_ = 0;
  tWaiter* waiters_ = nullptr;
  u64 changes_ = 0;  // counts the waits begun and ended
  u32 idleRealMs_;
};

}  // namespace nKOSVA
