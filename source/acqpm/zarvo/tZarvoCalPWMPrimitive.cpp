/*
 * Hands the whole setting to the register map unforced, and does nothing under a fatal status.
 */
#include "source/acqpm/zarvo/tZarvoCalPWMPrimitive.h"

namespace nACQPM {

void tZarvoCalPWMPrimitive::setValue(u32 value, tStatus2& status) {
  if (status.isFatal()) return;
  map_->setAndFlush(nACQRT100::nZarvo::kR157Whole, value, 0, &status);
}

}  // namespace nACQPM
