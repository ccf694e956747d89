#pragma once
// Device-level settings registered by name for other modules.
#include "platform/obmod/tGUID.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tRemoteChildDeviceDisablerSettings
    : public tSettings<tRemoteChildDeviceDisablerSettings, "nACQRT100::tRemoteChildDeviceDisablerSettings"> {
 public:
  nOBMOD100::tGUID guid;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.guid, base(self));
  }
};

}  // namespace nACQRT100
