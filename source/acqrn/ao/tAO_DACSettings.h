/*
 * Bundles one DAC's configuration record with an identifier and hands both to a stream in a fixed
 * order, followed by the base settings.
 */
#pragma once
// Settings of one analog-output DAC.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"
#include "source/records/tAO_DACConfig.h"

namespace nACQRT100 {

class tAO_DACSettings : public tSettings<tAO_DACSettings, "nACQRT100::tAO_DACSettings"> {
 public:
  tAO_DACConfig config;
  nRSLAY100::tGeneralIdentifier identifier;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.config, self.identifier, base(self));
  }
};

}  // namespace nACQRT100
