#include "source/acqrn/ai/tBaseAI_ADCSupervisor.h"

namespace nACQRT100 {

tBaseAI_ADCSupervisor::tBaseAI_ADCSupervisor() { setUpAI({}); }

void tBaseAI_ADCSupervisor::controlParameter(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
                                             nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) {
  if (code != nRSLAY100::kForwardToPrimitive) {
    tAISupervisor::controlParameter(code, inBlock, outBlock, status);
    return;
  }
  // Control reaches here only with a primitive held: without one it has already reported -50004.
  getPrimitive()->controlHook(status, 1);
}

}  // namespace nACQRT100
