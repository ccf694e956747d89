#pragma once
// Validators of the controller's source codes. A code the enumeration defines passes unchanged;
// any other becomes the enumeration's fallback, so no undefined code reaches a 5-bit source field.
// They raise nothing; the status is accepted for the callers' sake.
#include <initializer_list>
#include <utility>

#include "platform/ertrc/tStatus2.h"

namespace nACQRT100 {

// The codes 0-31 an enumeration defines, as bits, and the code it answers for the others.
struct tSourceEnum {
  u32 defined;
  u32 fallback;

  constexpr u32 validate(u32 code) const {
    return code < 32 && ((defined >> code) & 1) != 0 ? code : fallback;
  }
};

consteval u32 codes(std::initializer_list<std::pair<u32, u32>> ranges) {
  u32 set = 0;
  for (const auto& [first, last] : ranges) {
    for (u32 code = first; code <= last; ++code) set |= 1u << code;
  }
  return set;
}

inline constexpr tSourceEnum kZarvoAITimingSource{codes({{0, 31}}), 0};
inline constexpr tSourceEnum kZarvoClockSource{codes({{0, 17}, {20, 27}, {30, 31}}), 0};
inline constexpr tSourceEnum kZarvoTriggerSource{codes({{0, 27}, {30, 31}}), 0};
inline constexpr tSourceEnum kZarvoConvertSource{codes({{1, 17}, {19, 31}}), 28};
inline constexpr tSourceEnum kZarvoUpdateSource{codes({{1, 17}, {19, 31}}), 28};
inline constexpr tSourceEnum kZarvoAOTriggerSource{codes({{0, 17}, {19, 27}, {30, 31}}), 0};

struct tZarvoEnum {
  static u32 validateAITimingSource(u32 code, nERTRC100::tStatus2*) {
    return kZarvoAITimingSource.validate(code);
  }
  static u32 validateClockSource(u32 code, nERTRC100::tStatus2*) { return kZarvoClockSource.validate(code); }
  static u32 validateTriggerSource(u32 code, nERTRC100::tStatus2*) {
    return kZarvoTriggerSource.validate(code);
  }
  static u32 validateConvertSource(u32 code, nERTRC100::tStatus2*) {
    return kZarvoConvertSource.validate(code);
  }
  static u32 validateUpdateSource(u32 code, nERTRC100::tStatus2*) {
    return kZarvoUpdateSource.validate(code);
  }
  static u32 validateAOTriggerSource(u32 code, nERTRC100::tStatus2*) {
    return kZarvoAOTriggerSource.validate(code);
  }
};

}  // namespace nACQRT100
