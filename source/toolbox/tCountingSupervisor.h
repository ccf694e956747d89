#pragma once
// The shape of the supervisors that keep a life-cycle word of their own instead of a state tracker:
// they open no event guards and check no state. Link and linkResource move the word only with a good
// status; unlinkResource and unlink move it whatever the status.
#include "platform/ertrc/statusCodes.h"
#include "platform/rslay/iPrimitiveSupervisor.h"
#include "platform/rslay/supervisorCodes.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/toolbox/tSingularReserver.h"

namespace nACQRT100 {

class tCountingSupervisor : public nRSLAY100::iPrimitiveSupervisor {
 public:
  // Life-cycle words.
  static constexpr u32 kCreated = 0;
  static constexpr u32 kInitialized = 1;      // or unlinked
  static constexpr u32 kLinked = 2;           // or released
  static constexpr u32 kReserved = 3;         // or resources unlinked
  static constexpr u32 kResourcesLinked = 4;  // or uncommitted
  static constexpr u32 kCommitted = 5;
  static constexpr u32 kRunning = 6;

  void link(nRSLAY100::iPrimitiveSupervisorMap&, tStatus2& status) override { moveIfGood(kLinked, status); }
  void linkResource(tStatus2& status) override { moveIfGood(kResourcesLinked, status); }
  void unlinkResource(tStatus2&) override { state_ = kReserved; }
  void unlink(tStatus2&) override { state_ = kInitialized; }
  void requestCancel(tStatus2&) override {}
  // A committed supervisor falls back to resources linked.
  void commitCancel(tStatus2&) override {
    if (state_ > kResourcesLinked) state_ = kResourcesLinked;
  }

  u32 getState() const { return state_; }

 protected:
  tCountingSupervisor() = default;

  void moveIfGood(u32 state, const tStatus2& status) {
    if (status.isNotFatal()) state_ = state;
  }
  // The cancel of a supervisor whose control codes 3 and 4 stop and uncommit: running, both;
  // committed, the uncommit. Each runs under its own status, merged; whatever the status holds.
  void stopAndUncommit(tStatus2& status) {
    const u32 state = state_;
    if (state == kRunning) {
      tStatus2 scratch;
      control(nRSLAY100::kStop, nullptr, nullptr, scratch);
      status.merge(scratch);
    }
    if (state == kRunning || state == kCommitted) {
      tStatus2 scratch;
      control(nRSLAY100::kUncommit, nullptr, nullptr, scratch);
      status.merge(scratch);
    }
  }

  u32 state_ = kCreated;
  nRSLAY100::iRuntimeFacade* runtimeFacade_ = nullptr;
};

// A counting supervisor of one primitive, reserved from a LeafPool by the identifier its Settings
// gave it. A pool that grants nothing, or holds an object of another class, answers -89000; a
// reservation that fails after the grant is given back at once, so that it keeps no primitive locked.
template <class Settings, class LeafPool, class Primitive>
class tCountingPrimitiveSupervisor : public tCountingSupervisor {
 public:
  void reserveResource(tStatus2& status) override {
    if (status.isFatal()) return;
    reserver_.reserve(status);
    if (status.isNotFatal() && reserver_.getPrimitive() == nullptr)
      status.raise(nERTRC100::kStatusWrongClass);
    if (status.isNotFatal()) prepareReserved(status);
    moveIfGood(kReserved, status);
    if (status.isNotFatal() || reserver_.getPrimitive() == nullptr) return;
    tStatus2 scratch;
    reserver_.release(scratch);
  }
  void releaseResource(tStatus2& status) override {
    if (status.isFatal()) return;
    tStatus2 scratch;
    reserver_.release(scratch);
    status.merge(scratch);
    moveIfGood(kLinked, status);
  }

  Primitive* getPrimitive() const { return reserver_.getPrimitive(); }

 protected:
  // Keeps the runtime facade and reserves by `identifier_` from now on.
  void prepare(nRSLAY100::iRuntimeFacade* runtimeFacade) {
    runtimeFacade_ = runtimeFacade;
    reserver_.setRuntimeFacade(runtimeFacade);
    reserver_.setIdentifier(&identifier_);
  }
  // Settings of another class: -89000 and null.
  const Settings* typedSettings(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) const {
    const Settings* typed = nOBMOD100::cast<Settings>(settings);
    if (typed == nullptr) status.raise(nERTRC100::kStatusWrongClass);
    return typed;
  }
  // After a reservation that holds the primitive.
  virtual void prepareReserved(tStatus2&) {}

  tSingularReserver<LeafPool, Primitive> reserver_;
  nRSLAY100::tGeneralIdentifier identifier_;
  Settings settings_;
};

}  // namespace nACQRT100
