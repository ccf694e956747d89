#pragma once
// Settings of the analog trigger: six parameters for the primitive, three the supervisor keeps.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tAnalogTriggerSettings : public tSettings<tAnalogTriggerSettings, "nACQRT100::tAnalogTriggerSettings"> {
 public:
  // Source selection and trigger mode, then the two 16-bit levels.
  i32 triggerParameter1 = 0;
  i32 triggerParameter2 = 0;
  u32 triggerParameter3 = 0;
  u32 triggerParameter4 = 0;
  i32 triggerParameter5 = 0;
  u32 triggerParameter6 = 0;
  u32 word7 = 0xFFFFFFFF;
  u32 word8 = 0xFFFFFFFF;
  u32 word9 = 0xFFFFFFFF;
  nRSLAY100::tGeneralIdentifier identifier;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.triggerParameter1, self.triggerParameter2, self.triggerParameter3, self.triggerParameter4,
           self.triggerParameter5, self.triggerParameter6, self.word7, self.word8, self.word9,
           self.identifier, base(self));
  }
};

}  // namespace nACQRT100
