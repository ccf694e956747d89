#pragma once
// One analog-output channel as the refactored output supervisors drive it: the channel record,
// the life cycle, a cancel that frees a write waiting on the board, single codes and a switch.
#include "platform/kosva/tVector.h"
#include "source/acqpm/tPrimitive.h"
#include "source/records/tAO_DACConfig.h"

namespace nACQPM {

using nERTRC100::tStatus2;

class iAO_DACPrimitive
    : public nOBMOD100::tClassHead<iAO_DACPrimitive, "nACQPM::iAO_DACPrimitive", tPrimitive> {
 public:
  ~iAO_DACPrimitive() override = default;
  // Every operation does nothing when the status holds an error; the life cycle is tPrimitive's.
  virtual void setConfig(const nACQRT100::tAO_DACConfig& config, tStatus2& status) = 0;
  // From another thread: ends a write that waits for the board.
  virtual void cancel(tStatus2& status) = 0;
  // `code` holds the output code least significant byte first; true when it reached the channel.
  virtual bool writeValue(const u8* code, tStatus2& status) = 0;
  virtual void setSwitch(u8 value, tStatus2& status) = 0;
};

// The DACs a group supervisor holds, in channel order; the primitives are not owned.
struct tAO_DACChannelTable {
  u32 count = 0;
  nKOSVA::tVector<iAO_DACPrimitive*> dacs;
};

}  // namespace nACQPM
