#pragma once
// The input ranges a board's scanning front end supports and the gain code of each: one constant
// table per board kind, chosen by the board description.
#include <span>

#include "source/records/tEngineeringValue.h"
#include "source/records/tOrvikBoardDescription.h"

namespace nACQRT100 {

struct tAIFrontEndRangeRecord {
  tEngineeringRange range;
  u16 gainCode = 0;
  u16 secondValue = 0;
};

struct tAIFrontEndCaps {
  std::span<const tAIFrontEndRangeRecord> ranges;

  // The table of a board kind; null for none.
  static const tAIFrontEndCaps* forKind(tFrontEndCaps kind);

  // The gain code and second value of the record whose range equals `range` end by end. No table or
  // no range: -223749; a range the table lacks: -50150, and the outputs keep their values.
  static void lookup(const tAIFrontEndCaps* caps, const tEngineeringRange* range, u16& gainCode,
                     u16& secondValue, tStatus2& status);
};

}  // namespace nACQRT100
