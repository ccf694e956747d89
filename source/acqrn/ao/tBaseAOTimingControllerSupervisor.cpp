/*
 * Drives a reserved timing primitive through its life cycle and its run-time operations.
 * reserveResource obtains the primitive, attaches a done notifier and calls configure, which
 * copies the timing words into the primitive's parameters; commit, arm and start follow through
 * control. Life-cycle codes reach the primitive in either mode, while word 27 decides whether the
 * remaining codes go to controlTiming or get fixed answers from controlBypassed. Two states exist
 * side by side: state_ is the supervisor's own, and getState is the primitive's.
 */
#include "source/acqrn/ao/tBaseAOTimingControllerSupervisor.h"

#include "platform/ertrc/newObject.h"

namespace nACQRT100 {

using namespace nERTRC100;
using nACQPM::tBaseAOTimingControllerPrimitive;

namespace {
// Primitive states as the codes read them.
constexpr u32 kCommitted = 2, kArmed = 3, kRunning = 4;
}  // namespace

tBaseAOTimingControllerSupervisor::~tBaseAOTimingControllerSupervisor() {
  // The notifier belongs to this object, so the primitive must drop its pointer before the
  // notifier is destroyed with the supervisor.
  if (reservation_.get() != nullptr) reservation_.get()->setDoneNotifier(nullptr);
  reservation_.giveBack();
}

void tBaseAOTimingControllerSupervisor::initialize(const nRSLAY100::tPrimitiveSettings* settings,
                                                   nRSLAY100::iRuntimeFacade* runtimeFacade,
                                                   tStatus2& status) {
  if (status.isFatal()) return;
  runtimeFacade_ = runtimeFacade;
  softwareActions_ = nAOSupervisor::findSoftwareActions(runtimeFacade, status);
  if (nAOSupervisor::copySettings(settings, settings_, status) == nullptr) return;
  identifier_ = settings_.identifier;
  state_.store(kAOInitialized);
}

void tBaseAOTimingControllerSupervisor::deploy(const nRSLAY100::tPrimitiveSettings* settings,
                                               tStatus2& status) {
  if (nAOSupervisor::copySettings(settings, settings_, status) == nullptr) return;
  // Without a reservation configure returns at once, and the new settings take effect when
  // reserveResource calls it.
  configure(status);
}

void tBaseAOTimingControllerSupervisor::configure(tStatus2& status) {
  tBaseAOTimingControllerPrimitive* timing = reservation_.get();
  if (timing == nullptr) return;
  const auto& w = settings_.timingWords;
  nACQPM::tAOTimingParameters& p = timing->parameters;
  if (status.isNotFatal()) {
    // Word 0 decides whether the timebase, update and start-trigger sources are taken from the
    // settings. With any value other than 1 these six fields keep what the primitive already
    // holds, while the fields below are still copied.
    if (w[0] == 1) {
      p.intervalTimebaseSource = w[1];
      p.intervalTimebaseInverted = w[2];
      p.updateSource = w[3];
      p.updateSourceInverted = w[4];
      p.startTriggerSource = w[11];
      p.startTriggerInverted = w[12];
    }
    p.updateInterval = w[5];
    p.intervalOption = w[6];
    p.firstBufferUpdates = w[7];
    p.bufferUpdates = w[8];
    p.bufferCount = w[9];
    p.repeatMode = w[10];
    p.startTriggerOption1 = w[13];
    p.startTriggerOption2 = w[14];
    p.startTriggerOption3 = w[15];
    p.firstUpdateInterval = w[16];
    p.startTriggerOption4 = w[17];
    p.startTriggerOption5 = w[18];
    p.outputOption1 = w[19];
    p.outputOption2 = w[20];
    p.outputOption3 = w[21];
    p.withoutFIFO = w[22];
  }
  p.warmupSampleCount = w[23];
  p.lateIsWarning = w[24];
  p.pollingWait = w[25];
  // The flag is the inverse of word 25: the default of 1 gives 0 here, so runWait polls, and a
  // word of 0 makes it wait for the event.
  useEventWait_ = w[25] == 0 ? 1 : 0;
  if (status.isNotFatal()) timing->setDoneNotifier(doneNotifier_.get());
  if (w[26] == 1) timing->setupExtra(status);
}

void tBaseAOTimingControllerSupervisor::reserveResource(tStatus2& status) {
  if (status.isFatal()) return;
  reservation_.reserve(&identifier_, runtimeFacade_, status);
  if (!reservation_.isGranted()) return;
  tBaseAOTimingControllerPrimitive* timing = reservation_.get();
  // The notifier is created once and kept after a release, so a later reservation uses the same
  // object again.
  if (doneNotifier_ == nullptr) doneNotifier_ = makeOwned<tDoneObserver>(status, softwareActions_);
  if (status.isNotFatal() && timing != nullptr && timing->getContextFlag() == 0) {
    nAOSupervisor::setEvents(softwareActions_, true, status);
    // Records whether the registration succeeded, so that the failure path below and
    // releaseResource know if there are events to withdraw.
    eventsEnabled_ = status.isNotFatal();
  }
  if (status.isNotFatal()) configure(status);
  if (status.isNotFatal()) {
    state_.store(kAOReserved);
    return;
  }
  // What the supervisor could not prepare goes back, and so do the events it registered.
  nAOSupervisor::withdrawEvents(softwareActions_, eventsEnabled_);
  if (timing != nullptr) timing->setDoneNotifier(nullptr);
  reservation_.giveBack();
}

void tBaseAOTimingControllerSupervisor::releaseResource(tStatus2& status) {
  if (status.isFatal()) return;
  // The primitive must let go of the notifier while the reservation still gives access to it.
  if (reservation_.get() != nullptr) reservation_.get()->setDoneNotifier(nullptr);
  reservation_.release(status);
  if (eventsEnabled_) {
    nAOSupervisor::setEvents(softwareActions_, false, status);
    eventsEnabled_ = false;
  }
  state_.store(kAOLinked);
}

// A cancel ends a wait under way whatever word 22 says: with word 22 at 0 a wait whose time-out is
// long, or that has none, would otherwise hold its caller long after the generation ended.
void tBaseAOTimingControllerSupervisor::requestCancel(tStatus2& status) {
  if (status.isFatal() || reservation_.get() == nullptr) return;
  reservation_.get()->requestCancel();
}

void tBaseAOTimingControllerSupervisor::cancelCommitted(tStatus2& status) {
  if (tBaseAOTimingControllerPrimitive* timing = reservation_.get()) {
    // The state is read afresh before each step, so one call can stop, disarm and uncommit in turn
    // as the primitive moves down through its states. An else-if chain would end after the first
    // step.
    if (timing->getState() == kRunning) timing->stop(status);
    if (timing->getState() == kArmed) timing->disarm(status);
    if (timing->getState() == kCommitted) timing->uncommit(status);
  }
}

void tBaseAOTimingControllerSupervisor::runWait(tBaseAOTimingControllerPrimitive& timing, tStatus2& status) {
  if (useEventWait_ != 0) {
    timing.waitForNextSampleClock(status);
  } else {
    timing.pollForNextSampleClock(status);
  }
}

void tBaseAOTimingControllerSupervisor::waitForNextSampleClock(tStatus2& status) {
  if (status.isFatal() || runtimeFacade_ == nullptr) return;
  // A return of 0 means no wait was opened, so the matching endSampleClockWait is skipped as well.
  if (runtimeFacade_->beginSampleClockWait(status) == 0) return;
  if (!bypassed()) {
    if (reservation_.get() == nullptr) {
      status.raise(kStatusMissingObject);
    } else {
      runWait(*reservation_.get(), status);
    }
  }
  // The wait is closed with a status of its own: a failed wait is still closed, and the result of
  // closing does not alter what the caller sees.
  tStatus2 scratch;
  runtimeFacade_->endSampleClockWait(scratch);
}

void tBaseAOTimingControllerSupervisor::stopOrDisarm(tBaseAOTimingControllerPrimitive& timing,
                                                     tStatus2& status) {
  // Takes a single step, unlike cancelCommitted: a running controller is stopped and not disarmed
  // in the same call.
  if (timing.getState() == kRunning) {
    timing.stop(status);
  } else if (timing.getState() == kArmed) {
    timing.disarm(status);
  }
}

void tBaseAOTimingControllerSupervisor::controlBypassed(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
                                                        nRSLAY100::iControlParameterBlock* outBlock,
                                                        tStatus2& status) {
  u32 value = 0;
  switch (code) {
    case kRequestStopA:
    case kRequestStopB:
      state_.store(kAOCommitted);
      return;
    case kSetControlFlag:
    case kClearControlFlag:
    case kWait:
      return;
    case kUpdateInterval:
      // The input block is checked although its interval is not used. The answer 0 matches what
      // controlTiming gives when the controller is not running.
      tParameterBlockValidateHelper::validate(inBlock, status);
      nAOSupervisor::writeU32(outBlock, 0, status);
      return;
    case kIsCommitted:
    case kIsArmed:
    case kIsRunning:
      nAOSupervisor::writeU32(outBlock, state_.load() == kAOCommitted ? 1 : 0, status);
      return;
    case kReadControlFlag:
      nAOSupervisor::writeU32(outBlock, 0, status);
      return;
    case kReadTotalUpdates:
      // Keeps the layout of the real answer, a 64-bit count followed by a 32-bit status code, both
      // 0 here. The second value is written only if the first succeeded.
      if (nAOSupervisor::writeU64(outBlock, 0, status)) nAOSupervisor::writeU32(outBlock, 0, status);
      return;
    case kWaitWithTimeout:
      // The time-out is read and dropped, so an unreadable block is still reported although no
      // wait takes place.
      nAOSupervisor::readU32(inBlock, value, status);
      return;
    default:
      status.raise(kStatusUnsupported);
  }
}

void tBaseAOTimingControllerSupervisor::control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
                                                nRSLAY100::iControlParameterBlock* outBlock,
                                                tStatus2& status) {
  if (status.isFatal()) return;
  tBaseAOTimingControllerPrimitive* timing = reservation_.get();
  // A granted primitive is required for each code, even when word 27 bypasses the timing.
  if (timing == nullptr) return status.raise(kStatusMissingObject);
  switch (code) {
    case nRSLAY100::kCommit:
      timing->commit(status);
      if (status.isNotFatal()) state_.store(kAOCommitted);
      return;
    case nRSLAY100::kStart:
      // A controller that is only committed is armed first. If arming fails, start is not
      // attempted and state_ stays as it was.
      if (timing->getState() == kCommitted) {
        timing->arm(status);
        if (status.isFatal()) return;
      }
      timing->start(status);
      state_.store(kAOStarted);
      return;
    case nRSLAY100::kStop:
    case kStopNow:
      stopOrDisarm(*timing, status);
      state_.store(kAOCommitted);
      return;
    case nRSLAY100::kUncommit:
      timing->uncommit(status);
      state_.store(kAOResourcesLinked);
      return;
    default:
      break;
  }
  // Placed after the life-cycle codes, so a bypassed controller is still committed, started,
  // stopped and uncommitted on the primitive.
  if (bypassed()) return controlBypassed(code, inBlock, outBlock, status);
  controlTiming(code, *timing, inBlock, outBlock, status);
}

