#pragma once
// What a lab station's multimeter can measure, and where its firmware object lives.
#include <span>

#include "source/records/tEngineeringValue.h"

namespace nACQRT100 {

struct tDMMFunction {
  // A function code of the multimeter's firmware; 0 ends a function list.
  u32 code = 0;
  std::span<const tEngineeringRange> ranges;
};

struct tDMMInstance {
  u32 instanceId = 0;
};

struct tDMMCaps {
  // Ended by an entry of code 0; null for a multimeter that lists none.
  const tDMMFunction* functions = nullptr;
  // Null when the firmware instance is the default one, 0.
  const tDMMInstance* instance = nullptr;

  // Whether `code` is one of the listed functions; false without a list.
  bool lists(u32 code) const {
    if (functions == nullptr) return false;
    for (const tDMMFunction* each = functions; each->code != 0; ++each) {
      if (each->code == code) return true;
    }
    return false;
  }
};

// The lab station's multimeter.
extern const tDMMCaps kLabStationDMMCaps;

}  // namespace nACQRT100
