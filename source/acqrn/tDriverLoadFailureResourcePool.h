#pragma once
// What a driver object offers in place of a device that could not be brought up: a leaf pool, under
// the device's bare GUID identifier, that refuses every reservation and reports itself reserved, each
// time raising the code of the failure into the asker's status.
#include "platform/obmod/tGUID.h"
#include "platform/rslay/tLeafResourcePool.h"
#include "platform/rslay/tResourcePool.h"

namespace nACQRT100 {

using nERTRC100::tStatus2;

class tDriverLoadFailureResourcePool final : public nRSLAY100::tLeafResourcePool,
                                             public nRSLAY100::iReservationStrategy {
 public:
  explicit tDriverLoadFailureResourcePool(i32 failureCode) : failureCode_(failureCode) {}

  i32 getFailureCode() const { return failureCode_; }

  // Answers 0 and raises the stored code (source line 83); the identifier is not looked at.
  u32 reserve(const nRSLAY100::iResourceIdentifier* identifier, tStatus2& status) override;
  void release(const nRSLAY100::iResourceIdentifier*, tStatus2&) override {}
  // Answers 1 and raises the stored code (source line 101).
  u32 isReserved(tStatus2& status) const override;
  nRSLAY100::iReservationStrategy& getStrategy() override { return *this; }

 private:
  i32 failureCode_;
};

// The driver object's hold on its load-failure pool: the one owning pointer, and the pool's entry in
// the pool of pools under the device's GUID identifier.
class tLoadFailurePoolHolder {
 public:
  tLoadFailurePoolHolder(const nOBMOD100::tGUID& device, nRSLAY100::tResourcePool* resourcePool)
      : device_(device), resourcePool_(resourcePool) {}
  ~tLoadFailurePoolHolder();
  tLoadFailurePoolHolder(const tLoadFailurePoolHolder&) = delete;
  tLoadFailurePoolHolder& operator=(const tLoadFailurePoolHolder&) = delete;

  // Makes a pool with the failure's code and puts it into the pool of pools; a failed allocation
  // leaves its code in `status` and no pool. A pool already held is not looked at.
  void build(const tStatus2& failure, tStatus2& status);
  // Takes the pool out and destroys it, dropping a failed removal; -50002 for an all-zero GUID.
  void remove(tStatus2& status);
  // When a pool is held, refuses as the pool does and answers true: the request does nothing more.
  bool refuse(tStatus2& status);
  tDriverLoadFailureResourcePool* get() const { return pool_; }

 private:
  nOBMOD100::tGUID device_;
  nRSLAY100::tResourcePool* resourcePool_;
  tDriverLoadFailureResourcePool* pool_ = nullptr;
};

}  // namespace nACQRT100
