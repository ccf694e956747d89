#include "source/records/tEngineeringValue.h"

#include <limits>

namespace nACQRT100 {
namespace {

bool inI32(i64 value) {
  return value >= std::numeric_limits<i32>::min() && value <= std::numeric_limits<i32>::max();
}

// Lowers `exponent` below or to `target` in steps of 3, scaling `mantissa` to match; false once the
// mantissa leaves the 32-bit range, which also bounds the steps taken for exponents from outside.
bool alignDown(i64& mantissa, i32& exponent, i32 target) {
  if (exponent <= target) return true;
  const i32 steps = (exponent - target - 1) / 3 + 1;
  exponent -= 3 * steps;
  for (i32 step = 0; step < steps && mantissa != 0; ++step) {
    mantissa *= 1000;
    if (!inI32(mantissa)) return false;
  }
  return true;
}

}  // namespace

bool tEngineeringValue::equalTo(const tEngineeringValue& other, tStatus2& status) const {
  if (unit != other.unit) return false;
  if (status.isFatal()) return mantissa == other.mantissa;
  i64 a = mantissa;
  i64 b = other.mantissa;
  i32 ea = exponent;
  i32 eb = other.exponent;
  const bool aligned = alignDown(a, ea, eb) && alignDown(b, eb, ea) && ea == eb;
  if (!aligned) {
    status.raise(nERTRC100::kStatusInvalidRequest);
    return mantissa == other.mantissa;
  }
  return a == b;
}

bool tEngineeringRange::equalTo(const tEngineeringRange* a, const tEngineeringRange* b, tStatus2& status) {
  if (a == nullptr || b == nullptr) return false;
  return a->low.equalTo(b->low, status) && a->high.equalTo(b->high, status);
}

}  // namespace nACQRT100
