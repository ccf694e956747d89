#pragma once
// Settings of the lab station's variable power supply.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

// The power supply's configuration record, copied as one block.
struct tVPSConfig {
  u8 setupA = 0;
  u32 enable = 1;
  // Nonzero: a write returns without waiting for the events below.
  u32 deferred = 0;
  u16 levelArg2 = 0;
  // Nonzero makes a write wait for the supply's event 3 (A) or 4 (B).
  u32 waitEventA = 0;
  u8 levelArg6 = 0;
  u16 levelArg5 = 0;
  u32 waitEventB = 0;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.setupA, self.enable, self.deferred, self.levelArg2, self.waitEventA, self.levelArg6,
           self.levelArg5, self.waitEventB);
  }
};

class tVPSSettings : public tSettings<tVPSSettings, "nACQRT100::tVPSSettings"> {
 public:
  tVPSConfig config;
  nRSLAY100::tGeneralIdentifier identifier;
  // Nonzero: the supply gets the supervisor's done observer.
  u32 number = 1;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.config, self.identifier, self.number, base(self));
  }
};

}  // namespace nACQRT100
