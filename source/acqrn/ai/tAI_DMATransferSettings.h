#pragma once
// Settings of the analog-input DMA transfer, register-level and over USB bulk.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tAI_DMATransferSettings
    : public tSettings<tAI_DMATransferSettings, "nACQRT100::tAI_DMATransferSettings"> {
 public:
  u32 transferConfig = 0;
  nRSLAY100::tGeneralIdentifier identifier;
  // The USB endpoint that the bulk transfer reserves besides its primitive.
  nRSLAY100::tGeneralIdentifier endpointIdentifier;
  // Indexes in the supervisor map given to link.
  u32 deviceFIFOSupervisorKey = 0xFFFFFFFF;
  u32 dmaChannelSupervisorKey = 0xFFFFFFFF;
  u32 transferCoordinatorSupervisorKey = 0xFFFFFFFF;
  // Nonzero reads through the device FIFO in whole multiples of its block size.
  u32 useFIFOSampleSource = 0;
  u32 doneEventEnabled = 0;
  u32 doneEventInhibit = 0;
  // The endpoint's transfer size is 8 x this value.
  u32 bulkSampleWidth = 0;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.transferConfig, self.identifier, self.endpointIdentifier, self.deviceFIFOSupervisorKey,
           self.dmaChannelSupervisorKey, self.transferCoordinatorSupervisorKey, self.useFIFOSampleSource,
           self.doneEventEnabled, self.doneEventInhibit, self.bulkSampleWidth, base(self));
  }
};

}  // namespace nACQRT100
