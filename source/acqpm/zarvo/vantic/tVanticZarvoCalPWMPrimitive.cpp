/*
 * Passes a calibration PWM value unchanged to the firmware's tCalPWM object, with any error left
 * in the caller's status.
 */
#include "source/acqpm/zarvo/vantic/tVanticZarvoCalPWMPrimitive.h"

#include "source/firmware/orvfw/tCalPWM.h"

namespace nACQPM {

void tVanticZarvoCalPWMPrimitive::setValue(u32 value, tStatus2& status) {
  frame_.call<nORVFW::tCalPWM>(status,
                               [&](nORVFW::tCalPWM& pwm, tStatus2& s) { pwm.callMethod08(value, s); });
}

}  // namespace nACQPM
