/*
 * Drives the firmware's timing object and turns its device events into listener passes. Commit
 * sends the configuration and registers for events, arm sends the trigger and listener flags, and
 * uncommit takes the registrations back before it changes the listener lists. `suppressReprogram_`
 * links the cycles: commit, arm and stop write it, and the subsystem reads it through
 * countersLoaded at its next arm. Commit and arm undo themselves on error through uncommit and
 * disarm.
 */
#include "source/acqpm/zarvo/vantic/tVanticZarvoAITimingControllerPrimitive.h"

#include "source/firmware/orvfw/tAITimingController.h"

namespace nACQPM {

namespace {

using nORVFW::tAITimingController;

constexpr const char* kSource = "tVanticZarvoAITimingControllerPrimitive";

}  // namespace

// The frame is opened in the initializer list, so the initial request can be sent from the body.
// Both registrations use the same event source but are kept apart, so each list can be observed
// without the other.
tVanticZarvoAITimingControllerPrimitive::tVanticZarvoAITimingControllerPrimitive(
    const nACQRT100::tAITimingDescription* timing, const nACQRT100::tAIDescription* ai,
    const tVanticPrimitiveContext& context, u32 skipInitialRequest, u32 requestLimit, tStatus2& status)
    : frame_(context.dispatcher, context.pool, status),
      startEvents_(context.events),
      sampleClockEvents_(context.events),
      requestLimit_(requestLimit) {
  initialize(timing, ai, status);
  if (skipInitialRequest == 0) {
    frame_.call<tAITimingController>(
        status, [](tAITimingController& engine, tStatus2& s) { engine.callMethod08(s); });
  }
}

tVanticZarvoAITimingControllerPrimitive::~tVanticZarvoAITimingControllerPrimitive() {
  // Before any member goes: a delivery in progress is waited for by the removal.
  sampleClockEvents_.removeAll();
  startEvents_.removeAll();
}

void tVanticZarvoAITimingControllerPrimitive::commit(tStatus2& status) {
  if (status.isFatal()) return;
  // The flag is inverted: 0 lets stop raise the early-stop warning. Only convert mode 2 gives 0;
  // in other modes an early stop passes without a warning.
  stopCheck_ = record_.convertMode == 2 ? 0 : 1;
  const tAITimingController::tConfiguration values = tAITimingController::configurationOf(record_);
  frame_.call<tAITimingController>(status, [&](tAITimingController& engine, tStatus2& s) {
    engine.callConfiguration(values, requestLimit_, s);
  });
  // The built-in counter joins its list before the hasActive tests below, so that they take it
  // into account when deciding whether to observe the device events.
  if (record_.listenerKind == 1 && status.isNotFatal()) {
    addStartListener(&startCounter_, status, 1);
    startCounter_.reset();
  } else if (record_.listenerKind == 2 && status.isNotFatal()) {
    addSampleClockListener(&sampleClockCounter_, status);
    sampleClockCounter_.reset();
  }
  // Each list has two events, matching the two places in its registration: the start trigger goes
  // with convert event A, the sample clock with convert event B.
  if (startListeners_.hasActive()) {
    startEvents_.add(this, kClassKey, kStartEvent, status);
    startEvents_.add(this, kClassKey, kConvertEventA, status);
  }
  if (sampleClockListeners_.hasActive()) {
    sampleClockEvents_.add(this, kClassKey, kSampleClockEvent, status);
    sampleClockEvents_.add(this, kClassKey, kConvertEventB, status);
  }
  suppressReprogram_ = 1;
  // The state is set before undoOnError because uncommit ends by setting state 1. In the opposite
  // order a failed commit would be left in state 2.
  state_.setState2();
  undoOnError(status, [&](tStatus2& scratch) { uncommit(scratch); });
}

void tVanticZarvoAITimingControllerPrimitive::reprogram(tStatus2& status) {
  frame_.call<tAITimingController>(status,
                                   [](tAITimingController& engine, tStatus2& s) { engine.callMethod10(s); });
}

void tVanticZarvoAITimingControllerPrimitive::arm(tStatus2& status) {
  if (status.isFatal()) return;
  if (schedulerAction_ != nullptr) schedulerAction_->start(status);
  // With clock kind 2 `trigger` is 1. `modeThreeTrigger` also needs timing mode 3 and a convert
  // mode other than 1: in mode 3 with kind 2, convert mode 0 gives 1 and 1, convert mode 1 gives 1
  // and 0.
  const u8 trigger = sampleClockKind_ == 2 ? 1 : 0;
  const u8 modeThreeTrigger = timingMode() == 3 && sampleClockKind_ == 2 && record_.convertMode != 1 ? 1 : 0;
  const u8 startListener = hasStartInterruptListener() ? 1 : 0;
  const u8 sampleListener = sampleClockListeners_.hasActive() ? 1 : 0;
  frame_.call<tAITimingController>(status, [&](tAITimingController& engine, tStatus2& s) {
    engine.callMethod11(trigger, modeThreeTrigger, startListener, sampleListener, s);
  });
  suppressReprogram_ = 0;
  state_.setState3();
  undoOnError(status, [&](tStatus2& scratch) { disarm(scratch); });
}

void tVanticZarvoAITimingControllerPrimitive::start(tStatus2& status) {
  frame_.call<tAITimingController>(status,
                                   [](tAITimingController& engine, tStatus2& s) { engine.callMethod12(s); });
}

// The firmware returns two flags, and both are treated as 0 if the call fails. `loaded` is kept
// for the next arm. The warning is raised only on a plain success, so it does not compete with a
// warning or error already there.
void tVanticZarvoAITimingControllerPrimitive::stop(tStatus2& status) {
  frame_.call<tAITimingController>(status, [&](tAITimingController& engine, tStatus2& s) {
    u8 stoppedEarly = 0;
    u8 loaded = 0;
    engine.callMethod13(stoppedEarly, loaded, s);
    if (s.isFatal()) stoppedEarly = loaded = 0;
    suppressReprogram_ = loaded;
    if (stopCheck_ == 0 && stoppedEarly != 0 && s.isSuccess())
      s.raise(nERTRC100::kWarningStoppedEarly, nERTRC100::kComponentModule, kSource, 0);
  });
}

// Goes back to state 2, the one commit left, so the engine can be armed again without a new
// commit. The firmware is disarmed before the scheduler action stops, the reverse of arm.
void tVanticZarvoAITimingControllerPrimitive::disarm(tStatus2& status) {
  if (status.isFatal()) return;
  frame_.call<tAITimingController>(status,
                                   [](tAITimingController& engine, tStatus2& s) { engine.callMethod14(s); });
  if (schedulerAction_ != nullptr) schedulerAction_->stop(status);
  state_.setState2();
}

void tVanticZarvoAITimingControllerPrimitive::uncommit(tStatus2& status) {
  if (status.isFatal()) return;
  // The registrations go first: removal waits for a delivery in progress, so no event is still
  // walking a list when the counter is taken out of it.
  sampleClockEvents_.removeAll();
  startEvents_.removeAll();
  if (record_.listenerKind == 1 && status.isNotFatal()) {
    removeStartListener(&startCounter_, status);
    startCounter_.reset();
  } else if (record_.listenerKind == 2 && status.isNotFatal()) {
    removeSampleClockListener(&sampleClockCounter_, status);
    sampleClockCounter_.reset();
  }
  frame_.call<tAITimingController>(status,
                                   [](tAITimingController& engine, tStatus2& s) { engine.callMethod15(s); });
  state_.setState1();
}

void tVanticZarvoAITimingControllerPrimitive::enableStartTriggerInterrupt(tStatus2& status) {
  refuseOnUSB(kSource, &status);
}

// The count is big-endian: bytes 00 00 01 02 mean 258 passes. running() is tested before each
// pass, so a long count ends early once the engine no longer runs. A primary handler that asks for
// deferred work gets it at once, within the same pass.
void tVanticZarvoAITimingControllerPrimitive::runPasses(u32 pair, std::span<const u8> payload) {
  if (payload.size() < 4) return;
  const u32 count = (u32(payload[0]) << 24) | (u32(payload[1]) << 16) | (u32(payload[2]) << 8) | payload[3];
  for (u32 pass = 0; pass < count && running(); ++pass) {
    if (handlePairPrimary(pair) == nIRQSV100::kInterruptHandledDeferred) handlePairDeferred(pair);
  }
}

u32 tVanticZarvoAITimingControllerPrimitive::onEvent(u16 /*classKey*/, u16 /*instance*/, u16 eventId,
                                                     i32 /*eventStatus*/, std::span<const u8> payload,
                                                     tStatus2& status) {
  if (status.isFatal()) return 0;
  // The start and sample-clock events may stand for several occurrences and go through runPasses;
  // a convert event is one notification, and its payload is not read. An unknown id is ignored but
  // still answered with 1.
  switch (eventId) {
    case kStartEvent:
      runPasses(kStartPair, payload);
      break;
    case kSampleClockEvent:
      runPasses(kSampleClockPair, payload);
      break;
    case kConvertEventA:
      if (notifyUSBEventA() == nIRQSV100::kInterruptHandledDeferred) serviceUSBEventA();
      break;
    case kConvertEventB:
      if (notifyUSBEventB() == nIRQSV100::kInterruptHandledDeferred) serviceUSBEventB();
      break;
    default:
      break;
  }
  return 1;
}

}  // namespace nACQPM
