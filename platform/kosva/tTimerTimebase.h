#pragma once
// Time units, their conversion table, the two timebases and the two time wasters, all over the
// platform clock (tClock.h), so that tests can replace time.
#include <array>

#include "platform/kosva/kosvaTypes.h"

namespace nKOSVA {

// Units from the finest: 0 ps, 1 ns, 2 us, 3 ms, 4 s, 5 min, 6 h. Platform waits count unit 3.
using tTimerTimeUnit = i32;
inline constexpr tTimerTimeUnit kTimeUnitPicoseconds = 0;
inline constexpr tTimerTimeUnit kTimeUnitNanoseconds = 1;
inline constexpr tTimerTimeUnit kTimeUnitMicroseconds = 2;
inline constexpr tTimerTimeUnit kTimeUnitMilliseconds = 3;
inline constexpr tTimerTimeUnit kTimeUnitSeconds = 4;
inline constexpr tTimerTimeUnit kTimeUnitMinutes = 5;
inline constexpr tTimerTimeUnit kTimeUnitHours = 6;
inline constexpr i32 kTimeUnitCount = 7;
inline constexpr std::size_t kConversionEntries = std::size_t{kTimeUnitCount} * kTimeUnitCount;

// The table entry of a pair of units.
constexpr std::size_t conversionIndex(tTimerTimeUnit from, tTimerTimeUnit to) {
  return static_cast<std::size_t>(from) * kTimeUnitCount + static_cast<std::size_t>(to);
}

namespace nTimerDetail {

// Picoseconds in one of each unit.
constexpr u64 kUnitInPs[kTimeUnitCount] = {
    1, 1000, 1000000, 1000000000, 1000000000000, 60000000000000, 3600000000000000};

constexpr std::array<u64, kConversionEntries> buildConversionTable() {
  std::array<u64, kConversionEntries> table{};
  for (i32 from = 0; from < kTimeUnitCount; ++from) {
    for (i32 to = 0; to < kTimeUnitCount; ++to) {
      const u64 a = kUnitInPs[from];
      const u64 b = kUnitInPs[to];
      table[conversionIndex(from, to)] = a >= b ? a / b : b / a;
    }
  }
  return table;
}

}  // namespace nTimerDetail

class tTimerUtility {
 public:
  // Entry [from * 7 + to]: how many of the finer of the two units make one of the coarser.
  static constexpr std::array<u64, kConversionEntries> conversionTable = nTimerDetail::buildConversionTable();

  static bool isValidUnit(tTimerTimeUnit unit) { return unit >= 0 && unit < kTimeUnitCount; }
  // Multiplies by the table entry when `from` is coarser than or equal to `to`, divides otherwise
  // (rounding down). Both units must be valid.
  static u64 convert(u64 value, tTimerTimeUnit from, tTimerTimeUnit to);
};

// A monotonic counter. Its time is counter x resolution value, in the resolution unit.
class iTimerTimebase {
 public:
  virtual ~iTimerTimebase() = default;
  virtual u64 getCounterValue() const = 0;
  virtual u64 getResolutionValue() const = 0;
  virtual tTimerTimeUnit getResolutionUnit() const = 0;
  u64 getCurrentTime() const { return getCounterValue() * getResolutionValue(); }
};

// Cheap to read, coarse: one count a millisecond.
class tTimerTimebaseEfficient final : public iTimerTimebase {
 public:
  static const tTimerTimebaseEfficient& instance();
  u64 getCounterValue() const override;
  u64 getResolutionValue() const override { return 1; }
  tTimerTimeUnit getResolutionUnit() const override { return kTimeUnitMilliseconds; }
};

// Fine: one count every 100 ns.
class tTimerTimebasePrecise final : public iTimerTimebase {
 public:
  static const tTimerTimebasePrecise& instance();
  u64 getCounterValue() const override;
  u64 getResolutionValue() const override { return 100; }
  tTimerTimeUnit getResolutionUnit() const override { return kTimeUnitNanoseconds; }
};

// Lets time pass. A waster may refuse at the caller's execution level (canSleepNow).
class iTimerTimeWaster {
 public:
  virtual ~iTimerTimeWaster() = default;
  virtual tTimerTimeUnit getResolutionUnit() const = 0;
  virtual bool canSleepNow() const = 0;
  // Waits `duration` in the resolution unit; callers ask canSleepNow first.
  virtual void waste(u64 duration) const = 0;
};

// Gives the processor away; only at the passive level. Counts milliseconds.
class tTimerTimeWasterSleep final : public iTimerTimeWaster {
 public:
  static const tTimerTimeWasterSleep& instance();
  tTimerTimeUnit getResolutionUnit() const override { return kTimeUnitMilliseconds; }
  bool canSleepNow() const override;
  void waste(u64 duration) const override;
};

// Keeps the processor; also on the deferred path, never at interrupt level. Counts microseconds.
class tTimerTimeWasterSpin final : public iTimerTimeWaster {
 public:
  static const tTimerTimeWasterSpin& instance();
  tTimerTimeUnit getResolutionUnit() const override { return kTimeUnitMicroseconds; }
  bool canSleepNow() const override;
  void waste(u64 duration) const override;
};

}  // namespace nKOSVA
