#pragma once
// The function generator's task: the six life-cycle codes, and the codes 259 to 264 that set the
// generator's mode and read its values back. The state does not move for those.
#include "source/acqpm/saldor/tSaldorFGen.h"
#include "source/acqrn/saldor/tFGenSettings.h"
#include "source/acqrn/saldor/tSaldorInstrumentSupervisor.h"

namespace nACQRT100 {

enum tFGenControlCode : u32 {
  kFGenSetMode = kSaldorSetMode,      // in: u8 mode, u16 first value, u16 second value
  kFGenGetMode = kSaldorGetMode,      // out: u8
  kFGenReadValue = kSaldorReadValue,  // out: u16
  kFGenReadValue32 = 262,             // out: u32
  kFGenGetCommittedValue = 263,       // out: i32
  kFGenReadFlags = 264,               // out: u32
};

class tFGenSupervisor final
    : public nOBMOD100::tClassHead<tFGenSupervisor, "nACQRT100::tFGenSupervisor",
                                   tSaldorInstrumentSupervisor<tFGenSettings, tSaldorFGen>> {
 protected:
  bool servesCode(u32 code) const override { return code >= kFGenSetMode && code <= kFGenReadFlags; }
  // -50004 without the block a code needs or without a generator; -50150 when a block of codes 259
  // to 262 is too short, whose codes 263 and 264 report as the warning 88800. Others: -50256.
  void controlParameter(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
                        nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
};

}  // namespace nACQRT100
