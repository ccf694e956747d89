#pragma once
// The report-once latch of a transfer primitive: the worker, the drain and the error events race to
// end a transfer, and whoever receives the final status must hear only the first of them. Arm opens
// the latch; a report closes it.
#include <atomic>
#include <utility>

#include "platform/ertrc/tStatus2.h"
#include "platform/kosva/tSync.h"

namespace nACQPM {

class tTransferReport {
 public:
  // Closed until the first open; -50150 when the lock cannot be opened.
  explicit tTransferReport(nERTRC100::tStatus2& status, u32 closed = 1);
  ~tTransferReport();
  tTransferReport(const tTransferReport&) = delete;
  tTransferReport& operator=(const tTransferReport&) = delete;

  bool hasLock() const { return lock_ != nullptr; }
  void open() { reported_.store(0); }
  u32 isReported() const { return reported_.load(); }

  // Under the lock: when there is a recipient and the latch is open, the latch closes and
  // `deliver()` runs; without a recipient the latch stays open. Errors of the lock land in `status`.
  template <class Deliver>
  void send(bool hasRecipient, Deliver&& deliver, nERTRC100::tStatus2& status) {
    if (lock_ == nullptr || !hasRecipient) return;
    i32 code = nERTRC100::kStatusSuccess;
    {
      nKOSVA::tSyncLockGuard guard(*lock_, &code);
      if (guard.isHeld() && claim()) std::forward<Deliver>(deliver)();
    }
    if (code < 0) status.raise(code);
  }
  // Without the lock, for the interrupt level: closes the latch and answers whether it was open.
  bool claim() { return reported_.exchange(1) == 0; }

 private:
  nKOSVA::tSync* lock_ = nullptr;
  std::atomic<u32> reported_;
};

}  // namespace nACQPM
