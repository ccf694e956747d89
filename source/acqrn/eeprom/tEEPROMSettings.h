#pragma once
// Settings of EEPROM access: the leaf pool of the board's EEPROM facade.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tEEPROMSettings : public tSettings<tEEPROMSettings, "nACQRT100::tEEPROMSettings"> {
 public:
  nRSLAY100::tGeneralIdentifier identifier;
  u32 settingsValue = 0xFFFFFFFF;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.identifier, self.settingsValue, base(self));
  }
};

}  // namespace nACQRT100
