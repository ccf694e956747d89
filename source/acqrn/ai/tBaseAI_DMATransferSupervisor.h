#pragma once
// Supervises the DMA transfer of analog input. Besides its primitive it links the device FIFO
// supervisor, a DMA channel supervisor and a transfer coordinator supervisor, registers the
// transfer's done event on the task's event stream, and gives the coordinator's completion sink a
// source that reads what the transfer left in the device FIFO (or an empty one). The subsystem
// supervisor drives the transfer, so every life-cycle code is refused here.
#include <memory>

#include "source/acqrn/ai/tAIDMALinker.h"
#include "source/acqrn/ai/tAISupervisor.h"
#include "source/acqrn/ai/tAI_DMATransferSettings.h"
#include "source/acqrn/ai/tFIFOSampleSource.h"
#include "source/toolbox/tDoneAndErrorEventRegistrarAndLinker.h"
#include "source/toolbox/tMultiLinker.h"
#include "source/toolbox/tMultiReserver.h"

namespace nACQRT100 {

class tBaseAI_DMATransferSupervisor
    : public nOBMOD100::tClassHead<
          tBaseAI_DMATransferSupervisor, "nACQRT100::tBaseAI_DMATransferSupervisor",
          tAISupervisor<tAI_DMATransferSettings, nACQPM::tBaseAI_DMATransferPrimitive>> {
 public:
  tBaseAI_DMATransferSupervisor();

  // -89000 when a key names no supervisor of its kind; what was linked is unlinked again.
  void link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) override;
  // -50004 without a primitive, a channel or coordinator supervisor, or, when the FIFO is to be
  // read, a FIFO primitive; -50005 for a FIFO read setting of 0.
  void linkResource(tStatus2& status) override;
  void unlinkResource(tStatus2& status) override;
  void releaseResource(tStatus2& status) override;
  void unlink(tStatus2& status) override;
  // From a committed transfer on: the worker stops waiting for the FIFO to drain.
  void requestCancel(tStatus2& status) override;

  // Null until reserveResource needed them.
  const tFIFOSampleSource* getFIFOSampleSource() const { return fifoSource_.get(); }
  const tEmptySampleSource* getEmptySampleSource() const { return emptySource_.get(); }

 protected:
  void prepare(tStatus2& status) override;
  void applySettings(tStatus2& status) override;
  void prepareReserved(tStatus2& status) override;

 private:
  using tEvents =
      tDoneAndErrorEventRegistrarAndLinker<&nACQPM::tBaseAI_DMATransferPrimitive::setSoftwareAction>;

  void setPrimitiveOfParts(nACQPM::tBaseAI_DMATransferPrimitive* primitive);
  // The FIFO's data condition 3 leaves the coordinator without a source when the FIFO is not read.
  bool takesNoSource(tStatus2& status);

  tAIDMALinker dmaLinker_;
  tEvents events_;
  tMultiLinker linkers_;
  tMultiReserver reservers_;
  tBaseAIDeviceFIFOSupervisor* fifoSupervisor_ = nullptr;
  std::unique_ptr<tFIFOSampleSource> fifoSource_;
  std::unique_ptr<tEmptySampleSource> emptySource_;
};

}  // namespace nACQRT100
