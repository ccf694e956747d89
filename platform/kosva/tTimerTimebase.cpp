#include "platform/kosva/tTimerTimebase.h"

#include "platform/kosva/executionLevel.h"
#include "platform/kosva/tClock.h"

namespace nKOSVA {
namespace {

constexpr u64 kNsPerMs = 1000000;
constexpr u64 kNsPerPreciseCount = 100;
constexpr u64 kNsPerUs = 1000;

}  // namespace

u64 tTimerUtility::convert(u64 value, tTimerTimeUnit from, tTimerTimeUnit to) {
  const u64 factor = conversionTable[conversionIndex(from, to)];
  return from >= to ? value * factor : value / factor;
}

const tTimerTimebaseEfficient& tTimerTimebaseEfficient::instance() {
  static const tTimerTimebaseEfficient timebase;
  return timebase;
}

u64 tTimerTimebaseEfficient::getCounterValue() const { return clock().nowNs() / kNsPerMs; }

const tTimerTimebasePrecise& tTimerTimebasePrecise::instance() {
  static const tTimerTimebasePrecise timebase;
  return timebase;
}

u64 tTimerTimebasePrecise::getCounterValue() const { return clock().nowNs() / kNsPerPreciseCount; }

const tTimerTimeWasterSleep& tTimerTimeWasterSleep::instance() {
  static const tTimerTimeWasterSleep waster;
  return waster;
}

bool tTimerTimeWasterSleep::canSleepNow() const {
  return currentExecutionLevel() == tExecutionLevel::passive;
}

void tTimerTimeWasterSleep::waste(u64 duration) const { clock().sleepNs(duration * kNsPerMs); }

const tTimerTimeWasterSpin& tTimerTimeWasterSpin::instance() {
  static const tTimerTimeWasterSpin waster;
  return waster;
}

bool tTimerTimeWasterSpin::canSleepNow() const {
  return currentExecutionLevel() != tExecutionLevel::interrupt;
}

void tTimerTimeWasterSpin::waste(u64 duration) const { clock().spinNs(duration * kNsPerUs); }

}  // namespace nKOSVA
