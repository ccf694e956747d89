/*
 * Answers a direct start or stop with the unsupported code, and leaves an earlier error in place.
 */
#include "source/acqpm/ai/tBaseAI_ADCPrimitive.h"

namespace nACQPM {

void tBaseAI_ADCPrimitive::start(tStatus2& status) {
  if (status.isNotFatal()) status.raise(nERTRC100::kStatusUnsupported);
}

void tBaseAI_ADCPrimitive::stop(tStatus2& status) {
  if (status.isNotFatal()) status.raise(nERTRC100::kStatusUnsupported);
}

}  // namespace nACQPM
