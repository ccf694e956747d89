#include "source/routing/tRoutableRegistrar.h"

#include "platform/rtgrf/tPoolOfRoutingPools.h"

namespace nACQRT100 {

void tKindRoutableRegistrar::removeDeviceNode(const nOBMOD100::tGUID& device, nERTRC100::tStatus2& status) {
  nACQRT100::removeDeviceNode(kind_, device, status);
}

void tKindRoutableRegistrar::reserveAll(const nOBMOD100::tGUID& device, nERTRC100::tStatus2& status) {
  nRTGRF210::tPoolOfRoutingPools* pool = nRTGRF210::tPoolOfRoutingPools::instance(status);
  if (pool != nullptr) pool->reserveAll(device, status);
}

void tKindRoutableRegistrar::releaseAll(const nOBMOD100::tGUID& device, nERTRC100::tStatus2& status) {
  nRTGRF210::tPoolOfRoutingPools* pool = nRTGRF210::tPoolOfRoutingPools::instance(status);
  if (pool != nullptr) pool->releaseAll(device, status);
}

nRTGRF210::tRoutingDeviceNode* tKindRoutableRegistrar::createDeviceNode(
    const nOBMOD100::tGUID& device, nBUSDV100::tDevice* interconnectDevice, const tDeviceRoutables& routables,
    const char* const* terminalSetNames, nERTRC100::tStatus2& status) {
  return nACQRT100::createDeviceNode(kind_, interconnectDevice, device, routables,
                                     getTerminalSetsMask(kind_, terminalSetNames), status);
}

}  // namespace nACQRT100
