#pragma once
// Cancels what a target runs once it has taken longer than a user would wait, as a user gives up on a
// run whose board went quiet or on a request that waits for it: an input that starves a task would
// otherwise have it wait out its stall limit, ten seconds, or for ever where a wait has none. What is
// cancelled must end; a run or a request that does not is a hang all the same.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/kosva/kosvaTypes.h"

namespace nFuzz {

class tGiveUp {
 public:
  static constexpr u32 kAfterRealMs = 2000;
  // How long what was cancelled may take to end before it counts as a hang: far more than a
  // sanitized stop takes on a loaded machine.
  static constexpr u32 kCancelEndsRealMs = 10000;

  // `cancel` is called, on a thread of its own, once kAfterRealMs of real time have passed and the
  // object still stands. Still standing kCancelEndsRealMs after that, the process aborts: what was
  // cancelled did not end, which is the finding.
  explicit tGiveUp(std::function<void()> cancel)
      : cancel_(std::move(cancel)), thread_([this] {
          std::unique_lock guard(lock_);
          const auto done = [this] { return done_; };
          if (ended_.wait_for(guard, std::chrono::milliseconds(kAfterRealMs), done)) return;
          guard.unlock();
          cancel_();
          guard.lock();
          if (ended_.wait_for(guard, std::chrono::milliseconds(kCancelEndsRealMs), done)) return;
          std::fprintf(stderr, "a cancel did not end what it cancelled within %u ms\n", kCancelEndsRealMs);
          std::abort();
        }) {}
  ~tGiveUp() {
    {
      std::lock_guard guard(lock_);
      done_ = true;
    }
    ended_.notify_all();
    thread_.join();
  }
  tGiveUp(const tGiveUp&) = delete;
  tGiveUp& operator=(const tGiveUp&) = delete;

 private:
  std::function<void()> cancel_;
  std::mutex lock_;  // guards done_
  std::condition_variable ended_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace nFuzz
