#pragma once
// Transaction ids. A device has one pool; each caller owns a reserver attached to it that holds at
// most one id at a time. An abort leaves the reserver refusing with the pool's cancellation code until
// it is reset, so that a cancelled operation cannot start another call.
#include <span>

#include "platform/ertrc/tStatus2.h"

namespace nVNTLB100 {

using nERTRC100::tStatus2;

class iVTIDPool {
 public:
  virtual ~iVTIDPool() = default;
  // Fills the pool with `ids` and names the code a cancelled reservation reports. -50150 for an empty
  // list or a pool that has ids out.
  virtual void initialize(std::span<const u8> ids, i32 cancelCode, tStatus2& status) = 0;
  // How many ids are free now.
  virtual u32 available(tStatus2& status) = 0;
};

class iVTIDReserver {
 public:
  virtual ~iVTIDReserver() = default;
  virtual void attach(iVTIDPool* pool, tStatus2& status) = 0;
  // Waits for a free id and answers 1 once one is held. Refuses with an error: -50004 without a pool,
  // the pool's cancellation code while aborted; or, as the platform may, with none at all, which
  // tests arrange through tVTIDControl. A second thread on the same reserver waits until the first
  // has released. `abortable` marks the call as one that another thread may abort.
  virtual u32 reserve(u8 abortable, tStatus2& status) = 0;
  // Gives the held id back; nothing when none is held. Runs under an error status too.
  virtual void release(tStatus2& status) = 0;
  virtual u32 isOutstanding(tStatus2& status) = 0;
  // Gives back the id of an aborted call, if the call has not given it back yet, and leaves the reserver
  // aborted: its own release then has nothing to give. Ends a reserve that is waiting. The aborted call
  // ends with the cancellation code also when it has not been sent yet: until the holder releases,
  // nothing the holder's thread sends goes out and its waits end at once.
  virtual void releaseAfterAbort(tStatus2& status) = 0;
  virtual void resetAfterAbort(tStatus2& status) = 0;
  // The held id; 0 when none is held.
  virtual u8 id(tStatus2& status) = 0;
};

class tVTIDPoolFactory {
 public:
  static iVTIDPool* create(tStatus2& status);
  static void destroy(iVTIDPool* pool);
};

// Fault injection for tests: the next `count` reservations on any reserver are refused without an
// error; kForever refuses them until the count is set again.
class tVTIDControl {
 public:
  static constexpr u32 kForever = 0xFFFFFFFF;
  static void refuseWithoutError(u32 count);
};

class tVTIDReserverFactory {
 public:
  static iVTIDReserver* create(tStatus2& status);
  static void destroy(iVTIDReserver* reserver);
};

}  // namespace nVNTLB100
