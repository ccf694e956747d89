#pragma once
// One PCI board of the second family on the virtual board, with its bus resources as the device
// builds them, every write register settled so that traces show changes only.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "simulator/pci/tVirtualPciBoard.h"
#include "source/acqpm/tListenerList.h"
#include "tests/support/accessTrace.h"
#include "tests/support/tZarvoDevice.h"

namespace nACQTEST {

class tZarvoBoard : public ::testing::Test, protected tZarvoDevice<nACQSIM::tVirtualPciBoard> {
 protected:
  explicit tZarvoBoard(i32 dmaChannels = 0) : tZarvoDevice(dmaChannels) {
    for (u32 i = 0; i < nACQRT100::tZarvoMap::kRegisterCount; ++i)
      map().flush(nACQRT100::nZarvo::tRegister{i}, 0, &status_);
    board_.clearLog();
  }

  nACQRT100::tZarvo& map() { return *resources_->map(); }
  nACQPM::tZarvoInterruptDispatcher& dispatcher() { return *resources_->dispatcher(); }
  std::vector<tAccess> log() { return board_.accessLog(tSpaceId::controller); }
  std::vector<tAccess> logWithFlushes() {
    std::vector<tAccess> all = board_.accessLog();
    std::erase_if(all, [](const tAccess& a) { return a.space != tSpaceId::controller && a.width != 0; });
    return all;
  }
};

// A listener that counts its calls and answers a fixed value to the primary one.
class tCountingListener final : public nACQPM::iPrimitiveListener {
 public:
  explicit tCountingListener(u32 answer = 0, i32 error = 0) : answer_(answer), error_(error) {}
  u32 handleInterrupt(nACQPM::tPrimitive* source, nERTRC100::tStatus2& status) override {
    lastSource = source;
    if (error_ != 0) status.raise(error_);
    primary.fetch_add(1);
    return answer_;
  }
  void handleDeferred(nACQPM::tPrimitive* /*source*/, nERTRC100::tStatus2& /*status*/) override {
    deferred.fetch_add(1);
  }
  // Waits, at most ten seconds, for the count to reach `n`: the board's interrupt thread calls.
  static bool reaches(const std::atomic<u32>& count, u32 n) {
    for (int i = 0; i < 10000 && count.load() < n; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return count.load() >= n;
  }
  std::atomic<u32> primary{0};
  std::atomic<u32> deferred{0};
  nACQPM::tPrimitive* lastSource = nullptr;

 private:
  u32 answer_;
  i32 error_;
};

}  // namespace nACQTEST
