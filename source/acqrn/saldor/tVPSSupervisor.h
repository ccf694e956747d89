#pragma once
// A power-supply channel's task: the six life-cycle codes, and the codes 257 to 261 that switch the
// channel's enable byte, set its mode and read its value back. The state does not move for those.
#include "source/acqpm/saldor/tSaldorVPS.h"
#include "source/acqrn/saldor/tSaldorInstrumentSupervisor.h"
#include "source/acqrn/saldor/tVPSSettings.h"

namespace nACQRT100 {

enum tVPSControlCode : u32 {
  kVPSEnableOff = 257,
  kVPSEnableOn = 258,
  kVPSSetMode = kSaldorSetMode,      // in: u8, u16, u16
  kVPSGetMode = kSaldorGetMode,      // out: u8, the mode's low byte
  kVPSReadValue = kSaldorReadValue,  // out: u16
};

class tVPSSupervisor final
    : public nOBMOD100::tClassHead<tVPSSupervisor, "nACQRT100::tVPSSupervisor",
                                   tSaldorInstrumentSupervisor<tVPSSettings, tSaldorVPS>> {
 protected:
  bool servesCode(u32 code) const override { return code >= kVPSEnableOff && code <= kVPSReadValue; }
  // -50004 without the block a code needs or without a channel; -50150 for a block too short.
  // Others: -50256.
  void controlParameter(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
                        nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
};

}  // namespace nACQRT100
