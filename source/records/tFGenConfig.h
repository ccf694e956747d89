#pragma once
// The arguments of the function generator's configuration request, handed over as one block.
#include "source/records/itemStream.h"

namespace nACQRT100 {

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

}  // namespace nACQRT100
