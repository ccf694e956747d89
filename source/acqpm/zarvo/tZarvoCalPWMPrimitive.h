#pragma once
// The calibration PWM of a PCI or PXI board of the second family: one 32-bit setting in R157.
#include "source/acqpm/iCalPWMPrimitive.h"
#include "source/acqrl/tZarvo.h"

namespace nACQPM {

class tZarvoCalPWMPrimitive final
    : public nOBMOD100::tClassHead<tZarvoCalPWMPrimitive, "nACQPM::tZarvoCalPWMPrimitive", iCalPWMPrimitive> {
 public:
  explicit tZarvoCalPWMPrimitive(nACQRT100::tZarvo* map) : map_(map) {}

  // Writes the setting when it differs from the softcopy or the register is dirty.
  void setValue(u32 value, tStatus2& status) override;

 private:
  nACQRT100::tZarvo* map_;
};

}  // namespace nACQPM
