#include "platform/kosva/tSysInfo.h"

#include "platform/kosva/tClock.h"

namespace nKOSVA {

tAbsoluteTime tKOSVASysInfo::getTime() {
  constexpr u64 kNsPerSecond = 1'000'000'000;
  const u64 now = clock().nowNs();
  const auto fraction = static_cast<unsigned __int128>(now % kNsPerSecond) << 64;
  return {static_cast<u64>(fraction / kNsPerSecond), static_cast<i64>(now / kNsPerSecond)};
}

}  // namespace nKOSVA
