#pragma once
// What a simulated register-mapped device offers the buses that would otherwise reach it over USB:
// register writes go to it directly, and a flush ends a run of them.
#include "platform/ertrc/tStatus2.h"

namespace nBUSDV100 {

class iRegisterSimulation {
 public:
  // Does nothing when the status is an error.
  virtual void flushWrites(nERTRC100::tStatus2& status) = 0;

 protected:
  ~iRegisterSimulation() = default;
};

}  // namespace nBUSDV100
