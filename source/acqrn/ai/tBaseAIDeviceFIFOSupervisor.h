#pragma once
// Supervises the analog-input sample FIFO: hands its six settings to the primitive whenever it holds
// one. The subsystem supervisor drives the FIFO, so every life-cycle code is refused here.
#include "source/acqpm/ai/tBaseAIDeviceFIFOPrimitive.h"
#include "source/acqrn/ai/tAIDeviceFIFOSettings.h"
#include "source/acqrn/ai/tAISupervisor.h"

namespace nACQRT100 {

class tBaseAIDeviceFIFOSupervisor
    : public nOBMOD100::tClassHead<tBaseAIDeviceFIFOSupervisor, "nACQRT100::tBaseAIDeviceFIFOSupervisor",
                                   tAISupervisor<tAIDeviceFIFOSettings, nACQPM::tBaseAIDeviceFIFOPrimitive>> {
 public:
  tBaseAIDeviceFIFOSupervisor();

 protected:
  void applySettings(tStatus2& status) override { configurePrimitive(status); }
  void prepareReserved(tStatus2& status) override { configurePrimitive(status); }

 private:
  void configurePrimitive(tStatus2& status);
};

}  // namespace nACQRT100
