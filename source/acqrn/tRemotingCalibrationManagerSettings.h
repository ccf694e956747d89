/*
 * Groups a word, a GUID and a name whose external form is the item list below.
 */
#pragma once
// Device-level settings registered by name for other modules.
#include "platform/obmod/tGUID.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tRemotingCalibrationManagerSettings
    : public tSettings<tRemotingCalibrationManagerSettings,
                       "nACQRT100::tRemotingCalibrationManagerSettings"> {
 public:
  u32 word1 = 0;
  nOBMOD100::tGUID guid;
  nKOSVA::tString name;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    // Writing and reading both follow this order, so moving an item changes the external form.
    stream(self.word1, self.guid, self.name, base(self));
  }
};

}  // namespace nACQRT100
