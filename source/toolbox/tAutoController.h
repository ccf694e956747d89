#pragma once
// Scope objects that apply a life-cycle control code to a primitive and undo it when the operation
// that applied it ends in error.
#include "platform/rslay/supervisorCodes.h"
#include "source/toolbox/tSupervisorStateTracker.h"

namespace nACQRT100 {

// Over a primitive interface with commit, arm, start, stop, disarm and uncommit, each (tStatus2&).
// Commit, arm and start report into the caller's status and are undone at scope end (by uncommit,
// disarm and stop) when the status ends in error and the tracker flags the undoing code. Stop,
// disarm and uncommit report through a scratch status merged into the caller's, so that their
// warnings do not replace one the caller holds. Every other code does nothing.
template <class Primitive>
class tAutoController {
 public:
  tAutoController(u32 code, Primitive* primitive, iSupervisorStateTracker* tracker, tStatus2& status)
      : code_(code), primitive_(primitive), tracker_(tracker), status_(status) {
    using namespace nRSLAY100;
    if (status.isFatal()) return;
    if (primitive == nullptr) {
      status.raise(nERTRC100::kStatusMissingObject);
      return;
    }
    switch (code) {
      case kCommit:
        primitive->commit(status);
        break;
      case kArm:
        primitive->arm(status);
        break;
      case kStart:
        primitive->start(status);
        break;
      case kStop:
        merged(&Primitive::stop);
        return;
      case kDisarm:
        merged(&Primitive::disarm);
        return;
      case kUncommit:
        merged(&Primitive::uncommit);
        return;
      default:
        return;
    }
    armed_ = status.isNotFatal();
  }

  ~tAutoController() {
    using namespace nRSLAY100;
    if (!armed_ || status_.isNotFatal()) return;
    tStatus2 scratch;
    switch (code_) {
      case kCommit:
        if (tracker_->getUncommitFlag(scratch) != 0) primitive_->uncommit(scratch);
        break;
      case kStart:
        if (tracker_->getStopFlag(scratch) != 0) primitive_->stop(scratch);
        break;
      case kArm:
        if (tracker_->getDisarmFlag(scratch) != 0) primitive_->disarm(scratch);
        break;
      default:
        break;
    }
  }

  tAutoController(const tAutoController&) = delete;
  tAutoController& operator=(const tAutoController&) = delete;

 private:
  template <class Operation>
  void merged(Operation operation) {
    tStatus2 scratch;
    (primitive_->*operation)(scratch);
    status_.merge(scratch);
  }

  u32 code_;
  Primitive* primitive_;
  iSupervisorStateTracker* tracker_;
  tStatus2& status_;
  bool armed_ = false;
};

// Applies the code through the target's control(u32, tStatus2&); when the scope ends in error after
// a commit, start or arm that succeeded, sends uncommit, stop or disarm with a scratch status. The
// target must outlive the guard.
template <class Target>
class tAutoControlGuard {
 public:
  tAutoControlGuard(u32 code, Target* target, tStatus2& status)
      : code_(code), target_(target), status_(status) {
    if (status.isFatal()) return;
    target->control(code, status);
    armed_ = inverseOf(code) != 0 && status.isNotFatal();
  }

  ~tAutoControlGuard() {
    if (!armed_ || status_.isNotFatal()) return;
    tStatus2 scratch;
    target_->control(inverseOf(code_), scratch);
  }

  tAutoControlGuard(const tAutoControlGuard&) = delete;
  tAutoControlGuard& operator=(const tAutoControlGuard&) = delete;

 private:
  static u32 inverseOf(u32 code) {
    using namespace nRSLAY100;
    switch (code) {
      case kCommit:
        return kUncommit;
      case kStart:
        return kStop;
      case kArm:
        return kDisarm;
      default:
        return 0;
    }
  }

  u32 code_;
  Target* target_;
  tStatus2& status_;
  bool armed_ = false;
};

}  // namespace nACQRT100
