/*
 * Holds an identifier and one extra word, all ones by default; items streams them in a fixed
 * order, followed by the base's own.
 */
#pragma once
// Settings of the analog-input ADC.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tAI_ADCSettings : public tSettings<tAI_ADCSettings, "nACQRT100::tAI_ADCSettings"> {
 public:
  nRSLAY100::tGeneralIdentifier identifier;
  u32 identifierValue = 0xFFFFFFFF;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.identifier, self.identifierValue, base(self));
  }
};

}  // namespace nACQRT100
