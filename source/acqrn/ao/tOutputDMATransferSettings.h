#pragma once
// Settings of the analog-output DMA transfer; the first four values go to the primitive as a block.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tOutputDMATransferSettings
    : public tSettings<tOutputDMATransferSettings, "nACQRT100::tOutputDMATransferSettings"> {
 public:
  // 0: a finite output that follows the end of the stream.
  i32 continuous = 0;
  // Nonzero: start waits for the DMA object's notification.
  u32 waitForNotification = 0;
  i32 word3 = 1;
  u32 word4 = 0;
  // Indexes in the supervisor map given to link.
  u32 dmaChannelSupervisorKey = 0xFFFFFFFF;
  u32 transferCoordinatorSupervisorKey = 0xFFFFFFFF;
  u32 timingControllerSupervisorKey = 0xFFFFFFFF;
  nRSLAY100::tGeneralIdentifier identifier;
  u32 bulkSampleWidth = 0xFFFFFFFF;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.continuous, self.waitForNotification, self.word3, self.word4, self.dmaChannelSupervisorKey,
           self.transferCoordinatorSupervisorKey, self.timingControllerSupervisorKey, self.identifier,
           self.bulkSampleWidth, base(self));
  }
};

}  // namespace nACQRT100
