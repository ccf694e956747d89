#pragma once
// Settings of TEDS sensor access; the supervisor takes only the identifier.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tTEDSSettings : public tSettings<tTEDSSettings, "nACQRT100::tTEDSSettings"> {
 public:
  u32 word1 = 0xFFFFFFFF;
  u32 word2 = 0xFFFFFFFF;
  u32 word3 = 0xFFFFFFFF;
  u32 word4 = 0xFFFFFFFF;
  nRSLAY100::tGeneralIdentifier identifier;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.word1, self.word2, self.word3, self.word4, self.identifier, base(self));
  }
};

}  // namespace nACQRT100
