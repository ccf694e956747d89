#include "source/acqrn/zarvo/vantic/tVanticEndpointReserver.h"

namespace nACQRT100 {

void tVanticEndpointReserver::setIdentifier(const nRSLAY100::tGeneralIdentifier& identifier,
                                            tStatus2& status) {
  if (status.isFatal()) return;
  general_ = identifier;
  if (general_.allocationFailed()) status.raise(nERTRC100::kStatusAllocationFailed);
}

void tVanticEndpointReserver::attachTo(nDMACO100::iCompletionSink* sink, tStatus2& status) {
  if (status.isFatal()) return;
  tVanticEndpointManager* endpoint = getEndpoint();
  if (endpoint == nullptr || sink == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  sink->setPipe(&endpoint->pipe(), status);
  sink->setEndpointIndex(endpoint->endpointIndex(), status);
}

void tVanticEndpointReserver::detachFrom(nDMACO100::iCompletionSink* sink, tStatus2& status) {
  if (status.isFatal() || sink == nullptr) return;
  sink->setPipe(nullptr, status);
}

void tVanticEndpointReserver::setTransfer(u32 direction, u32 size, tStatus2& status) {
  if (status.isFatal()) return;
  tVanticEndpointManager* endpoint = getEndpoint();
  if (endpoint == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  endpoint->setTransferDirection(direction);
  endpoint->setTransferSize(size);
}

}  // namespace nACQRT100
