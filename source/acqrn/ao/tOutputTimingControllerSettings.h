#pragma once
// Settings of the USB boards' analog-output timing controller: the output timing record.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"
#include "source/records/tOutputTimingConfig.h"

namespace nACQRT100 {

class tOutputTimingControllerSettings
    : public tSettings<tOutputTimingControllerSettings, "nACQRT100::tOutputTimingControllerSettings"> {
 public:
  tOutputTimingConfig timing;
  nRSLAY100::tGeneralIdentifier identifier;
  u32 word3 = 0xFFFFFFFF;
  u32 word4 = 0;
  // Nonzero: the runtime value and the output position stay with the supervisor.
  u32 runtimeAccessDisabled = 0;
  // Nonzero: commit fails.
  u32 commitRefused = 0;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.timing, self.identifier, self.word3, self.word4, self.runtimeAccessDisabled,
           self.commitRefused, base(self));
  }
};

}  // namespace nACQRT100
