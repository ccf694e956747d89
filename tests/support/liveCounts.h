#pragma once
// What a test counts to show that work gave back everything it took: the platform allocator's live
// blocks and the platform's live threads, each read once the module's workers have let go.
#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/kosva/memory.h"
#include "platform/kosva/tThreadControllerFactory.h"
#include "platform/vntlb/iMessageDispatcher.h"
#include "platform/vntlb/tRequestTransfer.h"

namespace nACQTEST {

inline constexpr std::chrono::milliseconds kSettlingPatience{5000};

// Polls `now` until it gives `expected`, for at most `patience`; answers what it last gave.
template <class Reading>
u64 settled(u64 expected, Reading now, std::chrono::milliseconds patience = kSettlingPatience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  u64 seen = now();
  while (seen != expected && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    seen = now();
  }
  return seen;
}

// The platform allocator's live blocks, without the message buffers and reply objects the firmware's
// transfers keep for later calls, whose number follows how many were ever out at once.
inline u64 liveBlocks() {
  nVNTLB100::tRequestTransfer::freeStoredMessages();
  nVNTLB100::tMessageDispatcherFactory::freeKeptReplies();
  return nKOSVA::tAllocationControl::liveBlocks();
}

// The live blocks once they have settled at `expected`: a worker of the module may hold a block for a
// moment beside the test. Answers what it last saw, after at most a few seconds.
inline u64 settledLiveBlocks(u64 expected) {
  return settled(expected, [] { return liveBlocks(); });
}

// The live blocks that stay while a device is idle: the least count over a few of a polled board's
// event polls, each of which holds a message and its reply while it is out. The count a run must
// return to.
inline u64 restingLiveBlocks() {
  // A little more than two of the polled dispatcher's 50 ms periods.
  constexpr auto kPolls = std::chrono::milliseconds(120);
  const auto deadline = std::chrono::steady_clock::now() + kPolls;
  u64 least = liveBlocks();
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    least = std::min(least, liveBlocks());
  }
  return least;
}

inline u64 liveThreads() { return nKOSVA::tThreadControllerFactory::liveCount(); }

// The platform's live threads once they have settled at `expected`, as settledLiveBlocks.
inline u64 settledThreads(u64 expected) { return settled(expected, liveThreads); }

}  // namespace nACQTEST
