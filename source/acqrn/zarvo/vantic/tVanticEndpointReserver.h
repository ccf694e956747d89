#pragma once
// Reserves a bulk endpoint of a USB board by a two-part identifier: the general identifier names the
// endpoint pool, and its next identifier, a member number (any member until asked otherwise), picks
// the endpoint of an interchangeable pool. While the endpoint is held, a coordinator's completion
// sink can be told its pipe and index.
#include "platform/dmaco/iDMATransferCoordinatorSupervisor.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/zarvo/orvik/tOrvikLeafPools.h"
#include "source/firmware/tVanticEndpointManager.h"
#include "source/toolbox/tMutableNumberIdentifier.h"
#include "source/toolbox/tSingularReserver.h"

namespace nACQRT100 {

class tVanticEndpointReserver final : public iReserver {
 public:
  tVanticEndpointReserver() {
    general_.setNextIdentifier(&member_);
    reserver_.setIdentifier(&general_);
  }
  // The reserver points into itself.
  tVanticEndpointReserver(const tVanticEndpointReserver&) = delete;
  tVanticEndpointReserver& operator=(const tVanticEndpointReserver&) = delete;
  ~tVanticEndpointReserver() override = default;

  void setRuntimeFacade(nRSLAY100::iRuntimeFacade* facade) { reserver_.setRuntimeFacade(facade); }
  // Copies the endpoint's identifier; the member number stays as it is. -50352 when the copy could
  // not take the name.
  void setIdentifier(const nRSLAY100::tGeneralIdentifier& identifier, tStatus2& status);
  const nRSLAY100::tGeneralIdentifier& getIdentifier() const { return general_; }
  // Null while nothing is held.
  tVanticEndpointManager* getEndpoint() const { return reserver_.getPrimitive(); }

  void reserve(tStatus2& status) override { reserver_.reserve(status); }
  void release(tStatus2& status) override { reserver_.release(status); }

  // Hands the sink the endpoint's pipe and index; -50004 without an endpoint or a sink.
  void attachTo(nDMACO100::iCompletionSink* sink, tStatus2& status);
  // The sink forgets the pipe; nothing without a sink.
  void detachFrom(nDMACO100::iCompletionSink* sink, tStatus2& status);
  // The two words that fix how the endpoint is prepared at commit; -50004 without an endpoint.
  void setTransfer(u32 direction, u32 size, tStatus2& status);

 private:
  tMutableNumberIdentifier member_;
  nRSLAY100::tGeneralIdentifier general_;
  tSingularReserver<tExclusiveLeafPool<tVanticEndpointManager>> reserver_;
};

}  // namespace nACQRT100
