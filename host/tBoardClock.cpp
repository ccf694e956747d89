#include "host/tBoardClock.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace nACQHOST {

namespace {

// Ticks of the board's clock, taken with the interrupt lock held.
class tTicks final : public nIRQSV100::iSynchronizedRoutine {
 public:
  tTicks(nACQSIM::tVirtualPciBoard& board, u32 count) : board_(board), count_(count) {}
  void runSynchronized() override { board_.step(count_); }

 private:
  nACQSIM::tVirtualPciBoard& board_;
  u32 count_;
};

}  // namespace

tBoardClock::tBoardClock(nACQSIM::tVirtualPciBoard& board, nIRQSV100::tInterruptLine& line,
                         std::function<void(u32 ticks)> alongside)
    : board_(board), line_(line), alongside_(std::move(alongside)), thread_([this] { run(); }) {}

tBoardClock::~tBoardClock() {
  running_ = false;
  thread_.join();
}

void tBoardClock::run() {
  using tClock = std::chrono::steady_clock;
  constexpr u64 kMaxTicksAtOnce = 64;
  constexpr auto kPatience = std::chrono::milliseconds(5);
  constexpr auto kPause = std::chrono::microseconds(20);
  tClock::time_point last = tClock::now();
  tClock::time_point waitingSince = last;
  bool waiting = false;
  while (running_) {
    const tClock::time_point now = tClock::now();
    if (board_.isInterruptRaised() && (!waiting || now - waitingSince < kPatience)) {
      if (!waiting) waitingSince = now;
      waiting = true;
      last = now;
      std::this_thread::sleep_for(kPause);
      continue;
    }
    waiting = false;
    const u64 due = u64(std::chrono::duration_cast<std::chrono::microseconds>(now - last).count()) *
                    kTicksPerSecond / 1000000;
    if (due == 0) {
      std::this_thread::sleep_for(kPause);
      continue;
    }
    const u32 ticks = u32(std::min(due, kMaxTicksAtOnce));
    tTicks routine(board_, ticks);
    line_.synchronize(routine);
    if (alongside_) alongside_(ticks);
    last = now;
    // The interrupt lock is not fair: on a slow machine the ticks would take it back at once, and a
    // thread that arms the board under the same lock could wait for it without end.
    std::this_thread::sleep_for(kPause);
  }
}

}  // namespace nACQHOST
