#pragma once
// Settings of the analog-output immediate transfer, which writes each update to every DAC of a list.
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tAOImmedTransferSettings
    : public tSettings<tAOImmedTransferSettings, "nACQRT100::tAOImmedTransferSettings"> {
 public:
  // Bytes between the samples of consecutive channels in the caller's buffer.
  u32 sampleStride = 0;
  // Nonzero, unless strobeSuppressed: the timing controller is strobed after each update.
  u32 strobeAfterEachSample = 0;
  u32 strobeSuppressed = 0;
  // Indexes in the supervisor map given to link.
  u32 dacSupervisorKey = 0xFFFFFFFF;
  u32 timingControllerSupervisorKey = 0xFFFFFFFF;
  // The class name by which the supervisor's reserver takes its primitive.
  nKOSVA::tString factoryClassName;
  // Nonzero: no done events.
  u32 doneEventInhibit = 0;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.sampleStride, self.strobeAfterEachSample, self.strobeSuppressed, self.dacSupervisorKey,
           self.timingControllerSupervisorKey, self.factoryClassName, self.doneEventInhibit, base(self));
  }
};

}  // namespace nACQRT100
