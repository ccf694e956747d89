#include "source/acqpm/zarvo/vantic/tVanticZarvoChangeDetectionPrimitive.h"

#include "platform/ertrc/statusCodes.h"
#include "source/firmware/orvfw/tChangeDetection.h"

namespace nACQPM {

using nORVFW::tChangeDetection;

namespace {
// What a change event reads as when its overrun byte is missing.
constexpr u8 kMissingOverrun = 0xFF;
// How long a start waits for the changes of an earlier run still on their way to be handed over: a
// poll's round trip, or the event thread's delivery of what it holds, on a busy machine.
constexpr u32 kEarlierChangesMs = 1000;
}  // namespace

tVanticZarvoChangeDetectionPrimitive::tVanticZarvoChangeDetectionPrimitive(
    const tVanticPrimitiveContext& context, tLineStateImage* image, const nOBMOD100::tGUID& device,
    std::span<const tLineEntry> lineEntries, const tDeviceSyncContext* syncContext, tStatus2& status)
    : frame_(context.dispatcher, context.pool, status), events_(context.events), image_(image) {
  setDevice(device, syncContext);
  if (status.isFatal()) return;
  i32 code = 0;
  eventLock_ = nKOSVA::syncOpen(nKOSVA::tSyncParam{1, nKOSVA::kSyncKindLock, 0}, &code);
  if (eventLock_ == nullptr) {
    status.raise(code);
    return;
  }
  initialize(lineEntries, status);
}

tVanticZarvoChangeDetectionPrimitive::~tVanticZarvoChangeDetectionPrimitive() {
  tStatus2 scratch;
  if (attached_ != 0) {
    running_.store(0);
    stop(scratch);
  }
  tStatus2 detaching;
  detachEvents(detaching);
  nKOSVA::syncClose(eventLock_, nullptr);
}

void tVanticZarvoChangeDetectionPrimitive::synchronize(nIRQSV100::iSynchronizedRoutine& routine,
                                                       tStatus2& status) {
  if (eventLock_ == nullptr) {
    routine.runSynchronized();
    return;
  }
  i32 code = 0;
  nKOSVA::tSyncLockGuard guard(*eventLock_, &code);
  routine.runSynchronized();
  if (code < 0) status.raise(code);
}

void tVanticZarvoChangeDetectionPrimitive::start(tStatus2& status) {
  if (status.isFatal()) return;
  resetData();
  // A change of the last run can still be on its way: held by the event thread, or given up by the
  // board to a poll not yet delivered. Nothing in the event tells the runs apart, so the change path
  // ignores events while no run is started, and the start lets those of the last run arrive first.
  // What the firmware had not yet sent it took back at its stop.
  if (events_.dispatcher() != nullptr) events_.dispatcher()->awaitDelivery(kEarlierChangesMs);
  running_.store(1);
  interruptStatus_.clear();
  const u64 limit = sampleLimit();
  const auto high = static_cast<u32>(limit >> 32);
  const auto low = static_cast<u32>(limit);
  const u8 finite = isFinite() != 0 ? 1 : 0;
  frame_.call<tChangeDetection>(status, [&](tChangeDetection& detection, tStatus2& s) {
    detection.callMethod10(high, low, finite, s);
  });
  if (status.isFatal()) running_.store(0);
}

void tVanticZarvoChangeDetectionPrimitive::stop(tStatus2& status) {
  running_.store(0);
  frame_.call<tChangeDetection>(status,
                                [](tChangeDetection& detection, tStatus2& s) { detection.callMethod11(s); });
}

void tVanticZarvoChangeDetectionPrimitive::setEdgeLinesA(u32 mask, u32 value, tStatus2& status) {
  frame_.call<tChangeDetection>(
      status, [&](tChangeDetection& detection, tStatus2& s) { detection.callMethod08(mask, value, s); });
}

void tVanticZarvoChangeDetectionPrimitive::setEdgeLinesB(u32 mask, u32 value, tStatus2& status) {
  frame_.call<tChangeDetection>(
      status, [&](tChangeDetection& detection, tStatus2& s) { detection.callMethod09(mask, value, s); });
}

void tVanticZarvoChangeDetectionPrimitive::attachEvents(tStatus2& status) {
  if (status.isFatal()) return;
  events_.add(this, kClassKey, kChangeEvent, status);
  if (status.isFatal()) return;
  attached_ = 1;
  events_.add(this, kClassKey, kErrorEvent, status);
}

void tVanticZarvoChangeDetectionPrimitive::detachEvents(tStatus2&) {
  // The observers go before anything they could reach.
  events_.removeAll();
  attached_ = 0;
}

void tVanticZarvoChangeDetectionPrimitive::getChangeCount(u64& count, tStatus2& status) {
  if (status.isFatal()) return;
  if (eventLock_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  i32 code = 0;
  nKOSVA::tSyncLockGuard guard(*eventLock_, &code);
  count = changeCount_;
  if (code < 0) status.raise(code);
}

void tVanticZarvoChangeDetectionPrimitive::takeChangeEvent(std::span<const u8> payload) {
  const u32 stateBytes = image_ != nullptr ? image_->size() : 0;
  for (u32 i = 0; i < stateBytes && i < payload.size(); ++i) *image_->byteAt(i) = payload[i];
  const u8 overrun = payload.size() > stateBytes ? payload[stateBytes] : kMissingOverrun;
  if (takeChange([&] { return overrun != 0; })) signalData();
}

u32 tVanticZarvoChangeDetectionPrimitive::onEvent(u16, u16, u16 eventId, i32, std::span<const u8> payload,
                                                  tStatus2& status) {
  if (status.isFatal() || eventLock_ == nullptr) return 1;
  if (eventId == kChangeEvent) {
    if (running_.load() == 0) return 1;
    i32 code = 0;
    nKOSVA::tSyncLockGuard guard(*eventLock_, &code);
    if (guard.isHeld()) takeChangeEvent(payload);
  } else if (eventId == kErrorEvent) {
    tStatus2 failure;
    failure.raise(nERTRC100::kStatusTimingEngineEnded);
    reportDone(failure, status);
  }
  return 1;
}

}  // namespace nACQPM
