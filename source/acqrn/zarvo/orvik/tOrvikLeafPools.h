#pragma once
// The driver's leaf pools. Each holds one object (not owned) and counts its granted reservations in
// the driver's outstanding counter, so that the driver can tell whether the device may be
// suspended. The counter moves only when the strategy granted, or released without an error.
#include "platform/kosva/tSync.h"
#include "platform/rslay/tLeafResourcePool.h"
#include "source/acqpm/tLineFilterPrimitive.h"
#include "source/acqrn/zarvo/tZarvoLineFilterReservationStrategy.h"

namespace nACQRT100 {

using nERTRC100::tStatus2;

// Wraps a strategy (or none, which grants every reservation) and counts around it.
class tCountingStrategy final : public nRSLAY100::iReservationStrategy {
 public:
  tCountingStrategy(nRSLAY100::iReservationStrategy* inner, nKOSVA::tSyncAtomicU32* counter)
      : inner_(inner), counter_(counter) {}

  u32 reserve(const nRSLAY100::iResourceIdentifier* identifier, tStatus2& status) override;
  // The inner release runs under a scratch status that is merged into `status` afterwards.
  void release(const nRSLAY100::iResourceIdentifier* identifier, tStatus2& status) override;

 private:
  nRSLAY100::iReservationStrategy* inner_;
  nKOSVA::tSyncAtomicU32* counter_;
};

// The object a pool holds and hands to the supervisor that reserved it; not owned.
template <class T>
class tHeldObject {
 public:
  explicit tHeldObject(T* held) : held_(held) {}
  T* getPrimitive() const { return held_; }

 private:
  T* held_;
};

// One owner at a time; counts nothing.
template <class T>
class tExclusiveLeafPool final
    : public nOBMOD100::tClassHead<tExclusiveLeafPool<T>, "nACQRT100::tExclusiveLeafPool",
                                   nRSLAY100::tLeafResourcePool>,
      public tHeldObject<T> {
 public:
  explicit tExclusiveLeafPool(T* held) : tHeldObject<T>(held) {}

  u32 isReserved(tStatus2& /*status*/) const override { return exclusive_.isReserved(); }
  nRSLAY100::iReservationStrategy& getStrategy() override { return exclusive_; }

 private:
  nRSLAY100::tExclusiveReservationStrategy exclusive_;
};

// One owner at a time, counted.
template <class T>
class tCountedLeafPool final
    : public nOBMOD100::tClassHead<tCountedLeafPool<T>, "nACQRT100::tCountedLeafPool",
                                   nRSLAY100::tLeafResourcePool>,
      public tHeldObject<T> {
 public:
  tCountedLeafPool(T* held, nKOSVA::tSyncAtomicU32& counter)
      : tHeldObject<T>(held), counting_(&exclusive_, &counter) {}

  u32 isReserved(tStatus2& /*status*/) const override { return exclusive_.isReserved(); }
  nRSLAY100::iReservationStrategy& getStrategy() override { return counting_; }

 private:
  nRSLAY100::tExclusiveReservationStrategy exclusive_;
  tCountingStrategy counting_;
};

// Any number of owners at once, each counted.
template <class T>
class tUnboundedLeafPool final
    : public nOBMOD100::tClassHead<tUnboundedLeafPool<T>, "nACQRT100::tUnboundedLeafPool",
                                   nRSLAY100::tLeafResourcePool>,
      public tHeldObject<T> {
 public:
  tUnboundedLeafPool(T* held, nKOSVA::tSyncAtomicU32& counter)
      : tHeldObject<T>(held), counting_(nullptr, &counter) {}

  u32 isReserved(tStatus2& /*status*/) const override { return 0; }
  nRSLAY100::iReservationStrategy& getStrategy() override { return counting_; }

 private:
  tCountingStrategy counting_;
};

// The line-filter primitive, shared by every task whose filters agree (the strategy decides), each
// granted reservation counted.
class tCountedLineFilterPool final
    : public nOBMOD100::tClassHead<tCountedLineFilterPool, "nACQRT100::tCountedLineFilterPool",
                                   nRSLAY100::tLeafResourcePool>,
      public tHeldObject<nACQPM::tLineFilterPrimitive> {
 public:
  tCountedLineFilterPool(nACQPM::tLineFilterPrimitive* held, nKOSVA::tSyncAtomicU32& counter)
      : tHeldObject(held), counting_(&filters_, &counter) {}

  u32 isReserved(tStatus2& /*status*/) const override { return filters_.isReserved(); }
  nRSLAY100::iReservationStrategy& getStrategy() override { return counting_; }
  const tZarvoLineFilterReservationStrategy& filterStrategy() const { return filters_; }

 private:
  tZarvoLineFilterReservationStrategy filters_;
  tCountingStrategy counting_;
};

}  // namespace nACQRT100
