#pragma once
// Settings of the analog-input wait for the next sample clock.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tAI_WFNSCSettings : public tSettings<tAI_WFNSCSettings, "nACQRT100::tAI_WFNSCSettings"> {
 public:
  // Nonzero reports a missed sample clock as the warning 209802, 0 as the error -209802.
  i32 lateIsWarning = 0;
  // Nonzero waits by polling, 0 on the timing controller's event.
  i32 pollingWait = 1;
  // Waits after which missed sample clocks are checked for.
  u32 warmupSampleCount = 100;
  // Nonzero waits for the next clock before reporting a missed one.
  u32 waitWhenLate = 1;
  // Kept by the supervisor: nonzero makes its wait codes do nothing.
  u32 waitDisabled = 0;
  nRSLAY100::tGeneralIdentifier identifier;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.lateIsWarning, self.pollingWait, self.warmupSampleCount, self.waitWhenLate, self.waitDisabled,
           self.identifier, base(self));
  }
};

}  // namespace nACQRT100
