#include "source/acqrl/tAIFrontEndCaps.h"

namespace nACQRT100 {

namespace {

constexpr u16 kVolts = 1;
constexpr tEngineeringRange volts(i32 millivolts) {
  return {{-millivolts, -3, kVolts}, {millivolts, -3, kVolts}};
}

constexpr tAIFrontEndRangeRecord kRangesA[] = {{volts(5000), 1, 0}, {volts(1000), 4, 0}, {volts(200), 5, 0}};
constexpr tAIFrontEndRangeRecord kRangesB[] = {{volts(10000), 1, 0}, {volts(5000), 2, 0}, {volts(2000), 3, 0},
                                               {volts(1000), 4, 0},  {volts(500), 5, 0},  {volts(200), 6, 0},
                                               {volts(100), 7, 0}};
// D shares C's ranges; the front end tells the two apart by the table's identity.
constexpr tAIFrontEndRangeRecord kRangesC[] = {
    {volts(10000), 0, 0}, {volts(5000), 1, 0}, {volts(1000), 4, 0}, {volts(200), 5, 0}};

constexpr tAIFrontEndCaps kCapsA{kRangesA};
constexpr tAIFrontEndCaps kCapsB{kRangesB};
constexpr tAIFrontEndCaps kCapsC{kRangesC};
constexpr tAIFrontEndCaps kCapsD{kRangesC};

}  // namespace

const tAIFrontEndCaps* tAIFrontEndCaps::forKind(tFrontEndCaps kind) {
  switch (kind) {
    case tFrontEndCaps::a:
      return &kCapsA;
    case tFrontEndCaps::b:
      return &kCapsB;
    case tFrontEndCaps::c:
      return &kCapsC;
    case tFrontEndCaps::d:
      return &kCapsD;
    case tFrontEndCaps::none:
      break;
  }
  return nullptr;
}

void tAIFrontEndCaps::lookup(const tAIFrontEndCaps* caps, const tEngineeringRange* range, u16& gainCode,
                             u16& secondValue, tStatus2& status) {
  if (status.isFatal()) return;
  if (caps == nullptr || range == nullptr) {
    status.raise(nERTRC100::kStatusMissingReference);
    return;
  }
  for (const tAIFrontEndRangeRecord& record : caps->ranges) {
    if (record.range.low.equalTo(range->low, status) && record.range.high.equalTo(range->high, status)) {
      gainCode = record.gainCode;
      secondValue = record.secondValue;
      return;
    }
  }
  if (status.isNotFatal()) status.raise(nERTRC100::kStatusInvalidRequest);
}

}  // namespace nACQRT100
