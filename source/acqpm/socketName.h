#pragma once
// The names under which the primitives of a board offer their socket listeners: the board's three bus
// location values in hexadecimal, each followed by "::", then the listener's own name, so that the
// listeners of two boards never share a name.
#include <cstdio>

#include "platform/busdv/tBus.h"

namespace nACQPM {

// Writes the name into `buffer` (cut to `size` with its terminating zero); a null bus gives zeros.
inline void formatSocketName(nBUSDV100::tBus* bus, const char* listener, char* buffer, u32 size) {
  const u32 a = bus != nullptr ? bus->getLocation(0) : 0;
  const u32 b = bus != nullptr ? bus->getLocation(1) : 0;
  const u32 c = bus != nullptr ? bus->getLocation(2) : 0;
  std::snprintf(buffer, size, "%x::%x::%x::%s", a, b, c, listener);
}

}  // namespace nACQPM
