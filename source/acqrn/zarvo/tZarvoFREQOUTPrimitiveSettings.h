#pragma once
// Settings of the second family's frequency output. Its base part travels first.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tZarvoFREQOUTPrimitiveSettings
    : public tSettings<tZarvoFREQOUTPrimitiveSettings, "nACQRT100::tZarvoFREQOUTPrimitiveSettings"> {
 public:
  nRSLAY100::tGeneralIdentifier identifier;
  // Nonzero enables the output.
  u32 freqOutOption = 0;
  u16 freqOutDivisor = 1;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(base(self), self.identifier, self.freqOutOption, self.freqOutDivisor);
  }
};

}  // namespace nACQRT100
