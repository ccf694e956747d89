#include "host/tBoardClock.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <utility>

namespace nACQHOST {

namespace {

using tClock = std::chrono::steady_clock;
constexpr auto kPause = std::chrono::microseconds(20);

// Ticks of the paced clock, one at a time, taken with the interrupt lock held.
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
                         std::function<void(u32 ticks)> alongside, tPace pace)
    : board_(board), line_(line), alongside_(std::move(alongside)), thread_([this, pace] {
        if (pace == tPace::paced) return runPaced();
        runFree();
      }) {}

tBoardClock::~tBoardClock() {
  running_ = false;
  thread_.join();
}

double tBoardClock::cpuSeconds() {
  clockid_t id{};
  timespec spent{};
  if (pthread_getcpuclockid(thread_.native_handle(), &id) != 0 || clock_gettime(id, &spent) != 0) return 0;
  return double(spent.tv_sec) + double(spent.tv_nsec) * 1e-9;
}

void tBoardClock::runPaced() {
  constexpr u64 kMaxTicksAtOnce = 64;
  constexpr auto kPatience = std::chrono::milliseconds(5);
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

void tBoardClock::runFree() {
  // About the board's FIFO: a round converts at most this many scans, however freely the DMA runs.
  constexpr u32 kTicksAtOnce = 4096;
  constexpr auto kPatience = std::chrono::milliseconds(5);
  // A board that stopped moving is asked again at once for this long, then at the paced clock's pace.
  constexpr auto kEager = std::chrono::milliseconds(1);
  tClock::time_point moved = tClock::now();
  while (running_) {
    // A round begins between two passes of the interrupt handlers and runs beside the next, as a board
    // converts and its DMA channel goes on to the next block while its driver still serves the last.
    auto betweenPasses = [] {};
    nIRQSV100::tSynchronizedCall waitForPass(betweenPasses);
    line_.synchronize(waitForPass);
    const bool movedNow = board_.stepAtOnce(kTicksAtOnce);
    if (alongside_) alongside_(kTicksAtOnce);
    const tClock::time_point now = tClock::now();
    if (movedNow) moved = now;
    // Serving the interrupt is the consumer's part: while it stands, a DMA channel waits for its
    // acknowledge and the FIFO behind it fills. The clock sleeps until a write may have served it, and
    // leaves the processor to the consumer.
    for (;;) {
      const u64 seen = board_.writes();
      if (!running_ || !board_.isInterruptRaised() || tClock::now() - now >= kPatience) break;
      board_.waitForWrite(seen, kPause);
    }
    // A board that moves gives the processor up for a moment only; one that stands is asked less often.
    if (now - moved < kEager) {
      std::this_thread::yield();
    } else {
      std::this_thread::sleep_for(kPause);
    }
  }
}

}  // namespace nACQHOST
