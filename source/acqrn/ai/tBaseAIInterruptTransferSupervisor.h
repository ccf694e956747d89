#pragma once
// Supervises the interrupt transfer of analog input, which moves samples from the device FIFO into
// the task's stream buffer from the interrupt path. It links the stream supervisor that owns the
// buffer and the device FIFO supervisor, and gives the primitive a writer that makes the buffer pull
// from the FIFO. The subsystem supervisor drives the transfer, so every life-cycle code is refused.
#include <memory>

#include "platform/strma/iBufferWriteable.h"
#include "source/acqpm/ai/tBaseAIInterruptTransferPrimitive.h"
#include "source/acqrn/ai/tAIInterruptTransferSettings.h"
#include "source/acqrn/ai/tAISupervisor.h"
#include "source/acqrn/ai/tSampleSourceWriter.h"

namespace nACQRT100 {

class tBaseAIInterruptTransferSupervisor
    : public nOBMOD100::tClassHead<
          tBaseAIInterruptTransferSupervisor, "nACQRT100::tBaseAIInterruptTransferSupervisor",
          tAISupervisor<tAIInterruptTransferSettings, nACQPM::tBaseAIInterruptTransferPrimitive>> {
 public:
  tBaseAIInterruptTransferSupervisor();

  // -89000 when a key names no supervisor of its kind.
  void link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) override;
  // -50004 without a primitive, a linked peer, a stream buffer or a FIFO primitive; -50005 for a
  // FIFO read setting of 0. Nothing is handed over on an error.
  void linkResource(tStatus2& status) override;
  void unlinkResource(tStatus2& status) override;
  void releaseResource(tStatus2& status) override;
  void unlink(tStatus2& status) override;

  // Null only when it could not be made.
  tSampleSourceWriter* getWriter() const { return writer_.get(); }

 protected:
  // Makes the writer; -50352 when refused.
  void prepare(tStatus2& status) override;
  // -50004 when the pool granted nothing; else the primitive's prepare.
  void prepareReserved(tStatus2& status) override;

 private:
  std::unique_ptr<tSampleSourceWriter> writer_;
  nSTRMA100::iBufferWriteablePrimitiveSupervisor<u8>* streamSupervisor_ = nullptr;
  tBaseAIDeviceFIFOSupervisor* fifoSupervisor_ = nullptr;
};

}  // namespace nACQRT100
