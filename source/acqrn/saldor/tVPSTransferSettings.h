#pragma once
// Settings of the power-supply transfer, which writes one value to every listed supply each pass.
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tVPSTransferSettings
    : public tCheckedSettings<tVPSTransferSettings, "nACQRT100::tVPSTransferSettings"> {
 public:
  // Indexes of the power-supply supervisors in the map given to link, in the order each pass serves them.
  nKOSVA::tVector<u32> supplies;
  // Bytes from one value to the next in the written data; only the low 8 bits travel.
  u32 stride = 0;
  // Nonzero finishes every listed supply after each pass.
  u32 updateFlag = 0;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.supplies, as<u8>(self.stride), self.updateFlag, base(self));
  }
};

}  // namespace nACQRT100
