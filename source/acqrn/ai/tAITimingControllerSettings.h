#pragma once
// Settings of the analog-input timing controller: the timing record, streamed with its block.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"
#include "source/records/tAITimingConfig.h"

namespace nACQRT100 {

class tAITimingControllerSettings
    : public tSettings<tAITimingControllerSettings, "nACQRT100::tAITimingControllerSettings"> {
 public:
  tAITimingConfig timing;
  nRSLAY100::tGeneralIdentifier identifier;
  // Index of a scheduler-action supervisor in the map given to link; 0xFFFFFFFF links none.
  u32 schedulerActionSupervisorKey = 0xFFFFFFFF;
  u32 word6 = 0xFFFFFFFF;
  u32 word7 = 0xFFFFFFFF;
  u32 word8 = 0xFFFFFFFF;
  u32 word9 = 1;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.timing, self.timing.blockPresent, self.timing.block, self.identifier,
           self.schedulerActionSupervisorKey, self.word6, self.word7, self.word8, self.word9, base(self));
  }
};

}  // namespace nACQRT100
