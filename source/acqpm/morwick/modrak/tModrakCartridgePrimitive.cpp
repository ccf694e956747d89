#include "source/acqpm/morwick/modrak/tModrakCartridgePrimitive.h"

namespace nACQPM {

tModrakCartridgePrimitive::~tModrakCartridgePrimitive() { forgetDevice(); }

void tModrakCartridgePrimitive::forgetDevice() {
  nVNTLB100::tVTIDReserverFactory::destroy(reserver_);
  reserver_ = nullptr;
  dispatcher_ = nullptr;
  events_ = nullptr;
}

void tModrakCartridgePrimitive::attachStep(tCartridgeBasePrimitive* primitive, tStatus2& status) {
  if (status.isFatal()) return;
  if (primitive == nullptr) {
    if (--attached_ <= 0) {
      attached_ = 0;
      forgetDevice();
    }
    return;
  }
  if (dispatcher_ == nullptr) {
    nVNTLB100::iVTIDPool* pool = primitive->getVTIDPool();
    dispatcher_ = primitive->getMessageDispatcher();
    events_ = primitive->getEventDispatcher();
    if (pool == nullptr || dispatcher_ == nullptr || events_ == nullptr) {
      status.raise(nERTRC100::kStatusInvalidRequest);
    } else {
      reserver_ = nVNTLB100::tVTIDReserverFactory::create(status);
      if (reserver_ != nullptr) reserver_->attach(pool, status);
    }
    if (status.isFatal()) {
      forgetDevice();
      return;
    }
  }
  ++attached_;
}

void tModrakCartridgePrimitive::attachCartridgePrimitive(tCartridgeBasePrimitive* primitive,
                                                         tStatus2& status) {
  tCartridgeLock::tHeld locked(lock_, status);
  if (locked.held()) attachStep(primitive, status);
}

void tModrakCartridgePrimitive::setDevice(nVNTLB100::iMessageDispatcher* dispatcher,
                                          nVNTLB100::iVTIDReserver* reserver, tStatus2& status) {
  tCartridgeLock::tHeld locked(lock_, status);
  if (!locked.held()) {
    nVNTLB100::tVTIDReserverFactory::destroy(reserver);
    return;
  }
  if (reserver != reserver_) nVNTLB100::tVTIDReserverFactory::destroy(reserver_);
  reserver_ = reserver;
  dispatcher_ = dispatcher;
}

template <class Primitive>
void tModrakCartridgePrimitive::setPrimitive(tKind<Primitive>& kind, Primitive* primitive, tStatus2& status) {
  tCartridgeLock::tHeld locked(lock_, status);
  if (!locked.held()) return;
  attachStep(primitive, status);
  if (status.isFatal() || kind.enabled == 0) return;
  if (primitive != nullptr) {
    if (++kind.users <= 1) kind.inUse = primitive;
  } else if (--kind.users <= 0) {
    kind.users = 0;
    kind.inUse = nullptr;
    kind.commits = 0;
  }
}

template <class Primitive>
void tModrakCartridgePrimitive::enable(tKind<Primitive>& kind, u32 flag, tStatus2& status) {
  tCartridgeLock::tHeld locked(lock_, status);
  if (!locked.held()) return;
  kind.enabled = flag;
  if (flag != 0) return;
  kind.inUse = nullptr;
  kind.commits = 0;
}

void tModrakCartridgePrimitive::setSPIPrimitive(tCartridgeSPIPrimitive* primitive, tStatus2& status) {
  setPrimitive(spi_, primitive, status);
}
void tModrakCartridgePrimitive::setProcessorPrimitive(tCartridgeProcessorPrimitive* primitive,
                                                      tStatus2& status) {
  setPrimitive(processor_, primitive, status);
}
void tModrakCartridgePrimitive::setMiscPrimitive(tCartridgeMiscPrimitive* primitive, tStatus2& status) {
  setPrimitive(misc_, primitive, status);
}
void tModrakCartridgePrimitive::enableMisc(u32 flag, tStatus2& status) { enable(misc_, flag, status); }
void tModrakCartridgePrimitive::enableProcessor(u32 flag, tStatus2& status) {
  enable(processor_, flag, status);
}
void tModrakCartridgePrimitive::enableSPI(u32 flag, tStatus2& status) { enable(spi_, flag, status); }

template <class Primitive>
void tModrakCartridgePrimitive::commitKind(tKind<Primitive>& kind, tAutoDeletingVanticBatch* batch,
                                           tStatus2& status) {
  if (kind.inUse == nullptr || status.isFatal()) return;
  kind.inUse->commit(batch, status);
  if (status.isNotFatal()) ++kind.commits;
}

template <class Primitive>
void tModrakCartridgePrimitive::uncommitKind(tKind<Primitive>& kind, tAutoDeletingVanticBatch* batch,
                                             tStatus2& status) {
  if (kind.inUse == nullptr || kind.commits == 0) return;
  --kind.commits;
  tStatus2 each;
  kind.inUse->uncommit(batch, each);
  status.merge(each);
}

void tModrakCartridgePrimitive::uncommitKinds(tAutoDeletingVanticBatch* batch, tStatus2& status) {
  uncommitKind(processor_, batch, status);
  uncommitKind(spi_, batch, status);
  uncommitKind(misc_, batch, status);
}

void tModrakCartridgePrimitive::commitCartridges(tAutoDeletingVanticBatch* batch, tStatus2& status) {
  tCartridgeLock::tHeld locked(lock_, status);
  if (!locked.held()) return;
  commitKind(misc_, batch, status);
  commitKind(spi_, batch, status);
  commitKind(processor_, batch, status);
  if (status.isNotFatal()) return;
  // A commit that failed part way gives back what it took: the primitives count the users of every
  // task on the slot, and one skipped here may be another task's.
  tStatus2 scratch;
  uncommitKinds(batch, scratch);
}

void tModrakCartridgePrimitive::uncommitCartridges(tAutoDeletingVanticBatch* batch, tStatus2& status) {
  tStatus2 scratch;
  tCartridgeLock::tHeld locked(lock_, scratch);
  if (locked.held()) uncommitKinds(batch, scratch);
  status.merge(scratch);
}

}  // namespace nACQPM
