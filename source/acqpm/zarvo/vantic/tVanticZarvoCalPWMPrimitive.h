#pragma once
// The calibration PWM of a USB board of the second family: one firmware call per setting.
#include "source/acqpm/iCalPWMPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticPrimitiveFrame.h"

namespace nACQPM {

class tVanticZarvoCalPWMPrimitive final
    : public nOBMOD100::tClassHead<tVanticZarvoCalPWMPrimitive, "nACQPM::tVanticZarvoCalPWMPrimitive",
                                   iCalPWMPrimitive> {
 public:
  tVanticZarvoCalPWMPrimitive(const tVanticPrimitiveContext& context, tStatus2& status)
      : frame_(context.dispatcher, context.pool, status) {}

  // Not undone on failure.
  void setValue(u32 value, tStatus2& status) override;

 private:
  tVanticCallFrame frame_;
};

}  // namespace nACQPM
