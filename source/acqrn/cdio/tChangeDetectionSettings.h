#pragma once
// Settings of change detection.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tChangeDetectionSettings
    : public tSettings<tChangeDetectionSettings, "nACQRT100::tChangeDetectionSettings"> {
 public:
  // Indexes in the map given to link, 0xFFFFFFFF for none: a digital readable supervisor, a
  // correlated-input DMA transfer supervisor, a scheduler-action supervisor.
  u32 readableSupervisorKey = 0xFFFFFFFF;
  u32 transferSupervisorKey = 0xFFFFFFFF;
  u32 schedulerSupervisorKey = 0xFFFFFFFF;
  nRSLAY100::tGeneralIdentifier identifier;
  // The lines whose rising and falling edges are detected.
  u32 edgeLinesA = 0;
  u32 edgeLinesB = 0;
  // Nonzero: no done events.
  u32 streamDisabled = 0;
  u32 sampleBytes = 0;
  // Nonzero stops reading once sampleLimit changes have been read.
  u32 finite = 0;
  u64 sampleLimit = 0;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.readableSupervisorKey, self.transferSupervisorKey, self.schedulerSupervisorKey,
           self.identifier, self.edgeLinesA, self.edgeLinesB, self.streamDisabled, self.sampleBytes,
           self.finite, self.sampleLimit, base(self));
  }
};

}  // namespace nACQRT100
