#pragma once
// The power supply's configuration record, copied as one block.
#include "source/records/itemStream.h"

namespace nACQRT100 {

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

}  // namespace nACQRT100
