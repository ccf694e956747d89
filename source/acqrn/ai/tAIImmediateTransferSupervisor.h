#pragma once
// Supervises the polling immediate transfer of a PCI or PXI board: reserves the primitive from its
// leaf pool and writes the read options, parameters, buffer kind and read time-out of its settings
// into it.
#include "source/acqpm/ai/tBaseAIImmediateTransferPrimitive.h"
#include "source/acqrn/ai/tAISupervisor.h"
#include "source/acqrn/ai/tBaseAIImmediateTransferSupervisor.h"

namespace nACQRT100 {

class tAIImmediateTransferSupervisor
    : public nOBMOD100::tClassHead<
          tAIImmediateTransferSupervisor, "nACQRT100::tAIImmediateTransferSupervisor",
          tBaseAIImmediateTransferSupervisor<nACQPM::tBaseAIImmediateTransferPrimitive>> {
 public:
  // -89000 when the pool holds no immediate transfer primitive; nothing is kept then.
  void reservePrimitive(tStatus2& status) override;
  void releasePrimitive(tStatus2& status) override;
  void applySettings(tStatus2& status) override;

 private:
  tAIPrimitiveReserver<nACQPM::tBaseAIImmediateTransferPrimitive> reserver_;
};

}  // namespace nACQRT100
