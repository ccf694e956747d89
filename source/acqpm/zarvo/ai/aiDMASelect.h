#pragma once
// The controller's analog-input DMA select field, written at once under its group lock: the code of
// the channel that takes the FIFO's samples, or 0 for none.
#include "source/acqpm/zarvo/ai/aiRegisters.h"

namespace nACQPM {

inline void writeAIDMASelect(nACQRT100::tZarvo& map, u32 code, nERTRC100::tStatus2& status) {
  if (status.isFatal()) return;
  {
    nACQRT100::nZarvo::tGroupLocks lock(map, {nAIRegister::kAIDMASelectRegister}, &status);
    map.set(nAIRegister::kAIDMASelect, code, &status);
    map.flush(nAIRegister::kAIDMASelectRegister, 1, &status);
  }
  map.getBus()->flushWrites(status);
}

}  // namespace nACQPM
