#pragma once
// Settings of the lab station's multimeter, function generator and variable power supply.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tDMMSettings : public tSettings<tDMMSettings, "nACQRT100::tDMMSettings"> {
 public:
  // Kept by the multimeter for its measuring operation.
  u32 functionCode = 0;
  nRSLAY100::tGeneralIdentifier identifier;
  // Indexes of the cartridge supervisors in the map given to link.
  u32 miscSupervisorKey = 0xFFFFFFFF;
  u32 processorSupervisorKey = 0xFFFFFFFF;
  u32 spiSupervisorKey = 0xFFFFFFFF;
  u32 word6 = 0xFFFFFFFF;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.functionCode, self.identifier, self.miscSupervisorKey, self.processorSupervisorKey,
           self.spiSupervisorKey, self.word6, base(self));
  }
};

// The arguments of the function generator's configuration request, handed over as one block.
struct tFGenConfig {
  u16 argument1 = 0;
  u32 argument2 = 0;
  u16 argument3 = 0;
  u16 argument4 = 0;
  // Only the low 8 bits travel.
  u32 argument6 = 0;
  u32 argument7 = 0;
  u16 argument5 = 0;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.argument1, self.argument2, self.argument3, self.argument4, as<u8>(self.argument6),
           as<u8>(self.argument7), self.argument5);
  }
};

class tFGenSettings : public tSettings<tFGenSettings, "nACQRT100::tFGenSettings"> {
 public:
  tFGenConfig config;
  nRSLAY100::tGeneralIdentifier identifier;
  // Nonzero: the generator gets the supervisor's done observer.
  u32 doneObserverEnabled = 1;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.config, self.identifier, self.doneObserverEnabled, base(self));
  }
};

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
