/*
 * Makes requests for a device's resource answer with a stored failure code. build creates a pool
 * holding that code and registers it under the device's GUID; reserve and isReserved raise the
 * code, and refuse raises it directly through the holder. remove unregisters and deletes the pool,
 * and the destructor calls it too.
 */
#include "source/acqrn/tDriverLoadFailureResourcePool.h"

#include <new>

#include "source/toolbox/tPolyio_GUIDIdentifier.h"

namespace nACQRT100 {

namespace {
constexpr const char* kFile = "tDriverLoadFailureResourcePool";
constexpr i32 kReserveLine = 83;
constexpr i32 kIsReservedLine = 101;
constexpr i32 kMissingGUIDLine = 3283;
}  // namespace

// The status's own merge rule is the one wanted: code 0 changes nothing, an error stays, and a
// warning gives way only to an error.
u32 tDriverLoadFailureResourcePool::reserve(const nRSLAY100::iResourceIdentifier*, tStatus2& status) {
  status.raise(failureCode_, nERTRC100::kComponentModule, kFile, kReserveLine);
  return 0;
}

u32 tDriverLoadFailureResourcePool::isReserved(tStatus2& status) const {
  status.raise(failureCode_, nERTRC100::kComponentModule, kFile, kIsReservedLine);
  return 1;
}

tLoadFailurePoolHolder::~tLoadFailurePoolHolder() {
  tStatus2 scratch;
  remove(scratch);
}

void tLoadFailurePoolHolder::build(const tStatus2& failure, tStatus2& status) {
  const tPolyio_GUIDIdentifier identifier(device_);
  i32 code = 0;
  void* storage = nKOSVA::memNewUsingCRT(sizeof(tDriverLoadFailureResourcePool), 0, &code);
  // The allocator's own code is preferred when it gave one. pool_ then stays null, which skips the
  // registration and makes refuse answer false.
  if (storage == nullptr) status.raise(code != 0 ? code : nERTRC100::kStatusAllocationFailed);
  pool_ = storage == nullptr ? nullptr : new (storage) tDriverLoadFailureResourcePool(failure.getCode());
  if (pool_ != nullptr && resourcePool_ != nullptr) resourcePool_->addResource(&identifier, pool_, status);
}

void tLoadFailurePoolHolder::remove(tStatus2& status) {
  if (device_ == nOBMOD100::tGUID{}) {
    if (status.isNotFatal())
      status.raise(nERTRC100::kStatusResourceMissing, nERTRC100::kComponentModule, "tDriver",
                   kMissingGUIDLine);
    return;
  }
  if (pool_ == nullptr || resourcePool_ == nullptr) return;
  const tPolyio_GUIDIdentifier identifier(device_);
  // Clears what the caller passed in, and the second clear drops the outcome of removeResource, so
  // a completed removal leaves no error in status.
  status.clear();
  resourcePool_->removeResource(&identifier, status, 0);
  // Deleted only after removeResource, since the resource pool was given this raw pointer. Setting
  // it to null lets a later remove, such as the destructor's, return early.
  delete pool_;
  pool_ = nullptr;
  status.clear();
}

bool tLoadFailurePoolHolder::refuse(tStatus2& status) {
  if (pool_ == nullptr) return false;
  // A null identifier will do, because reserve ignores it.
  pool_->reserve(nullptr, status);
  return true;
}

}  // namespace nACQRT100
