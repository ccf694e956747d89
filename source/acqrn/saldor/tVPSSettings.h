#pragma once
// Settings of the lab station's variable power supply.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"
#include "source/records/tVPSConfig.h"

namespace nACQRT100 {

class tVPSSettings : public tSettings<tVPSSettings, "nACQRT100::tVPSSettings"> {
 public:
  tVPSConfig config;
  nRSLAY100::tGeneralIdentifier identifier;
  // 0 shares the channel with other holders; any other number holds it alone, and only that holder
  // hears of the end of a run.
  u32 number = 1;

  u32 getReservationNumber() const { return number; }

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.config, self.identifier, self.number, base(self));
  }
};

}  // namespace nACQRT100
