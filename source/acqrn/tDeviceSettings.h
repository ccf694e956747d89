/*
 * Defines three settings types that add a few plain fields to tSettings, each with an items
 * template that passes those fields and then the base part to a stream.
 */
#pragma once
// Device-level settings: registered by name for other modules and the batch supervisor.
#include "platform/obmod/tGUID.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tRemoteChildDeviceDisablerSettings
    : public tSettings<tRemoteChildDeviceDisablerSettings, "nACQRT100::tRemoteChildDeviceDisablerSettings"> {
 public:
  nOBMOD100::tGUID guid;

  // Self is deduced, so one list can serve both const and mutable settings. The stream receives
  // the fields in the order written here, so reordering them changes what it sees.
  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.guid, base(self));
  }
};

class tRemotingCalibrationManagerSettings
    : public tSettings<tRemotingCalibrationManagerSettings,
                       "nACQRT100::tRemotingCalibrationManagerSettings"> {
 public:
  u32 word1 = 0;
  nOBMOD100::tGUID guid;
  nKOSVA::tString name;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.word1, self.guid, self.name, base(self));
  }
};

class tVanticBatchSettings : public tSettings<tVanticBatchSettings, "nACQRT100::tVanticBatchSettings"> {
 public:
  // The construction parameter of the supervisor's packet batch.
  u32 batchParameter = 0;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.batchParameter, base(self));
  }
};

}  // namespace nACQRT100
