#include "source/acqrn/zarvo/vantic/tVanticZarvoCounterBulkTap.h"

namespace nACQRT100 {

tVanticEndpointManager* tVanticZarvoCounterBulkTap::held(tStatus2& status) {
  if (status.isFatal()) return nullptr;
  tVanticEndpointManager* endpoint = endpoint_.getEndpoint();
  if (endpoint == nullptr) status.raise(nERTRC100::kStatusMissingObject);
  return endpoint;
}

void tVanticZarvoCounterBulkTap::reserve(const nRSLAY100::tGeneralIdentifier& identifier,
                                         nRSLAY100::iRuntimeFacade* runtimeFacade, tStatus2& status) {
  if (status.isFatal()) return;
  endpoint_.setIdentifier(identifier, status);
  endpoint_.setRuntimeFacade(runtimeFacade);
  endpoint_.reserve(status);
}

void tVanticZarvoCounterBulkTap::setPipeParameter(u32 value, tStatus2& status) {
  if (tVanticEndpointManager* endpoint = held(status)) endpoint->pipe().setParameter(value);
}

u32 tVanticZarvoCounterBulkTap::attach(nDMACO100::iCompletionSink* sink, tStatus2& status) {
  if (status.isFatal()) return 0;
  endpoint_.attachTo(sink, status);
  tVanticEndpointManager* endpoint = endpoint_.getEndpoint();
  return endpoint != nullptr ? endpoint->endpointIndex() : 0;
}

void tVanticZarvoCounterBulkTap::commit(tStatus2& status) {
  endpoint_.setTransfer(tVanticEndpointManager::kDeviceToHost, kTransferSize, status);
  if (tVanticEndpointManager* endpoint = held(status)) endpoint->commit(status);
}

void tVanticZarvoCounterBulkTap::arm(tStatus2& status) {
  if (tVanticEndpointManager* endpoint = held(status)) endpoint->arm(status);
}

void tVanticZarvoCounterBulkTap::disarm(tStatus2& status) {
  if (tVanticEndpointManager* endpoint = held(status)) endpoint->disarm(status);
}

void tVanticZarvoCounterBulkTap::uncommit(tStatus2& status) {
  if (tVanticEndpointManager* endpoint = held(status)) endpoint->uncommit(status);
}

void tVanticZarvoCounterBulkTap::detach(nDMACO100::iCompletionSink* sink, tStatus2& status) {
  if (status.isFatal()) return;
  endpoint_.detachFrom(sink, status);
  endpoint_.release(status);
}

}  // namespace nACQRT100
