#pragma once
// Cancels what a target runs once it has taken longer than a user would wait, as a user gives up on a
// run whose board went quiet or on a request that waits for it: an input that starves a task would
// otherwise have it wait out its stall limit, ten seconds, or for ever where a wait has none. What is
// cancelled must end; a run or a request that does not is a hang all the same.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/kosva/kosvaTypes.h"

namespace nFuzz {

class tGiveUp {
 public:
  static constexpr u32 kAfterRealMs = 2000;

  // `cancel` is called, on a thread of its own, once kAfterRealMs of real time have passed and the
  // object still stands.
  explicit tGiveUp(std::function<void()> cancel)
      : cancel_(std::move(cancel)), thread_([this] {
          std::unique_lock guard(lock_);
          if (ended_.wait_for(guard, std::chrono::milliseconds(kAfterRealMs), [this] { return done_; }))
            return;
          guard.unlock();
          cancel_();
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
