#pragma once
// Settings of the correlated digital interrupt transfers: the output twin adds a prefill count.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

// The values both twins hand their primitive.
struct tCorrelatedInterruptTransfer {
  // Indexes in the map given to link: the stream that takes or supplies the samples, the FIFO.
  u32 sourceKey = 0xFFFFFFFF;
  u32 fifoSupervisorKey = 0;
  u32 maxSamplesPerPass = 0;
  // 1 makes the transfer finite.
  i32 sampleMode = 3;
  u32 blockSamples = 0;
  u32 targetSamples = 0;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.sourceKey, self.fifoSupervisorKey, self.maxSamplesPerPass, self.sampleMode, self.blockSamples,
           self.targetSamples);
  }
};

class tCDIInterruptTransferSettings
    : public tSettings<tCDIInterruptTransferSettings, "nACQRT100::tCDIInterruptTransferSettings"> {
 public:
  tCorrelatedInterruptTransfer transfer;
  nRSLAY100::tGeneralIdentifier identifier;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.transfer, self.identifier, base(self));
  }
};

class tCDOInterruptTransferSettings
    : public tSettings<tCDOInterruptTransferSettings, "nACQRT100::tCDOInterruptTransferSettings"> {
 public:
  tCorrelatedInterruptTransfer transfer;
  u32 prefillSamples = 0;
  nRSLAY100::tGeneralIdentifier identifier;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.transfer, self.prefillSamples, self.identifier, base(self));
  }
};

}  // namespace nACQRT100
