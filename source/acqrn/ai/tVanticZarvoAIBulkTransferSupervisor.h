#pragma once
// Supervises the continuous analog-input transfer of a USB board of the second family: it reserves
// the USB DMA transfer primitive and a bulk endpoint, links the DMA channel and transfer coordinator
// supervisors, tells the coordinator's completion sink the endpoint's pipe and index, and prepares
// the endpoint to move data from the device. Control drives the endpoint's life cycle, not the
// primitive's, which the subsystem drives.
#include <memory>

#include "source/acqpm/zarvo/vantic/tVanticZarvoAI_DMATransferPrimitive.h"
#include "source/acqrn/ai/tAIDMALinker.h"
#include "source/acqrn/ai/tAISupervisor.h"
#include "source/acqrn/ai/tAI_DMATransferSettings.h"
#include "source/acqrn/ai/tFIFOSampleSource.h"
#include "source/acqrn/zarvo/vantic/tVanticEndpointReserver.h"
#include "source/toolbox/tMultiReserver.h"

namespace nACQRT100 {

class tVanticZarvoAIBulkTransferSupervisor
    : public nOBMOD100::tClassHead<tVanticZarvoAIBulkTransferSupervisor,
                                   "nACQRT100::tVanticZarvoAIBulkTransferSupervisor",
                                   tLifeCycleSupervisor<tAI_DMATransferSettings, tVanticEndpointManager>> {
 public:
  tVanticZarvoAIBulkTransferSupervisor();

  // The DMA link, then the endpoint: the primitive and the sink learn the endpoint's index, the sink
  // its pipe, and the endpoint is set to move 8 x bulkSampleWidth bytes from the device. -50004
  // without a primitive or an endpoint. A failure after the DMA link undoes it.
  void linkResource(tStatus2& status) override;
  void unlinkResource(tStatus2& status) override;
  void releaseResource(tStatus2& status) override;

  // Null while nothing is held.
  nACQPM::tVanticZarvoAI_DMATransferPrimitive* getPrimitive() const { return primitive_.getPrimitive(); }
  tVanticEndpointManager* getEndpoint() const { return endpoint_.getEndpoint(); }
  const tEmptySampleSource* getEmptySampleSource() const { return emptySource_.get(); }

 protected:
  tVanticEndpointManager* getControlledPrimitive() override { return endpoint_.getEndpoint(); }
  void prepare(tStatus2& status) override;
  void applySettings(tStatus2& status) override;
  void prepareReserved(tStatus2& status) override;

 private:
  tAIDMALinker dmaLinker_;
  tAIPrimitiveReserver<nACQPM::tVanticZarvoAI_DMATransferPrimitive> primitive_;
  tVanticEndpointReserver endpoint_;
  tMultiReserver reservers_;
  std::unique_ptr<tEmptySampleSource> emptySource_;
};

}  // namespace nACQRT100
