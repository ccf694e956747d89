#pragma once
// Settings of the analog-output ground reference.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tAOGroundRefSettings : public tSettings<tAOGroundRefSettings, "nACQRT100::tAOGroundRefSettings"> {
 public:
  nRSLAY100::tGeneralIdentifier identifier;
  // Nonzero: the supervisor leaves the primitive alone.
  i32 groundRefIgnored = 0;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.identifier, self.groundRefIgnored, base(self));
  }
};

}  // namespace nACQRT100
