#pragma once
// What the analog-output supervisors of the PCI boards share. Unlike the analog-input ones they keep a
// state word of their own, call their primitive directly and open no event guard. Each reserves its
// primitive from the leaf pool the driver placed it in.
#include <atomic>

#include "platform/rslay/iSoftwareActionStreamWritable.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "platform/rslay/tResourcePool.h"
#include "source/acqrn/zarvo/orvik/tOrvikLeafPools.h"
#include "source/toolbox/tParameterBlockValidateHelper.h"

namespace nACQRT100 {

// One reservation of a primitive of one kind. A pool that grants without an error answers a leaf
// pool; its object must be a Primitive, or the grant is given back with -89000. A leaf that holds no
// object stays granted, with no primitive: the operations that need one then fail with -50004.
template <class Primitive>
class tAOReservation {
 public:
  using tLeaf = tCountedLeafPool<nOBMOD100::tObject>;

  // Nothing changes when the pool refuses without an error.
  void reserve(const nRSLAY100::iResourceIdentifier* identifier, nRSLAY100::iRuntimeFacade* facade,
               tStatus2& status) {
    if (status.isFatal() || granted_) return;
    nRSLAY100::tResourcePool* pool = nRSLAY100::tResourcePool::instance(status);
    if (pool == nullptr || status.isFatal()) return;
    nRSLAY100::iResourcePool* granted = pool->reserveResource(identifier, facade, status);
    if (granted == nullptr || status.isFatal()) return;
    identifier_ = identifier;
    facade_ = facade;
    granted_ = true;
    const tLeaf* leaf = nOBMOD100::cast<tLeaf>(granted);
    nOBMOD100::tObject* held = leaf != nullptr ? leaf->getPrimitive() : nullptr;
    primitive_ = held != nullptr ? nOBMOD100::cast<Primitive>(held) : nullptr;
    if (leaf == nullptr || (held != nullptr && primitive_ == nullptr)) {
      status.raise(nERTRC100::kStatusWrongClass);
      giveBack();
    }
  }
  // Gives the grant back, with its outcome merged into `status`; nothing when none is held.
  void release(tStatus2& status) {
    primitive_ = nullptr;
    if (!granted_) return;
    granted_ = false;
    tStatus2 scratch;
    nRSLAY100::tResourcePool* pool = nRSLAY100::tResourcePool::instance(scratch);
    if (pool != nullptr) pool->releaseResource(identifier_, facade_, scratch);
    status.merge(scratch);
  }
  // The same, dropping the outcome, so that the caller's first error stays.
  void giveBack() {
    tStatus2 scratch;
    release(scratch);
  }

  Primitive* get() const { return primitive_; }
  bool isGranted() const { return granted_; }

 private:
  const nRSLAY100::iResourceIdentifier* identifier_ = nullptr;
  nRSLAY100::iRuntimeFacade* facade_ = nullptr;
  Primitive* primitive_ = nullptr;
  bool granted_ = false;
};

namespace nAOSupervisor {

// Copies `settings` into `own` when they are a Settings (else -89000 and nothing copied); answers the
// typed settings or null.
template <class Settings>
const Settings* copySettings(const nRSLAY100::tPrimitiveSettings* settings, Settings& own, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  const Settings* typed = nOBMOD100::cast<Settings>(settings);
  if (typed == nullptr) {
    status.raise(nERTRC100::kStatusWrongClass);
    return nullptr;
  }
  if (typed != &own) own = *typed;
  return typed;
}

// The task's event stream, found through the facade: -89000 when it has none.
nRSLAY110::iSoftwareActionStreamWritable* findSoftwareActions(nRSLAY100::iRuntimeFacade* facade,
                                                              tStatus2& status);
// Registers or unregisters the done and then the error event.
void setEvents(nRSLAY110::iSoftwareActionStreamWritable* writable, bool on, tStatus2& status);
// Unregisters both events when `enabled` says they were registered, dropping the outcome so that the
// caller's first error stays; `enabled` is cleared.
void withdrawEvents(nRSLAY110::iSoftwareActionStreamWritable* writable, bool& enabled);

// The typed block accesses of the parameter codes: the block is validated first (-50004 when it is
// missing), and what the block reports is merged as tParameterBlockValidateHelper does.
bool writeU32(nRSLAY100::iControlParameterBlock* block, u32 value, tStatus2& status);
bool writeU64(nRSLAY100::iControlParameterBlock* block, u64 value, tStatus2& status);
bool readU32(nRSLAY100::iControlParameterBlock* block, u32& value, tStatus2& status);

}  // namespace nAOSupervisor

// The state word of these supervisors and of the ones built like them. A supervisor with an arm step
// is armed in the sixth state and running in the seventh; one without it is started in the sixth.
enum tAOSupervisorState : u32 {
  kAOCreated = 0,
  kAOInitialized = 1,
  kAOLinked = 2,
  kAOReserved = 3,
  kAOResourcesLinked = 4,
  kAOCommitted = 5,
  kAOArmed = 6,
  kAOStarted = 6,
  kAORunning = 7,
};

// The operations every one of these supervisors shares: the state word, and the steps that only move
// it. `Interface` is the supervisor interface the class offers (plain, or with an output stream).
template <class Settings, class Interface>
class tAOSupervisor : public Interface {
 public:
  static void* baseCast(Interface* self, nOBMOD100::tClassId id) { return Interface::baseCast(self, id); }

  // Linked, with a good status.
  void link(nRSLAY100::iPrimitiveSupervisorMap&, tStatus2& status) override {
    if (status.isNotFatal()) state_.store(kAOLinked);
  }
  void linkResource(tStatus2& status) override {
    if (status.isNotFatal()) state_.store(kAOResourcesLinked);
  }
  // These two move the state whatever the status.
  void unlinkResource(tStatus2&) override { state_.store(kAOReserved); }
  void unlink(tStatus2&) override { state_.store(kAOInitialized); }
  void requestCancel(tStatus2&) override {}
  // Past resources linked: cancelCommitted undoes what the primitive shows as done, then back to it.
  void commitCancel(tStatus2& status) override {
    if (status.isFatal() || state_.load() <= kAOResourcesLinked) return;
    cancelCommitted(status);
    state_.store(kAOResourcesLinked);
  }

  u32 getState() const { return state_.load(); }

 protected:
  tAOSupervisor() = default;

  virtual void cancelCommitted(tStatus2&) {}

  nRSLAY100::iRuntimeFacade* runtimeFacade_ = nullptr;
  std::atomic<u32> state_{0};
  Settings settings_;
};

}  // namespace nACQRT100
