#pragma once
// Settings of the analog-output interrupt transfer, which fills the device from a readable stream.
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tAOInterruptTransferSettings
    : public tSettings<tAOInterruptTransferSettings, "nACQRT100::tAOInterruptTransferSettings"> {
 public:
  // Samples of a finite output.
  u64 totalSamples = 0;
  u32 samplesPerPass = 0;
  // Used instead of samplesPerPass when alternateEnabled is nonzero.
  u32 alternateSamplesPerPass = 0;
  u32 maxSamplesPerInterrupt = 0;
  // 0: a finite output of totalSamples.
  i32 continuous = 0;
  u32 word6 = 0;
  u32 firstFillSamples = 0;
  u32 alternateEnabled = 0;
  // Indexes in the supervisor map given to link.
  u32 timingControllerSupervisorKey = 0xFFFFFFFF;
  u32 outputBufferSupervisorKey = 0xFFFFFFFF;
  nKOSVA::tString factoryClassName;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.totalSamples, self.samplesPerPass, self.alternateSamplesPerPass, self.maxSamplesPerInterrupt,
           self.continuous, self.word6, self.firstFillSamples, self.alternateEnabled,
           self.timingControllerSupervisorKey, self.outputBufferSupervisorKey, self.factoryClassName,
           base(self));
  }
};

}  // namespace nACQRT100
