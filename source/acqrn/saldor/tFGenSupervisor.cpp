#include "source/acqrn/saldor/tFGenSupervisor.h"

namespace nACQRT100 {

void tFGenSupervisor::controlParameter(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
                                       nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) {
  tSaldorFGen* fgen = getInstrument();
  switch (code) {
    case kFGenSetMode: {
      if (!hasAll(inBlock, fgen, status)) return;
      u8 mode = 0;
      u16 first = 0, second = 0;
      validated(*inBlock, status, [&](tBlockItems& in) {
        mode = in.readU8();
        first = in.readU16();
        second = in.readU16();
      });
      return fgen->setMode(mode, first, second, status);
    }
    case kFGenGetMode:
      if (!hasAll(outBlock, fgen, status)) return;
      return validated(*outBlock, status,
                       [&](tBlockItems& out) { out.writeU8(static_cast<u8>(fgen->getMode())); });
    case kFGenReadValue: {
      if (!hasAll(outBlock, fgen, status)) return;
      const u16 value = fgen->readValue(status);
      return validated(*outBlock, status, [&](tBlockItems& out) { out.writeU16(value); });
    }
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
