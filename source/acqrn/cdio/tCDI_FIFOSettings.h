/*
 * One template body yields the input and the output settings class, which differ only in the class
 * name given as its argument, so a field added here reaches both.
 */
#pragma once
// Settings of the correlated digital FIFOs; input and output share one form.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

template <nOBMOD100::tClassName kName>
class tCorrelatedFIFOSettings : public tSettings<tCorrelatedFIFOSettings<kName>, kName> {
 public:
  i32 interruptMode = 0;
  u32 configBit9 = 1;
  nRSLAY100::tGeneralIdentifier identifier;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    // Qualified because the base class depends on kName, and a plain call would not search it.
    stream(self.interruptMode, self.configBit9, self.identifier, tCorrelatedFIFOSettings::base(self));
  }
};

using tCDI_FIFOSettings = tCorrelatedFIFOSettings<"nACQRT100::tCDI_FIFOSettings">;
using tCDO_FIFOSettings = tCorrelatedFIFOSettings<"nACQRT100::tCDO_FIFOSettings">;

}  // namespace nACQRT100
