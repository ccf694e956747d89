#pragma once
// Settings of the transfer that feeds a set of DACs, one per listed supervisor.
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tAO_DACTransferSettings
    : public tSettings<tAO_DACTransferSettings, "nACQRT100::tAO_DACTransferSettings"> {
 public:
  tAO_DACTransferSettings() = default;
  tAO_DACTransferSettings(const tAO_DACTransferSettings& other) : tAO_DACTransferSettings() { *this = other; }
  // Copies the external form and counts the copied keys into channelCount.
  tAO_DACTransferSettings& operator=(const tAO_DACTransferSettings& other) {
    if (this == &other) return *this;
    softwareActionsEnabled = other.softwareActionsEnabled;
    strobeAfterEachScan = other.strobeAfterEachScan;
    linkTimingController = other.linkTimingController;
    timingControllerKey = other.timingControllerKey;
    dacSupervisorKeys = other.dacSupervisorKeys;
    channelCount = static_cast<u32>(other.dacSupervisorKeys.size());
    tPrimitiveSettings::operator=(other);
    return *this;
  }

  // Set by assignment only; not part of the external form.
  u32 channelCount = 0;
  // Nonzero registers the done and error events and writes a done event at stop.
  u32 softwareActionsEnabled = 0;
  // Nonzero strobes the timing controller after each pass of samples.
  u32 strobeAfterEachScan = 0;
  u32 linkTimingController = 0;
  // Index of the analog-output timing controller supervisor in the map given to link.
  u32 timingControllerKey = 0xFFFFFFFF;
  // Indexes of the DAC supervisors, in the order each pass of samples is written.
  nKOSVA::tVector<u32> dacSupervisorKeys;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.softwareActionsEnabled, self.strobeAfterEachScan, self.linkTimingController,
           self.timingControllerKey, self.dacSupervisorKeys, base(self));
  }
};

}  // namespace nACQRT100
