#pragma once
// A supervisor that offers its callers a wait for the next sample clock of a running task.
#include "platform/ertrc/tStatus2.h"

namespace nACQRT100 {

class iSampleClockWaiter {
 public:
  // Blocks until the next sample clock, a time-out or a cancel; the wait's outcome goes into status.
  virtual void waitForNextSampleClock(nERTRC100::tStatus2& status) = 0;

 protected:
  ~iSampleClockWaiter() = default;
};

}  // namespace nACQRT100
