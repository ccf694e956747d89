#pragma once
// Settings of the PCI boards' analog-output timing controller: 28 words, of which the primitive
// programs the first 27 at commit and arm and the supervisor keeps the last.
#include <array>

#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tAOTimingControllerSettings
    : public tSettings<tAOTimingControllerSettings, "nACQRT100::tAOTimingControllerSettings"> {
 public:
  std::array<u32, 28> timingWords{1, 0, 0, 0, 0, 50000, 0, 400, 400, 5,   0, 0, 0, 1,
                                  1, 0, 2, 1, 0, 0,     0, 0,   0,   100, 0, 1, 0, 0};
  nRSLAY100::tGeneralIdentifier identifier;

  // Words 2 to 5, 7, 11 to 16 and 18 to 22 are signed.
  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    auto& w = self.timingWords;
    stream(w[0], as<i32>(w[1]), as<i32>(w[2]), as<i32>(w[3]), as<i32>(w[4]), w[5], as<i32>(w[6]), w[7], w[8],
           w[9], as<i32>(w[10]), as<i32>(w[11]), as<i32>(w[12]), as<i32>(w[13]), as<i32>(w[14]),
           as<i32>(w[15]), w[16], as<i32>(w[17]), as<i32>(w[18]), as<i32>(w[19]), as<i32>(w[20]),
           as<i32>(w[21]), w[22], w[23], w[24], w[25], w[26], w[27], self.identifier, base(self));
  }
};

}  // namespace nACQRT100
