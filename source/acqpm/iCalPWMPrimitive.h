#pragma once
// The calibration PWM of a board: one setting, which the calibration procedure changes while it
// measures.
#include "source/acqpm/tPrimitive.h"

namespace nACQPM {

class iCalPWMPrimitive : public nOBMOD100::tClassHead<iCalPWMPrimitive, "nACQPM::iCalPWMPrimitive"> {
 public:
  virtual void setValue(u32 value, tStatus2& status) = 0;
};

}  // namespace nACQPM
