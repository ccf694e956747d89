#pragma once
// Supervises the analog-to-digital converter. The subsystem supervisor drives the converter, so every
// life-cycle code is refused here; code 4102 reaches the primitive's control hook.
#include "source/acqpm/ai/tBaseAI_ADCPrimitive.h"
#include "source/acqrn/ai/tAISupervisor.h"
#include "source/acqrn/ai/tAI_ADCSettings.h"

namespace nACQRT100 {

class tBaseAI_ADCSupervisor
    : public nOBMOD100::tClassHead<tBaseAI_ADCSupervisor, "nACQRT100::tBaseAI_ADCSupervisor",
                                   tAISupervisor<tAI_ADCSettings, nACQPM::tBaseAI_ADCPrimitive>> {
 public:
  tBaseAI_ADCSupervisor();

 protected:
  // 4102 calls the control hook with 1 and leaves the state as it is; other codes are refused.
  void controlParameter(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
                        nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
};

}  // namespace nACQRT100
