#pragma once
// The number a lab-station supervisor attaches to its reservation identifier: 0 asks to share the
// instrument, any other value to hold it alone. All ones until it is set.
#include "platform/rslay/tGeneralIdentifier.h"

namespace nACQRT100 {

class tAONumberIdentifier final
    : public nOBMOD100::tClassHead<tAONumberIdentifier, "nACQRT100::tAONumberIdentifier",
                                   nRSLAY100::tNumberIdentifier> {
 public:
  tAONumberIdentifier() { setNumber(0xFFFFFFFF); }
};

}  // namespace nACQRT100
