#pragma once
// The six values of one analog-output DAC channel, as a DAC's settings and a channel group's records
// carry them.
#include "source/records/itemStream.h"

namespace nACQRT100 {

struct tAO_DACConfig {
  u32 word1 = 0;
  // 1 and 2 enable the channel's output.
  i32 outputMode = 0;
  // 1 sets the channel's polarity bit.
  i32 polarity = 1;
  i32 word4 = 0;
  // Turned into the channel's 3-bit mode code; 5 and 6 also set its extra bit.
  i32 modeCode = 0;
  // Turned into the channel's 3-bit reference code.
  i32 referenceCode = 7;

  bool operator==(const tAO_DACConfig&) const = default;
  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.word1, self.outputMode, self.polarity, self.word4, self.modeCode, self.referenceCode);
  }
};

}  // namespace nACQRT100
