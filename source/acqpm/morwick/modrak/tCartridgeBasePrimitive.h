#pragma once
// What every cartridge primitive of a slot holds: the device's dispatchers and transaction-id pool, and
// a reserver of its own attached to that pool, which its packers take their ids from.
#include "platform/kosva/tSync.h"
#include "platform/obmod/tObject.h"
#include "platform/vntlb/iEventDispatcher.h"
#include "platform/vntlb/tVanticBatch.h"

namespace nACQPM {

using nERTRC100::tStatus2;

// The lock of a cartridge primitive or an instrument, taken without a time limit for one operation.
class tCartridgeLock {
 public:
  // -50352 when the platform refuses the lock. `kind` is one of the platform's lock kinds.
  explicit tCartridgeLock(tStatus2& status, u32 kind = nKOSVA::kSyncKindLock);
  // For an object made by its class name: a lock the platform refused shows at each use.
  tCartridgeLock();
  ~tCartridgeLock();
  tCartridgeLock(const tCartridgeLock&) = delete;
  tCartridgeLock& operator=(const tCartridgeLock&) = delete;

  class tHeld {
   public:
    // -50004 for a lock that could not be opened.
    tHeld(tCartridgeLock& lock, tStatus2& status);
    ~tHeld();
    tHeld(const tHeld&) = delete;
    tHeld& operator=(const tHeld&) = delete;
    bool held() const { return held_; }

   private:
    nKOSVA::tSync* sync_;
    bool held_ = false;
  };

 private:
  nKOSVA::tSync* sync_ = nullptr;
};

class tCartridgeBasePrimitive
    : public nOBMOD100::tClassHead<tCartridgeBasePrimitive, "nACQPM::tCartridgeBasePrimitive"> {
 public:
  // Makes the reserver and attaches it to `pool`, each only under a good status. None of the three is
  // owned; they outlive the primitive.
  tCartridgeBasePrimitive(nVNTLB100::iMessageDispatcher* dispatcher, nVNTLB100::iEventDispatcher* events,
                          nVNTLB100::iVTIDPool* pool, tStatus2& status);
  ~tCartridgeBasePrimitive() override;
  tCartridgeBasePrimitive(const tCartridgeBasePrimitive&) = delete;
  tCartridgeBasePrimitive& operator=(const tCartridgeBasePrimitive&) = delete;

  virtual nVNTLB100::iMessageDispatcher* getMessageDispatcher() const { return dispatcher_; }
  virtual nVNTLB100::iEventDispatcher* getEventDispatcher() const { return events_; }
  virtual nVNTLB100::iVTIDPool* getVTIDPool() const { return pool_; }
  nVNTLB100::iVTIDReserver* reserver() const { return reserver_; }

  // Hands a packer made with `new (std::nothrow)` to the batch, which deletes it once sent; without a
  // batch it is sent at once. A null packer is -50352; a packer handed over under an error is not sent
  // but deleted all the same.
  static void send(nVNTLB100::tAutoDeletingVanticBatch* batch, nVNTLB100::tVanticPacker* packer,
                   tStatus2& status);

 private:
  nVNTLB100::iMessageDispatcher* dispatcher_;
  nVNTLB100::iEventDispatcher* events_;
  nVNTLB100::iVTIDPool* pool_;
  nVNTLB100::iVTIDReserver* reserver_ = nullptr;
};

}  // namespace nACQPM
