#include "source/acqrn/saldor/tVPSSupervisor.h"

namespace nACQRT100 {

void tVPSSupervisor::controlParameter(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
                                      nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) {
  tSaldorVPS* vps = getInstrument();
  switch (code) {
    case kVPSEnableOff:
    case kVPSEnableOn:
      if (!holds(vps, status)) return;
      return code == kVPSEnableOff ? vps->sendEnableOff(status) : vps->sendEnableOn(status);
    case kVPSSetMode: {
      if (!hasAll(inBlock, vps, status)) return;
      u8 a = 0;
      u16 b = 0, c = 0;
      validated(*inBlock, status, [&](tBlockItems& in) {
        a = in.readU8();
        b = in.readU16();
        c = in.readU16();
      });
      return vps->setMode(a, b, c, status);
    }
    case kVPSGetMode:
      if (!hasAll(outBlock, vps, status)) return;
      return validated(*outBlock, status,
                       [&](tBlockItems& out) { out.writeU8(static_cast<u8>(vps->getMode())); });
    case kVPSReadValue: {
      if (!hasAll(outBlock, vps, status)) return;
      const u16 value = vps->readValue(status);
      return validated(*outBlock, status, [&](tBlockItems& out) { out.writeU16(value); });
    }
    default:
      return status.raise(nERTRC100::kStatusUnsupported);
  }
}

}  // namespace nACQRT100
