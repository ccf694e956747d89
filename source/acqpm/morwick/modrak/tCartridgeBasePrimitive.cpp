#include "source/acqpm/morwick/modrak/tCartridgeBasePrimitive.h"

namespace nACQPM {

tCartridgeLock::tCartridgeLock(tStatus2& status, u32 kind) {
  i32 code = 0;
  sync_ = nKOSVA::syncOpen({1, kind, 0}, &code);
  status.raise(code);
}

tCartridgeLock::tCartridgeLock() { sync_ = nKOSVA::syncOpen({1, nKOSVA::kSyncKindLock, 0}, nullptr); }

tCartridgeLock::~tCartridgeLock() { nKOSVA::syncClose(sync_, nullptr); }

tCartridgeLock::tHeld::tHeld(tCartridgeLock& lock, tStatus2& status) : sync_(lock.sync_) {
  if (sync_ == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject);
    return;
  }
  i32 code = 0;
  held_ = sync_->acquire(nKOSVA::kSyncForever, &code) == 1;
  status.raise(code);
}

tCartridgeLock::tHeld::~tHeld() {
  if (held_) sync_->release(nullptr);
}

tCartridgeBasePrimitive::tCartridgeBasePrimitive(nVNTLB100::iMessageDispatcher* dispatcher,
                                                 nVNTLB100::iEventDispatcher* events,
                                                 nVNTLB100::iVTIDPool* pool, tStatus2& status)
    : dispatcher_(dispatcher), events_(events), pool_(pool) {
  if (status.isFatal()) return;
  reserver_ = nVNTLB100::tVTIDReserverFactory::create(status);
  if (reserver_ != nullptr) reserver_->attach(pool, status);
}

tCartridgeBasePrimitive::~tCartridgeBasePrimitive() { nVNTLB100::tVTIDReserverFactory::destroy(reserver_); }

void tCartridgeBasePrimitive::send(nVNTLB100::tAutoDeletingVanticBatch* batch,
                                   nVNTLB100::tVanticPacker* packer, tStatus2& status) {
  if (packer == nullptr) {
    if (status.isNotFatal()) status.raise(nERTRC100::kStatusAllocationFailed);
    return;
  }
  if (batch != nullptr) {
    batch->sendMessage(packer, status);
    return;
  }
  // A batch that is not open sends the packer at once and deletes it.
  nVNTLB100::tAutoDeletingVanticBatch alone(status, 1);
  alone.sendMessage(packer, status);
}

}  // namespace nACQPM
