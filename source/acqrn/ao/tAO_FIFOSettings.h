#pragma once
// Settings of the analog-output FIFO.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tAO_FIFOSettings : public tSettings<tAO_FIFOSettings, "nACQRT100::tAO_FIFOSettings"> {
 public:
  u32 word1 = 0;
  // The FIFO's condition code, 0 to 3; in modes 1 and 2 the FIFO is refilled in blocks.
  i32 transferCondition = 0;
  // The transfer path: 0 DMA, 1 a readable stream, 2 the primitive's own writes.
  i32 dataSourceKind = 0;
  u32 word4 = 1;
  // Nonzero forces condition 2 and sets the FIFO's mode bit.
  u32 fifoMode = 0;
  // On path 2: nonzero ends each write with the update strobe.
  u32 fifoOption = 0;
  u32 secondaryCondition = 1;
  // Samples the refill moves into the FIFO.
  u64 sampleCount = 0;
  // Indexes in the supervisor map given to link: DMA coordinator or readable stream, a second
  // supervisor, the DMA channel.
  u32 sourceKey = 0;
  u32 secondaryKey = 0;
  u32 dmaChannelKey = 0;
  // The output channels in output order.
  nKOSVA::tVector<u32> channels;
  nRSLAY100::tGeneralIdentifier identifier;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.word1, self.transferCondition, self.dataSourceKind, self.word4, self.fifoMode,
           self.fifoOption, self.secondaryCondition, self.sampleCount, self.sourceKey, self.secondaryKey,
           self.dmaChannelKey, self.channels, self.identifier, base(self));
  }
};

}  // namespace nACQRT100
