#pragma once
// The digital runtime's readable lines: a primitive that reads the present states of a group of
// lines into a byte buffer, as one sample, and the supervisor that answers it to its peers.
#include "platform/rslay/iPrimitiveSupervisor.h"

namespace nDIGRN100 {

using nERTRC100::tStatus2;

class iDigReadablePrim : public nOBMOD100::tClassHead<iDigReadablePrim, "nDIGRN100::iDigReadablePrim"> {
 public:
  // The states of line group `group`, line 0 in bit 0 of the first byte, `bytes` bytes, each ANDed
  // with the matching byte of `mask`. Callable at interrupt level: takes no lock, allocates nothing.
  virtual void readLines(u32 group, u8* buffer, u32 bytes, u32 mask, tStatus2& status) = 0;
};

class iDigReadablePrimSup
    : public nOBMOD100::tClassHead<iDigReadablePrimSup, "nDIGRN100::iDigReadablePrimSup"> {
 public:
  // The readable lines of the held primitive (not owned), or null while none is held.
  virtual iDigReadablePrim* getDigReadablePrim(tStatus2& status) = 0;
};

}  // namespace nDIGRN100
