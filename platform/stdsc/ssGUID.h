#pragma once
// The platform's plain GUID record, as the interconnect manager takes it: the object model's GUID
// without its object part.
#include <array>

#include "platform/obmod/tGUID.h"

namespace nSTDSC100 {

struct tSSGUID {
  u32 data1 = 0;
  u16 data2 = 0;
  u16 data3 = 0;
  std::array<u8, 8> data4{};

  bool operator==(const tSSGUID&) const = default;
};

inline tSSGUID convertGUIDToSSGUID(const nOBMOD100::tGUID& guid) {
  return {guid.getData1(), guid.getData2(), guid.getData3(), guid.getData4()};
}

}  // namespace nSTDSC100