void tBaseAOTimingControllerSupervisor::controlTiming(u32 code, tBaseAOTimingControllerPrimitive& timing,
                                                      nRSLAY100::iControlParameterBlock* inBlock,
                                                      nRSLAY100::iControlParameterBlock* outBlock,
                                                      tStatus2& status) {
  u32 value = 0;
  switch (code) {
    case kRequestStopA:
      // The request is forwarded only to a running primitive, but state_ moves to committed either
      // way. The state queries below ask the primitive itself and do not depend on state_.
      if (timing.getState() == kRunning) timing.requestStopA(status);
      state_.store(kAOCommitted);
      return;
    case kRequestStopB:
      if (timing.getState() == kRunning) timing.requestStopB(status);
      state_.store(kAOCommitted);
      return;
    case kSetControlFlag:
      if (timing.getState() == kRunning) timing.setControlFlag(1, status);
      return;
    case kClearControlFlag:
      // Tests the flag and not the running state, so a flag still set after the generation has
      // ended can be cleared. Setting it, by contrast, needs a running controller.
      if (timing.getControlFlag() != 0) timing.setControlFlag(0, status);
      return;
    case kUpdateInterval:
      tParameterBlockValidateHelper::validate(inBlock, status);
      tParameterBlockValidateHelper::validate(outBlock, status);
      if (status.isFatal()) return;
      // The output tells the caller whether the interval was handed on: 0 means the controller was
      // not running and the input value was not read.
      if (timing.getState() != kRunning) {
        nAOSupervisor::writeU32(outBlock, 0, status);
        return;
      }
      if (!nAOSupervisor::readU32(inBlock, value, status)) return;
      timing.updateWhileRunning(value, status);
      nAOSupervisor::writeU32(outBlock, 1, status);
      return;
    case kIsCommitted:
      nAOSupervisor::writeU32(outBlock, timing.getState() == kCommitted ? 1 : 0, status);
      return;
    case kIsArmed:
      nAOSupervisor::writeU32(outBlock, timing.getState() == kArmed ? 1 : 0, status);
      return;
    case kIsRunning:
      nAOSupervisor::writeU32(outBlock, timing.getState() == kRunning ? 1 : 0, status);
      return;
    case kReadControlFlag:
      nAOSupervisor::writeU32(outBlock, timing.getControlFlag(), status);
      return;
    case kReadTotalUpdates: {
      tParameterBlockValidateHelper::validate(outBlock, status);
      if (status.isFatal()) return;
      // A failure to read the count is collected here and sent to the caller as the 32-bit value
      // after the count, so it does not by itself make the control call fail.
      tStatus2 local;
      const u64 total = timing.readTotalUpdates(local, 0);
      // Both values go out before the block's report is looked at.
      i32 code64 = 0, code32 = 0;
      outBlock->writeU64(total, code64);
      outBlock->writeU32(static_cast<u32>(local.getCode()), code32);
      // If both writes report an error, the code of the 64-bit write is the one merged.
      tParameterBlockValidateHelper::mergeBlockStatus(tStatus2(code64 != 0 ? code64 : code32), status);
      return;
    }
    case kWait:
      runWait(timing, status);
      return;
    case kWaitWithTimeout:
      if (!nAOSupervisor::readU32(inBlock, value, status)) return;
      // The time-out must be on the primitive before the wait begins; kWait above sets none and
      // runs with whatever the primitive holds.
      timing.setTimeout(value, status);
      runWait(timing, status);
      return;
    default:
      status.raise(kStatusUnsupported);
  }
}

}  // namespace nACQRT100
