/*
 * Controls the firmware's DMA tap and reports how a transfer ended. Attach configures the tap and
 * listens to the timing engine, arm opens the report, and disarm, the device's end event or the
 * engine's end delivers the outcome to it. The end event is registered for the object's whole
 * life, but is switched on only between arm and disarm, and only when `eventsEnabled_` is set.
 */
#include "source/acqpm/zarvo/vantic/tVanticZarvoAI_DMATransferPrimitive.h"

#include "source/firmware/orvfw/tAI_DMATap.h"

namespace nACQPM {

using nORVFW::tAI_DMATap;

tVanticZarvoAI_DMATransferPrimitive::tVanticZarvoAI_DMATransferPrimitive(
    const nOBMOD100::tGUID* deviceGUID, const tVanticPrimitiveContext& context,
    tBaseAITimingControllerPrimitive& timing, tBaseAI_ADCPrimitive& adc, tBaseAIDeviceFIFOPrimitive& fifo,
    u32 eventsEnabled, tStatus2& status)
    : engine_(timing), events_(context.events), registration_(context.events), eventsEnabled_(eventsEnabled) {
  initialize(timing, adc, fifo, deviceGUID, status);
  registration_.add(this, kClassKey, kEndEvent, status);
  frame_.open(context.dispatcher, context.pool, status);
}

void tVanticZarvoAI_DMATransferPrimitive::attach(tStatus2& status) {
  if (status.isFatal()) return;
  const u32 setting = transferConfig();
  // The firmware call takes a single byte, so only the low eight bits of the endpoint are passed.
  const auto endpoint = static_cast<u8>(endpoint_ & 0xFF);
  frame_.call<tAI_DMATap>(status,
                          [&](tAI_DMATap& tap, tStatus2& s) { tap.callMethod08(setting, endpoint, s); });
  // A second commit of a running task prepares again: the listener is added once, since the engine's
  // events may walk the list meanwhile and one release takes back only one entry.
  if (!listening_ && status.isNotFatal()) {
    engine_.addUSBEventListener(&timingFace_, status);
    listening_ = status.isNotFatal();
  }
  undoOnError(status, [&](tStatus2& scratch) { detach(scratch); });
}

// The flag makes detach usable after an attach that failed before it added the listener, and keeps
// a second detach from removing it twice.
void tVanticZarvoAI_DMATransferPrimitive::detach(tStatus2& status) {
  if (status.isFatal()) return;
  if (listening_) engine_.removeUSBEventListener(&timingFace_, status);
  listening_ = false;
  frame_.call<tAI_DMATap>(status, [](tAI_DMATap& tap, tStatus2& s) { tap.callMethod09(s); });
}

void tVanticZarvoAI_DMATransferPrimitive::arm(tStatus2& status) {
  if (status.isFatal()) return;
  // The event is switched on before the tap is armed, so the tap does not start with its end event
  // still off. Specification 0 is the one entry the constructor added.
  if (eventsEnabled_ != 0 && registration_.registered() != 0) {
    events_->armObserver(registration_.specification(0), status);
    events_->enableEvent(kClassKey, 0, kEndEvent, status);
  }
  frame_.call<tAI_DMATap>(status, [](tAI_DMATap& tap, tStatus2& s) { tap.callMethod12(s); });
  report_.open();
  undoOnError(status, [&](tStatus2& scratch) { disarm(scratch); });
}

void tVanticZarvoAI_DMATransferPrimitive::disarm(tStatus2& status) {
  if (status.isFatal()) return;
  // A separate status collects the errors of the tap and the event calls, which are then merged so
  // that the halt and the report see them together.
  tStatus2 own;
  frame_.call<tAI_DMATap>(own, [](tAI_DMATap& tap, tStatus2& s) { tap.callMethod13(s); });
  if (eventsEnabled_ != 0 && registration_.registered() != 0) {
    events_->disableEvent(kClassKey, 0, kEndEvent, own);
    events_->disarmObserver(registration_.specification(0), own);
  }
  status.merge(own);
  if (status.isFatal()) {
    tStatus2 halt;
    engine_.haltAcquisition(halt);
  }
  // The copy keeps the reported outcome fixed while report writes its own errors into `status`.
  const tStatus2 outcome = status;
  report(outcome, status);
}

// Only the end event is registered, so the id is not tested. A zero event status reports an
// outcome without an error; any other value is raised as the outcome.
u32 tVanticZarvoAI_DMATransferPrimitive::onEvent(u16 /*classKey*/, u16 /*instance*/, u16 /*eventId*/,
                                                 i32 eventStatus, std::span<const u8> /*payload*/,
                                                 tStatus2& status) {
  tStatus2 outcome;
  if (eventStatus != 0) outcome.raise(eventStatus);
  end(outcome, status);
  return 1;
}

void tVanticZarvoAI_DMATransferPrimitive::engineEnded(tStatus2& status) {
  tStatus2 outcome;
  outcome.raise(nERTRC100::kStatusTimingEngineEnded);
  end(outcome, status);
}

// Errors of the halt are dropped, so they cannot hide the outcome. The report starts from a fresh
// status even when the caller's already holds an error, and its result is merged afterwards.
void tVanticZarvoAI_DMATransferPrimitive::end(const tStatus2& outcome, tStatus2& status) {
  if (outcome.isFatal()) {
    tStatus2 halt;
    engine_.haltAcquisition(halt);
  }
  tStatus2 reporting;
  report(outcome, reporting, true);
  status.merge(reporting);
}

}  // namespace nACQPM
