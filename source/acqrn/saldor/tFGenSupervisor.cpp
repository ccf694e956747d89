#include "source/acqrn/saldor/tFGenSupervisor.h"

namespace nACQRT100 {

void tFGenSupervisor::controlParameter(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
                                       nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) {
  tSaldorFGen* fgen = getInstrument();
  switch (code) {
    case kFGenSetMode:
    case kFGenGetMode:
    case kFGenReadValue:
      return controlMode(code, inBlock, outBlock, status);
    case kFGenReadValue32: {
      if (!hasAll(outBlock, fgen, status)) return;
      const u32 value = fgen->readValue32(status);
      return validated(*outBlock, status, [&](tBlockItems& out) { out.writeU32(value); });
    }
    case kFGenGetCommittedValue:
      if (!hasAll(outBlock, fgen, status)) return;
      return reported(*outBlock, status, [&](nRSLAY100::iControlParameterBlock& out, i32& c) {
        out.writeI32(static_cast<i32>(fgen->getCommittedValue()), c);
      });
    case kFGenReadFlags: {
      if (!hasAll(outBlock, fgen, status)) return;
      const u32 flags = fgen->readFlags(status);
      return reported(*outBlock, status,
                      [&](nRSLAY100::iControlParameterBlock& out, i32& c) { out.writeU32(flags, c); });
    }
    default:
      return status.raise(nERTRC100::kStatusUnsupported);
  }
}

}  // namespace nACQRT100
