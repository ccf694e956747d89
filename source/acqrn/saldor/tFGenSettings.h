#pragma once
// Settings of the lab station's function generator.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"
#include "source/records/tFGenConfig.h"

namespace nACQRT100 {

class tFGenSettings : public tSettings<tFGenSettings, "nACQRT100::tFGenSettings"> {
 public:
  tFGenConfig config;
  nRSLAY100::tGeneralIdentifier identifier;
  // 0 shares the generator with other holders; any other number holds it alone, and only that holder
  // hears of the end of a run.
  u32 reservationNumber = 1;

  u32 getReservationNumber() const { return reservationNumber; }

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.config, self.identifier, self.reservationNumber, base(self));
  }
};

}  // namespace nACQRT100
