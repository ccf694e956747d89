#include "source/acqrl/tZarvo.h"

#include "platform/busdv/tBus.h"

namespace nACQRT100 {

tZarvo::tZarvo(nBUSDV100::tBus* bus, u32 windowHandle, tStatus2* status) : bus_(bus) {
  openLocks(status);
  volatile u8* windowBase = nullptr;
  if (bus_ == nullptr) {
    raise(nERTRC100::kStatusMissingObject, status);
  } else if (!holdsError(status)) {
    tStatus2 scratch;
    windowBase = bus_->queryAddressSpace(nBUSDV100::kQueryMapping, nBUSDV100::kMappingBase, windowHandle,
                                         status != nullptr ? *status : scratch);
  }
  initialize(windowBase, status);
}

void tZarvo::initialize(volatile u8* windowBase, tStatus2* status) {
  // Without a window the registers stay unlinked, even when no status was given to report why.
  if (holdsError(status) || windowBase == nullptr) return;
  initializeRecords(windowBase);
  reset(status);
}

}  // namespace nACQRT100
