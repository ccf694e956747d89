#pragma once
// How another supervisor (change detection) reaches the transfer primitive of a correlated digital
// input DMA task.
#include "platform/rslay/iPrimitiveSupervisor.h"
#include "source/acqpm/cdio/tBaseCDI_DMATransferPrimitive.h"

namespace nACQRT100 {

class iCDI_DMATransferSupervisor
    : public nOBMOD100::tClassHead<iCDI_DMATransferSupervisor, "nACQRT100::iCDI_DMATransferSupervisor",
                                   nRSLAY100::iPrimitiveSupervisor> {
 public:
  // Null while none is held.
  virtual nACQPM::tBaseCDI_DMATransferPrimitive* getTransferPrimitive() = 0;
};

}  // namespace nACQRT100
