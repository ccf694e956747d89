#pragma once
// Settings of a whole group of DACs: one record per channel, each with the identifier of its DAC
// primitive, and three values of the group.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"
#include "source/records/tAO_DACConfig.h"

namespace nACQRT100 {

struct tAO_DACChannel {
  tAO_DACConfig config;
  nRSLAY100::tGeneralIdentifier identifier;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.config, self.identifier);
  }
};

class tAORefactorDACSettings
    : public tCheckedSettings<tAORefactorDACSettings, "nACQRT100::tAORefactorDACSettings"> {
 public:
  nKOSVA::tVector<tAO_DACChannel> channels;
  u32 group1 = 0xFFFFFFFF;
  u32 group2 = 0xFFFFFFFF;
  u32 group3 = 0xFFFFFFFF;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.channels, self.group1, self.group2, self.group3, base(self));
  }
};

}  // namespace nACQRT100
