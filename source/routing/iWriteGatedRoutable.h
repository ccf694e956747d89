#pragma once
// A routable that leaves some of its routes alone while its device starts: the routing library may
// route while the device's node is being built, before the board is ready for them. The driver
// enables writes once the node stands; nothing disables them again.
#include "platform/rtgrf/iRoutableResource.h"

namespace nACQRT100 {

using nERTRC100::tStatus2;

class iWriteGatedRoutable : public virtual nRTGRF210::iRoutableResource {
 public:
  // Nothing under an error status.
  virtual void enableWrites(tStatus2& status) = 0;
};

}  // namespace nACQRT100
