#pragma once
// Settings of the analog-input subsystem.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tAISubsystemSettings : public tSettings<tAISubsystemSettings, "nACQRT100::tAISubsystemSettings"> {
 public:
  // The transfer driven: 0 immediate, 1 interrupt, 2 immediate DMA, 3 DMA.
  i32 subsystemConfig = -1;
  nRSLAY100::tGeneralIdentifier identifier;
  // The supervisor's start flag: 0 refuses the start code.
  u32 startSupported = 1;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.subsystemConfig, self.identifier, self.startSupported, base(self));
  }
};

}  // namespace nACQRT100
