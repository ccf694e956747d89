#pragma once
// Settings of the lab station's multimeter.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tDMMSettings : public tSettings<tDMMSettings, "nACQRT100::tDMMSettings"> {
 public:
  // Kept by the multimeter for its measuring operation.
  u32 functionCode = 0;
  nRSLAY100::tGeneralIdentifier identifier;
  // Indexes of the cartridge supervisors in the map given to link.
  u32 miscSupervisorKey = 0xFFFFFFFF;
  u32 processorSupervisorKey = 0xFFFFFFFF;
  u32 spiSupervisorKey = 0xFFFFFFFF;
  u32 word6 = 0xFFFFFFFF;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.functionCode, self.identifier, self.miscSupervisorKey, self.processorSupervisorKey,
           self.spiSupervisorKey, self.word6, base(self));
  }
};

}  // namespace nACQRT100
