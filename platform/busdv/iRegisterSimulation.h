#pragma once
// What a simulated register-mapped device offers the buses that would otherwise reach it over USB:
// register writes go to it directly, and a flush ends a run of them.
#include "platform/ertrc/tStatus2.h"

namespace nBUSDV100 {

class iRegisterSimulation {
 public:
  // Does nothing when the status is an error.
  virtual void flushWrites(nERTRC100::tStatus2& status) = 0;
  // One register of address space `space`; `flags` are the bus's access flags. Nothing (a read
  // answers 0) when the status is an error.
  virtual void writeRegister(u32 space, u32 offset, u32 value, u32 flags, nERTRC100::tStatus2& status) = 0;
  virtual u32 readRegister(u32 space, u32 offset, u32 flags, nERTRC100::tStatus2& status) = 0;

 protected:
  ~iRegisterSimulation() = default;
};

}  // namespace nBUSDV100
