#pragma once
// A leaf pool of the lab station: one object (not owned) and the reservation strategy the pool owns,
// its grants counted in the driver's outstanding counter when the pool is given one. A cartridge
// primitive's pool shares the primitive among holders of identical prim data and counts nothing.
#include "source/acqpm/morwick/modrak/tCartridgePrimitive.h"
#include "source/acqrn/saldor/tLabStationReservationStrategies.h"
#include "source/acqrn/zarvo/orvik/tOrvikLeafPools.h"

namespace nACQRT100 {

template <class T, class Strategy>
class tLabStationLeafPool final
    : public nOBMOD100::tClassHead<tLabStationLeafPool<T, Strategy>, "nACQRT100::tLabStationLeafPool",
                                   nRSLAY100::tLeafResourcePool>,
      public tHeldObject<T> {
 public:
  explicit tLabStationLeafPool(T* held, nKOSVA::tSyncAtomicU32* counter = nullptr)
      : tHeldObject<T>(held), counting_(&strategy_, counter) {}

  u32 isReserved(tStatus2& /*status*/) const override { return strategy_.isReserved(); }
  nRSLAY100::iReservationStrategy& getStrategy() override { return counting_; }
  const Strategy& strategy() const { return strategy_; }

 private:
  Strategy strategy_;
  tCountingStrategy counting_;
};

template <class Primitive>
using tCartridgePrimitivePool =
    tLabStationLeafPool<Primitive, tIdenticalSettingsRefCountReservationStrategy<typename Primitive::tData>>;

// An instrument's pool shares it among holders of number 0 and gives it to one holder of another number.
template <class Instrument>
using tLabStationInstrumentPool = tLabStationLeafPool<Instrument, tSaldor2ReservationStrategy2>;

}  // namespace nACQRT100
