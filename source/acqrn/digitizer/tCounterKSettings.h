#pragma once
// The probe-compensation output's settings. The three values travel as 4-byte blocks, the second
// one first.
#include "source/acqrn/tSettings.h"
#include "source/records/tDigitizerConfig.h"
#include "source/records/tOwnedIdentifier.h"

namespace nDGZRT4ACQRT100 {

class tCounterKSettings
    : public nACQRT100::tSettings<tCounterKSettings, "nDGZRT4ACQRT100::tCounterKSettings"> {
 public:
  nACQRT100::tCounterConfig config;
  nACQRT100::tOwnedIdentifier identifier;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(base(self), self.config.fieldB, self.config.fieldA, self.config.fieldC, self.identifier);
  }
};

}  // namespace nDGZRT4ACQRT100
