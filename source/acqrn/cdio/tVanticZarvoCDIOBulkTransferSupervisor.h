#pragma once
// The supervisors of the correlated digital transfers of a USB board, input and output twins. Each
// reserves the board's correlated DMA transfer primitive and a bulk endpoint together, links a
// transfer coordinator supervisor, gives its completion sink the endpoint's pipe and index and the
// primitive the endpoint's index as its clock source, and drives both through the life-cycle codes:
// the endpoint takes part in commit, arm, disarm and uncommit, the primitive in all six.
#include <memory>

#include "source/acqrn/ai/tFIFOSampleSource.h"
#include "source/acqrn/cdio/tCorrelatedDMATransferSupervisor.h"
#include "source/acqrn/zarvo/vantic/tVanticEndpointReserver.h"
#include "source/toolbox/tLifeCycleSupervisor.h"
#include "source/toolbox/tMultiReserver.h"

namespace nACQRT100 {

// The face of each twin; the input's also answers for its primitive.
template <class Primitive>
class tVanticBulkFace : public nRSLAY100::iPrimitiveSupervisor {
 protected:
  Primitive* held_ = nullptr;
};
template <>
class tVanticBulkFace<nACQPM::tBaseCDI_DMATransferPrimitive> : public iCDI_DMATransferSupervisor {
 public:
  // Null before the reservation.
  nACQPM::tBaseCDI_DMATransferPrimitive* getTransferPrimitive() override { return held_; }

 protected:
  nACQPM::tBaseCDI_DMATransferPrimitive* held_ = nullptr;
};

struct tVanticCDIBulkTraits : tCDIDMATraits {
  static constexpr nOBMOD100::tClassName kName{"nACQRT100::tVanticZarvoCDIBulkTransferSupervisor"};
  static constexpr u32 kDirection = tVanticEndpointManager::kDeviceToHost;
  static constexpr bool kInput = true;
};
struct tVanticCDOBulkTraits : tCDODMATraits {
  static constexpr nOBMOD100::tClassName kName{"nACQRT100::tVanticZarvoCDOBulkTransferSupervisor"};
  static constexpr u32 kDirection = tVanticEndpointManager::kHostToDevice;
  static constexpr bool kInput = false;
};

template <class Traits>
class tVanticZarvoCDIOBulkTransferSupervisor final
    : public nOBMOD100::tClassHead<tVanticZarvoCDIOBulkTransferSupervisor<Traits>, Traits::kName,
                                   tLifeCycleSupervisor<typename Traits::tSettings, tVanticEndpointManager,
                                                        tVanticBulkFace<typename Traits::tPrimitive>>> {
  using tPrimitive = typename Traits::tPrimitive;
  using tBase = tLifeCycleSupervisor<typename Traits::tSettings, tVanticEndpointManager,
                                     tVanticBulkFace<typename Traits::tPrimitive>>;

 public:
  tVanticZarvoCDIOBulkTransferSupervisor();

  // The coordinator: -89000 when missing or of another class (the output twin then unlinks again).
  void link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) override;
  // The primitive's clock source and end observer, the sink's pipe, index (and the input's empty
  // sample source), then the endpoint's direction and a transfer of 8 samples: -50150 for a FIFO
  // sample of other than 1 or 4 bytes, and the primitive is not linked. -50004 without a primitive,
  // an endpoint or a coordinator. A failure of the output twin unlinks again.
  void linkResource(tStatus2& status) override;
  // The primitive first, so that it is back in its first state; then the sink and the primitive
  // forget the endpoint.
  void unlinkResource(tStatus2& status) override;
  // The input's answer for its primitive goes with the reservation.
  void releaseResource(tStatus2& status) override;
  void unlink(tStatus2& status) override;
  // The primitive's operation, then the endpoint's for commit, arm, disarm and uncommit; -50004
  // without a primitive.
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;

  tPrimitive* getPrimitive() const { return transfer_.getPrimitive(); }
  tVanticEndpointManager* getEndpoint() const { return endpoint_.getEndpoint(); }

 protected:
  tVanticEndpointManager* getControlledPrimitive() override { return endpoint_.getEndpoint(); }
  void prepare(tStatus2& status) override;
  void applySettings(tStatus2& status) override;
  void prepareReserved(tStatus2& status) override;

 private:
  void forgetEndpoint(tStatus2& status);

  std::unique_ptr<tCDIOEndObserver<Traits>> endObserver_;
  std::unique_ptr<tEmptySampleSource> emptySource_;
  nDMACO100::iDMATransferCoordinatorSupervisor* coordinator_ = nullptr;
  nRSLAY100::tGeneralIdentifier identifier_;
  tSingularReserver<tCountedLeafPool<nOBMOD100::tObject>, tPrimitive> transfer_;
  tVanticEndpointReserver endpoint_;
  tMultiReserver reservers_;
};

using tVanticZarvoCDIBulkTransferSupervisor = tVanticZarvoCDIOBulkTransferSupervisor<tVanticCDIBulkTraits>;
using tVanticZarvoCDOBulkTransferSupervisor = tVanticZarvoCDIOBulkTransferSupervisor<tVanticCDOBulkTraits>;

extern template class tVanticZarvoCDIOBulkTransferSupervisor<tVanticCDIBulkTraits>;
extern template class tVanticZarvoCDIOBulkTransferSupervisor<tVanticCDOBulkTraits>;

}  // namespace nACQRT100
