#pragma once
// A physical quantity as a scaled integer, mantissa x 10^exponent in a unit, and a range of two.
#include "platform/ertrc/tStatus2.h"
#include "source/records/itemStream.h"

namespace nACQRT100 {

using nERTRC100::tStatus2;

struct tEngineeringValue {
  i32 mantissa = 0;
  // A power of ten; the values in use are multiples of 3.
  i16 exponent = 0;
  u16 unit = 0;

  // Values of different units are unequal and leave the status alone. Otherwise the exponents are
  // aligned in steps of 1000; when they cannot be (they differ by no multiple of 3, or an aligned
  // mantissa leaves the 32-bit range) the status gets -50150 and the plain mantissas are compared,
  // as they are when the status already holds an error.
  bool equalTo(const tEngineeringValue& other, tStatus2& status) const;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.mantissa, self.exponent, as<i16>(self.unit));
  }
};

struct tEngineeringRange {
  tEngineeringValue low;
  tEngineeringValue high;

  // True when both ranges are present and both ends are equal by tEngineeringValue::equalTo.
  static bool equalTo(const tEngineeringRange* a, const tEngineeringRange* b, tStatus2& status);

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.low, self.high);
  }
};

}  // namespace nACQRT100
