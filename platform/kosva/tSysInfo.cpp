#include "platform/kosva/tSysInfo.h"

#include "platform/kosva/tClock.h"

namespace nKOSVA {

tAbsoluteTime tKOSVASysInfo::getTime() {
  constexpr u64 kNsPerSecond = 1'000'000'000;
  const u64 now = clock().nowNs();
  // The fraction of a second times 2^64, in two steps of 32 bits so that nothing overflows.
  const u64 part = (now % kNsPerSecond) << 32;
  const u64 high = part / kNsPerSecond;
  const u64 low = ((part % kNsPerSecond) << 32) / kNsPerSecond;
  return {(high << 32) | low, static_cast<i64>(now / kNsPerSecond)};
}

}  // namespace nKOSVA
