#pragma once
// The skeleton of a supervisor that runs the framework's standard life cycle: each operation under
// an event guard on its tracker, deploy copying its Settings by class id, reserving and linking
// through the reserver and linker it names, and control applying the life-cycle codes to its
// Primitive through a tAutoController. A supervisor built on it says only what it reserves, links
// and controls:
//
//   class tFooSupervisor : public tClassHead<tFooSupervisor, "nACQRT100::tFooSupervisor",
//                                            tLifeCycleSupervisor<tFooSettings, iFooPrimitive>> {
//    public:
//     tFooSupervisor() { setUp({.commit = 1, .uncommit = 1}, &reserver_, nullptr, tUndoScope::kWholeControl);
//     }
//     ...
//   };
#include <optional>

#include "platform/rslay/tPrimitiveSettings.h"
#include "source/toolbox/iLinker.h"
#include "source/toolbox/iReserver.h"
#include "source/toolbox/tAutoController.h"
#include "source/toolbox/tSourceLocation.h"
#include "source/toolbox/unwindControlState.h"

namespace nACQRT100 {

// The life-cycle control codes a supervisor takes part in; a code it does not is refused at its
// control with -50256.
// How long control keeps the auto-controller that applied a life-cycle code: to the end of control,
// so that a later failure of the same control undoes the code, or only for the call on the primitive
// (the analog-input supervisors), so that nothing is ever undone.
enum class tUndoScope : u8 { kWholeControl, kPrimitiveCallOnly };

struct tControlFlags {
  u32 commit = 0;
  u32 arm = 0;
  u32 start = 0;
  u32 stop = 0;
  u32 disarm = 0;
  u32 uncommit = 0;
};

// Interface is the supervisor interface the skeleton implements: iPrimitiveSupervisor or one derived
// from it.
template <class Settings, class Primitive, class Interface = nRSLAY100::iPrimitiveSupervisor>
class tLifeCycleSupervisor : public Interface {
 public:
  // Every operation returns at once when the status is an error at entry.
  void initialize(const nRSLAY100::tPrimitiveSettings* settings, nRSLAY100::iRuntimeFacade* runtimeFacade,
                  tStatus2& status) override {
    if (status.isFatal()) return;
    tracker_.setCommitFlag(flags_.commit, status);
    tracker_.setArmFlag(flags_.arm, status);
    tracker_.setStartFlag(flags_.start, status);
    tracker_.setStopFlag(flags_.stop, status);
    tracker_.setDisarmFlag(flags_.disarm, status);
    tracker_.setUncommitFlag(flags_.uncommit, status);
    tSupervisorEventGuard guard(&tracker_, nRSLAY100::kEventInitialize, status);
    runtimeFacade_ = runtimeFacade;
    prepare(status);
    deploy(settings, status);
  }

  // -89000 when the settings are not a Settings; nothing is copied then. -50352 when Settings
  // answers allocationFailed() and the copy could not take all of the values.
  void deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) override {
    if (status.isFatal()) return;
    const Settings* typed = nOBMOD100::cast<Settings>(settings);
    if (typed == nullptr) return status.raise(nERTRC100::kStatusWrongClass);
    if (typed != &settings_) settings_ = *typed;
    if constexpr (requires { settings_.allocationFailed(); }) {
      if (settings_.allocationFailed()) return status.raise(nERTRC100::kStatusAllocationFailed);
    }
    applySettings(status);
  }

