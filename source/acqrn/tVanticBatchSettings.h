#pragma once
// Settings of the batch supervisor.
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tVanticBatchSettings : public tSettings<tVanticBatchSettings, "nACQRT100::tVanticBatchSettings"> {
 public:
  // The construction parameter of the supervisor's packet batch.
  u32 batchParameter = 0;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.batchParameter, base(self));
  }
};

}  // namespace nACQRT100
