#pragma once
// The virtual PCI board's clock, on a thread of its own. It keeps the pace of a sample clock, and like
// the board's FIFO it waits for the consumer: it ticks only between the passes of the interrupt
// handlers, and while the board's interrupt is raised it stands still for a while, so that a transfer
// that moves the FIFO by interrupt keeps up however loaded the machine is, as it would beside a real
// sample clock. Time spent waiting is not made up afterwards.
//
// For a measurement of rates the clock can run free instead: each round advances the board by many
// ticks at once (tVirtualPciBoard::stepAtOnce), so that it converts as many scans as its FIFO and DMA
// engine can take, and the next round follows as soon as the consumer has served the interrupt. A
// round begins between two passes of the interrupt handlers but runs beside the next, as a board goes
// on converting while its driver serves it. The board then goes as fast as it is served.
#include <atomic>
#include <functional>
#include <thread>

#include "platform/irqsv/tInterruptLine.h"
#include "simulator/pci/tVirtualPciBoard.h"

namespace nACQHOST {

class tBoardClock {
 public:
  static constexpr u64 kTicksPerSecond = 100000;
  enum class tPace : u8 { paced, free };

  // Starts ticking `board`, each paced round's ticks taken with `line`'s interrupt lock held; `alongside`,
  // when given, is handed the count of each round's ticks after them, on the clock's thread.
  tBoardClock(nACQSIM::tVirtualPciBoard& board, nIRQSV100::tInterruptLine& line,
              std::function<void(u32 ticks)> alongside = {}, tPace pace = tPace::paced);
  // Stops the clock between two rounds.
  ~tBoardClock();
  tBoardClock(const tBoardClock&) = delete;
  tBoardClock& operator=(const tBoardClock&) = delete;

  // The processor time the clock's thread has taken so far, in seconds.
  double cpuSeconds();

 private:
  void runPaced();
  void runFree();

  nACQSIM::tVirtualPciBoard& board_;
  nIRQSV100::tInterruptLine& line_;
  const std::function<void(u32 ticks)> alongside_;
  std::atomic<bool> running_{true};
  std::thread thread_;
};

}  // namespace nACQHOST
