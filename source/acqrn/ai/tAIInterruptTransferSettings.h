#pragma once
// Settings of the analog-input interrupt transfer.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tAIInterruptTransferSettings
    : public tSettings<tAIInterruptTransferSettings, "nACQRT100::tAIInterruptTransferSettings"> {
 public:
  // Indexes in the supervisor map given to link: the stream that takes the data, the device FIFO.
  u32 streamSupervisorKey = 0xFFFFFFFF;
  u32 deviceFIFOSupervisorKey = 0;
  nRSLAY100::tGeneralIdentifier identifier;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.streamSupervisorKey, self.deviceFIFOSupervisorKey, self.identifier, base(self));
  }
};

}  // namespace nACQRT100
