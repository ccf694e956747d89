#pragma once
// Settings of the USB boards' analog-output wait for the next sample clock.
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tAOWaitForNextSampleClockSettings
    : public tSettings<tAOWaitForNextSampleClockSettings, "nACQRT100::tAOWaitForNextSampleClockSettings"> {
 public:
  // Waits that skip the missed-clock test.
  u32 warmupSampleCount = 100;
  // Nonzero reports a missed sample clock as the warning 209802, 0 as the error -209802.
  u32 lateIsWarning = 0;
  // 0 sleeps on the primitive's sync object; otherwise polls.
  i32 pollingWait = 1;
  u32 timingControllerSupervisorKey = 0xFFFFFFFF;
  // Nonzero: the supervisor does not wait.
  u32 waitDisabled = 0;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.warmupSampleCount, self.lateIsWarning, self.pollingWait, self.timingControllerSupervisorKey,
           self.waitDisabled, base(self));
  }
};

}  // namespace nACQRT100
