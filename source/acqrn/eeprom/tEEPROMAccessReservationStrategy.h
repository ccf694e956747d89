#pragma once
// One holder of a board's EEPROM at a time, and the leaf pool that holds the board's EEPROM facade
// under it. The strategy's word is not atomic: the pool of pools serializes reservations.
#include "platform/rslay/tLeafResourcePool.h"
#include "source/acqrn/zarvo/orvik/tOrvikLeafPools.h"

namespace nACQRT100 {

// Grants when nothing is reserved, else -50103; a release frees it unchecked: the framework's
// exclusive strategy.
using tEEPROMAccessReservationStrategy = nRSLAY100::tExclusiveReservationStrategy;

// Counted in the driver's outstanding counter like the driver's other pools.
class tEEPROMLeafPool final : public nOBMOD100::tClassHead<tEEPROMLeafPool, "nACQRT100::tEEPROMLeafPool",
                                                           nRSLAY100::tLeafResourcePool>,
                              public tHeldObject<nOBMOD100::tObject> {
 public:
  tEEPROMLeafPool(nOBMOD100::tObject* facade, nKOSVA::tSyncAtomicU32& counter)
      : tHeldObject(facade), counting_(&access_, &counter) {}

  u32 isReserved(tStatus2& /*status*/) const override { return 0; }
  nRSLAY100::iReservationStrategy& getStrategy() override { return counting_; }

 private:
  tEEPROMAccessReservationStrategy access_;
  tCountingStrategy counting_;
};

}  // namespace nACQRT100
