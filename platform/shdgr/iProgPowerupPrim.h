#pragma once
// The shared-digital runtime's programmable power-up primitive: the states a board's digital lines
// take at power-up, one entry per port, stored by the board and read back.
#include "platform/ertrc/tStatus2.h"
#include "platform/obmod/tObject.h"

namespace nSHDGR000 {

// The name under which a board offers its power-up primitive.
inline constexpr const char* kProgPowerupPrimName = "ProgPowerupPrim";

struct tPowerupEntry {
  u32 enabled = 0;  // nonzero: the entry is to be stored
  u32 mask = 0;
  u32 value = 0;
};
static_assert(sizeof(tPowerupEntry) == 12);

class iProgPowerupPrim : public nOBMOD100::tClassHead<iProgPowerupPrim, "nSHDGR000::iProgPowerupPrim"> {
 public:
  virtual void setPowerupStates(const tPowerupEntry* entries, u32 count, nERTRC100::tStatus2& status) = 0;
  // The primitive's own entries, valid until the next call; `count` receives their number.
  virtual const tPowerupEntry* getPowerupStates(u32* count, nERTRC100::tStatus2& status) = 0;
};

}  // namespace nSHDGR000
