#pragma once
// The counter runtime's view of a USB board's bulk endpoint: a counter resource of a USB board
// reserves an endpoint through its tap, hands the coordinator's completion sink the endpoint, and
// drives the endpoint's life cycle around the counter's buffered transfer.
#include "platform/dmaco/iDMATransferCoordinatorSupervisor.h"
#include "platform/rslay/iPrimitiveSupervisor.h"
#include "platform/rslay/tGeneralIdentifier.h"

namespace nCTRRN100 {

using nERTRC100::tStatus2;

class iQuentBulkTransferTap {
 public:
  virtual ~iQuentBulkTransferTap() = default;
  // Reserves the endpoint that `identifier` names, for `runtimeFacade`.
  virtual void reserve(const nRSLAY100::tGeneralIdentifier& identifier,
                       nRSLAY100::iRuntimeFacade* runtimeFacade, tStatus2& status) = 0;
  // Leaves the value with the endpoint's pipe.
  virtual void setPipeParameter(u32 value, tStatus2& status) = 0;
  // Hands the sink the endpoint's pipe and index; answers the index.
  virtual u32 attach(nDMACO100::iCompletionSink* sink, tStatus2& status) = 0;
  virtual void commit(tStatus2& status) = 0;
  virtual void arm(tStatus2& status) = 0;
  virtual void disarm(tStatus2& status) = 0;
  virtual void uncommit(tStatus2& status) = 0;
  // The sink forgets the pipe, and the endpoint is given back.
  virtual void detach(nDMACO100::iCompletionSink* sink, tStatus2& status) = 0;
};

}  // namespace nCTRRN100
