#pragma once
// The routable of a board's counter pair: the routing library programs the counters' sources and
// gates through it as through any routable.
#include "platform/rtgrf/iRoutableResource.h"

namespace nCTRRN100 {

class iRoutableCtrPair : public virtual nRTGRF210::iRoutableResource {};

}  // namespace nCTRRN100
