#pragma once
// A primitive's coarse run state, 0 to 5, readable from interrupt, deferred and worker paths without
// a lock. Each primitive gives the values their meaning; most set 5 as soon as they construct the
// cell and 1 when their construction is complete. A test followed by a set is not atomic as a pair:
// callers that need a transition under contention hold their own lock.
#include "platform/kosva/tSync.h"

namespace nACQRT100 {

class tPrimitiveState {
 public:
  virtual ~tPrimitiveState() = default;

  virtual void setState0() { state_.set(0); }
  virtual void setState1() { state_.set(1); }
  virtual void setState2() { state_.set(2); }
  virtual void setState3() { state_.set(3); }
  virtual void setState4() { state_.set(4); }
  virtual void setState5() { state_.set(5); }

  virtual u32 isState0() const { return is(0); }
  virtual u32 isState1() const { return is(1); }
  virtual u32 isState2() const { return is(2); }
  virtual u32 isState3() const { return is(3); }
  virtual u32 isState4() const { return is(4); }
  virtual u32 isState5() const { return is(5); }

  virtual u32 getState() const { return state_.get(); }

 private:
  u32 is(u32 value) const { return state_.get() == value ? 1 : 0; }

  nKOSVA::tSyncAtomicU32 state_{0};
};

}  // namespace nACQRT100
