/*
 * Keeps one state value and six flag bits. A guard opened around an operation calls beginEvent
 * and, on closing, hands the code and final status to handleEvent, which picks the next state.
 * Forward steps ignore the flags; stop and disarm consult them to choose the state they fall back
 * to. Callers ask for the flags by control code or by name.
 */
#include "source/toolbox/tSupervisorStateTracker.h"

namespace nACQRT100 {

using namespace nRSLAY100;

// The state moves when an operation ends, so getState during one still answers the state from
// before it.
void tSupervisorStateTracker::beginEvent(u32, tStatus2&) {}

void tSupervisorStateTracker::handleEvent(u32 code, const tStatus2& status) {
  const bool good = status.isNotFatal();
  const auto forward = [&](tSupervisorState next) {
    // After a failed forward step the state stays that of the last step that succeeded.
    if (good) state_ = next;
  };
  switch (code) {
    case kEventInitialize:
      return forward(kStateInitialized);
    case kEventLink:
      return forward(kStateLinked);
    case kEventReserveResource:
      return forward(kStateReserved);
    case kEventLinkResource:
      return forward(kStateResourcesLinked);
    case kCommit:
      return forward(kStateCommitted);
    case kArm:
      return forward(kStateArmed);
    case kStart:
      return forward(kStateRunning);
    case kStop:
      // Falls back to the nearest lower step the supervisor takes part in; either flag of a pair
      // is enough. With flags 0x21 (commit and uncommit) the arm pair is absent, so stop goes
      // straight to committed; with no flags it goes to resources linked.
      if ((flags_ & (kArmBit | kDisarmBit)) != 0) {
        state_ = kStateArmed;
      } else if ((flags_ & (kCommitBit | kUncommitBit)) != 0) {
        state_ = kStateCommitted;
      } else {
        state_ = kStateResourcesLinked;
      }
      return;
    case kDisarm:
      state_ = (flags_ & (kCommitBit | kUncommitBit)) != 0 ? kStateCommitted : kStateResourcesLinked;
      return;
    case kUncommit:
      state_ = kStateResourcesLinked;
      return;
    case kEventUnlinkResource:
      state_ = kStateReserved;
      return;
    case kEventReleaseResource:
      state_ = kStateLinked;
      return;
    case kEventUnlink:
      state_ = kStateInitialized;
      return;
    case kEventCommitCancel:
      // A cancel may only lower the state: one that is at or below resources linked stays put. The
      // comparison relies on the numeric order of the state constants.
      if (state_ > kStateResourcesLinked) state_ = kStateResourcesLinked;
      return;
    default:
      return;
  }
}

u32 tSupervisorStateTracker::getCommitFlag(tStatus2&) { return flag(kCommitBit); }
u32 tSupervisorStateTracker::getArmFlag(tStatus2&) { return flag(kArmBit); }
u32 tSupervisorStateTracker::getStartFlag(tStatus2&) { return flag(kStartBit); }
u32 tSupervisorStateTracker::getStopFlag(tStatus2&) { return flag(kStopBit); }
u32 tSupervisorStateTracker::getDisarmFlag(tStatus2&) { return flag(kDisarmBit); }
u32 tSupervisorStateTracker::getUncommitFlag(tStatus2&) { return flag(kUncommitBit); }

// Asks the virtual getters, not the bits, so a subclass that overrides a getter changes this
// answer too.
u32 tSupervisorStateTracker::isControlCodeFlagged(u32 code, tStatus2& status) {
  switch (code) {
    case kCommit:
      return getCommitFlag(status);
    case kArm:
      return getArmFlag(status);
    case kStart:
      return getStartFlag(status);
    case kStop:
      return getStopFlag(status);
    case kDisarm:
      return getDisarmFlag(status);
    case kUncommit:
      return getUncommitFlag(status);
    default:
      return 0;
  }
}

void tSupervisorStateTracker::setFlag(tFlag bit, u32 value, const tStatus2& status) {
  if (status.isFatal()) return;
  // Leaves the other bits alone: clearing the arm bit (0x02) in 0x03 leaves 0x01.
  flags_ = value != 0 ? flags_ | bit : flags_ & ~static_cast<u32>(bit);
}

void tSupervisorStateTracker::setCommitFlag(u32 value, tStatus2& status) {
  setFlag(kCommitBit, value, status);
}
void tSupervisorStateTracker::setArmFlag(u32 value, tStatus2& status) { setFlag(kArmBit, value, status); }
void tSupervisorStateTracker::setStartFlag(u32 value, tStatus2& status) { setFlag(kStartBit, value, status); }
void tSupervisorStateTracker::setStopFlag(u32 value, tStatus2& status) { setFlag(kStopBit, value, status); }
void tSupervisorStateTracker::setDisarmFlag(u32 value, tStatus2& status) {
  setFlag(kDisarmBit, value, status);
}
void tSupervisorStateTracker::setUncommitFlag(u32 value, tStatus2& status) {
  setFlag(kUncommitBit, value, status);
}

tSupervisorEventGuard::tSupervisorEventGuard(iSupervisorStateTracker* tracker, u32 code, tStatus2& status)
    : tracker_(tracker), code_(code), status_(status) {
  // The status is held by reference, so the destructor sees errors raised after this point; the
  // status and the tracker must outlive the guard.
  if (status.isNotFatal()) tracker_->beginEvent(code_, status_);
}

tSupervisorEventGuard::~tSupervisorEventGuard() { tracker_->handleEvent(code_, status_); }

u32 controlEventOf(u32 controlCode) {
  switch (controlCode) {
    case kCommit:
    case kArm:
    case kStart:
    case kStop:
    case kDisarm:
    case kUncommit:
      return controlCode;
    default:
      return kEventParameterControl;
  }
}

}  // namespace nACQRT100
