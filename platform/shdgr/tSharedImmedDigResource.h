#pragma once
// The shared-digital runtime's resource over one port of a board: the port's lines granted through
// the masked strategy that the port shares with its latching twin.
#include "platform/digrn/tImmedDigResources.h"

namespace nSHDGR000 {

class tSharedImmedDigResource final
    : public nDIGRN110::tImmedDigPool<tSharedImmedDigResource, "nSHDGR000::tSharedImmedDigResource"> {
 public:
  using tImmedDigPool::tImmedDigPool;
};

}  // namespace nSHDGR000
