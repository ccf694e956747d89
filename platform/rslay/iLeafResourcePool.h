#pragma once
// Pools of resources. A leaf pool holds one resource (a primitive or a shared resource) under an
// identifier in the pool of pools, and grants it through its reservation strategy; the pool it
// answers with is the one that granted, which a reserver casts to the leaf-pool class it expects.
#include "platform/rslay/iPrimitiveSupervisor.h"
#include "platform/rslay/iResourceIdentifier.h"

namespace nRSLAY100 {

class iResourcePool : public nOBMOD100::tClassHead<iResourcePool, "nRSLAY100::iResourcePool"> {};

class iLeafResourcePool
    : public nOBMOD100::tClassHead<iLeafResourcePool, "nRSLAY100::iLeafResourcePool", iResourcePool> {
 public:
  // Called when the pool is put under `identifier` into `parent`, and when it is taken out again.
  virtual void addResource(const iResourceIdentifier* identifier, iResourcePool* parent,
                           tStatus2& status) = 0;
  virtual void removeResource(const iResourceIdentifier* identifier, tStatus2& status, u32 lockFlag) = 0;
  // The granting pool, or null when the reservation is refused or fails. `identifier` is the next
  // identifier of the reservation's chain, or its head when it has none.
  virtual iResourcePool* reserveResource(const iResourceIdentifier* identifier, iRuntimeFacade* facade,
                                         tStatus2& status) = 0;
  virtual void releaseResource(const iResourceIdentifier* identifier, iRuntimeFacade* facade,
                               tStatus2& status) = 0;
  virtual u32 isEmpty(tStatus2& status) const = 0;
  // 1 while the pool counts as reserved; a pool may also report why into `status`.
  virtual u32 isReserved(tStatus2& status) const = 0;
};

// The pool's reserved state alone, with whatever it would report dropped.
inline u32 isReserved(const iLeafResourcePool& pool) {
  tStatus2 ignored;
  return pool.isReserved(ignored);
}

}  // namespace nRSLAY100
