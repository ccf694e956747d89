#pragma once
// Supervises the immediate DMA transfer of a PCI or PXI board: reserves the primitive (and with it a
// DMA channel), writes the options its client reads from the shared header, and links the scheduler
// action its settings name. Samples reach the client through the mapped ring, so a read through the
// stream moves none; a cancel ends the transfer.
#include "source/acqpm/ai/tBaseAIImmediateDMATransferPrimitive.h"
#include "source/acqrn/ai/tAISupervisor.h"
#include "source/acqrn/ai/tBaseAIImmediateTransferSupervisor.h"
#include "source/acqrn/ai/tSchedulerActionLinker.h"
#include "source/toolbox/tMultiLinker.h"

namespace nACQRT100 {

class tAIImmediateDMATransferSupervisor
    : public nOBMOD100::tClassHead<
          tAIImmediateDMATransferSupervisor, "nACQRT100::tAIImmediateDMATransferSupervisor",
          tBaseAIImmediateTransferSupervisor<nACQPM::tBaseAIImmediateDMATransferPrimitive>> {
 public:
  tAIImmediateDMATransferSupervisor() { setLinker(&linkers_); }

  void deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) override;
  void reservePrimitive(tStatus2& status) override;
  void releasePrimitive(tStatus2& status) override;
  // -50150 for a buffer kind other than 1 to 3, with or without a primitive held.
  void applySettings(tStatus2& status) override;
  // Answers 0: with a time record and read option 1 it only takes the time.
  u32 read(u32 count, u32 timeout, void* destination, void* options, nSTRMA100::iTimeRecord* timeRecord,
           tStatus2& status) override;
  // Ends a running transfer with the caller's status as its outcome.
  void requestCancel(tStatus2& status) override;

 protected:
  void prepare(tStatus2& status) override;

 private:
  tAIPrimitiveReserver<nACQPM::tBaseAIImmediateDMATransferPrimitive> reserver_;
  tSchedulerActionLinkerFor<nACQPM::tBaseAIImmediateDMATransferPrimitive> schedulerLinker_;
  tMultiLinker linkers_;
};

}  // namespace nACQRT100
