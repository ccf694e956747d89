#pragma once
// The digital runtime's immediate-digital port: a set of static lines read, written and switched
// between input and output at once. Mask bit n stands for line n of the port.
#include "platform/ertrc/tStatus2.h"
#include "platform/obmod/tObject.h"

namespace nDIGPM100 {

using nERTRC100::tStatus2;

inline constexpr u32 kModeInput = 0;
inline constexpr u32 kModeOutput = 1;

// The power-up state of one group of lines.
struct tLineGroupConfig {
  u32 enabled = 1;
  u32 inputMask = 0;
  u32 values = 0;
};

class iImmedDigPrim : public nOBMOD100::tClassHead<iImmedDigPrim, "nDIGPM100::iImmedDigPrim"> {
 public:
  // 1 with the line states in `value`; 0 and the value 0 under an error.
  virtual u32 read(u32 mask, u32& value, tStatus2& status) = 0;
  // 1 when written; 0 under an error or on a port that cannot drive.
  virtual u32 write(u32 mask, u32 value, tStatus2& status) = 0;
  virtual void configure(u32 mask, u32 mode, tStatus2& status) = 0;
  // As read, without taking the port's lock.
  virtual void readDirect(u32 mask, u32& value, tStatus2& status) = 0;
  // Programs the power-up state: `config` holds one record per group of lines; without it (or when
  // `useConfig` is 0) the port's default.
  virtual void initialize(const tLineGroupConfig* config, u32 useConfig, tStatus2& status) = 0;
};

}  // namespace nDIGPM100
