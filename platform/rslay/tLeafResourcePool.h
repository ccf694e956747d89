#pragma once
// The base of every leaf pool, the exclusive strategy, and the leaf pool of one primitive that a
// reserver casts the granting pool to.
#include "platform/rslay/iLeafResourcePool.h"

namespace nRSLAY100 {

// Grants one owner at a time; a second reservation before the release is refused with -50103.
class tExclusiveReservationStrategy final : public iReservationStrategy {
 public:
  u32 reserve(const iResourceIdentifier* identifier, tStatus2& status) override;
  void release(const iResourceIdentifier* identifier, tStatus2& status) override;
  // The state word: 1 while reserved.
  u32 isReserved() const { return reserved_; }

 private:
  u32 reserved_ = 0;
};

// Grants its resource when its strategy does, and answers itself as the granting pool. Calls come
// under the pool of pools' lock.
class tLeafResourcePool
    : public nOBMOD100::tClassHead<tLeafResourcePool, "nRSLAY100::tLeafResourcePool", iLeafResourcePool> {
 public:
  void addResource(const iResourceIdentifier* identifier, iResourcePool* parent, tStatus2& status) override;
  void removeResource(const iResourceIdentifier* identifier, tStatus2& status, u32 lockFlag) override;
  iResourcePool* reserveResource(const iResourceIdentifier* identifier, iRuntimeFacade* facade,
                                 tStatus2& status) override;
  void releaseResource(const iResourceIdentifier* identifier, iRuntimeFacade* facade,
                       tStatus2& status) override;
  // 1 while the pool is in no pool of pools.
  u32 isEmpty(tStatus2& status) const override;

  // The strategy that decides the pool's reservations: the pool itself or one of its members.
  virtual iReservationStrategy& getStrategy() = 0;

 protected:
  tLeafResourcePool() = default;
  tLeafResourcePool(const tLeafResourcePool&) = delete;
  tLeafResourcePool& operator=(const tLeafResourcePool&) = delete;

 private:
  iResourcePool* parent_ = nullptr;
};

// Holds one primitive (not owned) and grants it to one owner at a time.
template <class T>
class tPrimitiveLeafPool final
    : public nOBMOD100::tClassHead<tPrimitiveLeafPool<T>, "nRSLAY100::tPrimitiveLeafPool",
                                   tLeafResourcePool> {
 public:
  explicit tPrimitiveLeafPool(T* primitive) : primitive_(primitive) {}

  T* getPrimitive() const { return primitive_; }
  u32 isReserved(tStatus2& /*status*/) const override { return strategy_.isReserved(); }
  iReservationStrategy& getStrategy() override { return strategy_; }

 private:
  tExclusiveReservationStrategy strategy_;
  T* primitive_;
};

}  // namespace nRSLAY100
