/*
 * Sends the power supply's enable codes straight to the channel and its mode and value codes
 * through controlMode, the inherited handler; any other code raises kStatusUnsupported.
 */
#include "source/acqrn/saldor/tVPSSupervisor.h"

namespace nACQRT100 {

void tVPSSupervisor::controlParameter(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
                                      nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) {
  tSaldorVPS* vps = getInstrument();
  switch (code) {
    case kVPSEnableOff:
    case kVPSEnableOn:
      // Without a channel the request ends here, before vps is dereferenced.
      if (!holds(vps, status)) return;
      return code == kVPSEnableOff ? vps->sendEnableOff(status) : vps->sendEnableOn(status);
    case kVPSSetMode:
    case kVPSGetMode:
    case kVPSReadValue:
      return controlMode(code, inBlock, outBlock, status);
    default:
      return status.raise(nERTRC100::kStatusUnsupported);
  }
}

}  // namespace nACQRT100
