#pragma once
// Settings of the calibration PWM: only the primitive to reserve.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tCalPWMSettings : public tSettings<tCalPWMSettings, "nACQRT100::tCalPWMSettings"> {
 public:
  nRSLAY100::tGeneralIdentifier identifier;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.identifier, base(self));
  }
};

}  // namespace nACQRT100