  void link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) override {
    if (status.isFatal()) return;
    tSupervisorEventGuard guard(&tracker_, nRSLAY100::kEventLink, status);
    if (linker_ != nullptr) linker_->link(map, status);
  }

  // When the supervisor cannot prepare what it reserved, the reservation is given back at once.
  void reserveResource(tStatus2& status) override {
    if (status.isFatal()) return;
    tSupervisorEventGuard guard(&tracker_, nRSLAY100::kEventReserveResource, status);
    if (reserver_ == nullptr) return;
    reserver_->reserve(status);
    if (status.isFatal()) return;
    prepareReserved(status);
    if (status.isNotFatal()) return;
    tStatus2 scratch;
    reserver_->release(scratch);
  }

  void linkResource(tStatus2& status) override {
    guarded(nRSLAY100::kEventLinkResource, linker_, &iLinker::linkResource, status);
  }
  void unlinkResource(tStatus2& status) override {
    guarded(nRSLAY100::kEventUnlinkResource, linker_, &iLinker::unlinkResource, status);
  }
  void releaseResource(tStatus2& status) override {
    guarded(nRSLAY100::kEventReleaseResource, reserver_, &iReserver::release, status);
  }
  void unlink(tStatus2& status) override {
    guarded(nRSLAY100::kEventUnlink, linker_, &iLinker::unlink, status);
  }

  // The code reaches the primitive first (-50004 for every code when none is held); then a code of
  // the supervisor's parameter operations runs it, and a life-cycle code the supervisor does not take
  // part in is refused with -50256, although the primitive has already run it.
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override {
    if (status.isFatal()) return;
    tSupervisorEventGuard guard(&tracker_, controlEventOf(code), status);
    // Declared after the guard, so that its undo runs before the guard reports the final status.
    std::optional<tAutoController<Primitive>> apply;
    apply.emplace(code, getControlledPrimitive(), &tracker_, status);
    if (undoScope_ == tUndoScope::kPrimitiveCallOnly) apply.reset();
    if (status.isFatal()) return;
    if (controlEventOf(code) == kEventParameterControl && code >= nRSLAY100::kFirstParameterCode) {
      return controlParameter(code, inBlock, outBlock, status);
    }
    if (tracker_.isControlCodeFlagged(code, status) == 0)
      source_.raise(status, nERTRC100::kStatusUnsupported);
  }

  // A supervisor that cancels a running transfer overrides this, and cancels only from getState() 40 on.
  void requestCancel(tStatus2&) override {}

  void commitCancel(tStatus2& status) override {
    if (status.isFatal()) return;
    tSupervisorEventGuard guard(&tracker_, nRSLAY100::kEventCommitCancel, status);
    unwindControlState(tracker_, *this, status);
  }

  i32 getState() { return tracker_.getState(); }

 protected:
  // Called in the constructor of the supervisor built on the skeleton; `reserver` and `linker` (not
  // owned, either may be null) are usually its own members. Its refusals are raised where this is
  // called.
  void setUp(tControlFlags flags, iReserver* reserver, iLinker* linker, tUndoScope undoScope,
             tSourceLocation source = tSourceLocation::here()) {
    flags_ = flags;
    undoScope_ = undoScope;
    reserver_ = reserver;
    linker_ = linker;
    source_ = source;
  }

  // The primitive control applies the life-cycle codes to; null while none is held.
  virtual Primitive* getControlledPrimitive() = 0;
  // In initialize, after the runtime facade is stored and before deploy: hand the facade and the
  // settings' identifiers to the reservers and linkers.
  virtual void prepare(tStatus2&) {}
  // In deploy, after the settings are copied.
  virtual void applySettings(tStatus2&) {}
  // In reserveResource, after the reservation succeeded. A refusal that the pool answers without an
  // error also counts as success and leaves no primitive held, so check for one here.
  virtual void prepareReserved(tStatus2&) {}
  // A parameter code (kFirstParameterCode and up, other than arm and disarm), among them
  // kForwardToPrimitive for a supervisor that forwards it; refused unless the supervisor has an
  // operation for it. The state does not move for it.
  virtual void controlParameter(u32, nRSLAY100::iControlParameterBlock*, nRSLAY100::iControlParameterBlock*,
                                tStatus2& status) {
    source_.raise(status, nERTRC100::kStatusUnsupported);
  }

  const Settings& getSettings() const { return settings_; }
  // For a supervisor whose deploy copies the settings itself.
  Settings& getOwnSettings() { return settings_; }
  nRSLAY100::iRuntimeFacade* getRuntimeFacade() const { return runtimeFacade_; }
  tSupervisorStateTracker& getTracker() { return tracker_; }

 private:
  template <class Part, class Operation>
  void guarded(u32 event, Part* part, Operation operation, tStatus2& status) {
    if (status.isFatal()) return;
    tSupervisorEventGuard guard(&tracker_, event, status);
    if (part != nullptr) (part->*operation)(status);
  }

  tSupervisorStateTracker tracker_;
  tControlFlags flags_;
  tUndoScope undoScope_ = tUndoScope::kWholeControl;
  iReserver* reserver_ = nullptr;
  iLinker* linker_ = nullptr;
  tSourceLocation source_ = tSourceLocation::here();
  nRSLAY100::iRuntimeFacade* runtimeFacade_ = nullptr;
  Settings settings_;
};

}  // namespace nACQRT100
