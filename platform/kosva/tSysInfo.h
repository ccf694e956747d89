#pragma once
// The platform's absolute time: seconds since the platform's epoch in the high word and the fraction
// of a second in the low word, a signed 64.64 fixed-point value, read from the platform clock.
#include "platform/kosva/kosvaTypes.h"

namespace nKOSVA {

struct tAbsoluteTime {
  u64 fraction = 0;
  i64 seconds = 0;
};

class tKOSVASysInfo {
 public:
  static tAbsoluteTime getTime();
};

}  // namespace nKOSVA
