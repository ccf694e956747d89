#include "platform/kernel/pnp.h"

#include <mutex>

#include "platform/kernel/tIrp.h"

namespace nKERNEL {
namespace {

std::mutex handlerLock;
tRelationsInvalidationHandler invalidationHandler = nullptr;
void* invalidationContext = nullptr;

}  // namespace

void IoInvalidateDeviceRelations(tDeviceObject* device, tDeviceRelationType type) {
  tRelationsInvalidationHandler handler;
  void* context;
  {
    std::lock_guard guard(handlerLock);
    handler = invalidationHandler;
    context = invalidationContext;
  }
  if (handler != nullptr) handler(context, device, type);
}

void setRelationsInvalidationHandler(tRelationsInvalidationHandler handler, void* context) {
  std::lock_guard guard(handlerLock);
  invalidationHandler = handler;
  invalidationContext = context;
}

u32 PoSetPowerState(tDeviceObject* device, tPowerStateType type, u32 state) {
  if (type != kDevicePowerState) return 0;
  return device->devicePowerState.exchange(state);
}

void PoStartNextPowerIrp(tIrp* irp) { irp->powerIrpsStarted.fetch_add(1); }

}  // namespace nKERNEL
