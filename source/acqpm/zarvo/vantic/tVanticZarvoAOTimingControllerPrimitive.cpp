/*
 * Drives an output generation through the firmware timing object: setConfig stores the record,
 * commit sends it, arm opens the observers, start and stop run it, and disarm and uncommit take
 * arm and commit back. The end is noticed in two ways, by the device event in onEvent and by the
 * counters in refreshCount, and both set finished_, which arm clears. Events come on another
 * thread, so that flag and the listener are atomic, and eventLock_ orders onEvent against disarm.
 * getUpdateCount asks the firmware while running_ is 1 and otherwise answers from updateCount_.
 */
#include "source/acqpm/zarvo/vantic/tVanticZarvoAOTimingControllerPrimitive.h"

#include <utility>

#include "platform/irqsv/iInterruptHandler.h"
#include "source/firmware/orvfw/tAOTiming.h"

namespace nACQPM {

namespace {

using nORVFW::tAOTiming;

constexpr const char* kSource = "tVanticZarvoAOTimingControllerPrimitive";

// The refusal is reported through the status alone; the answer only fills the return value. The
// two counter queries pass 0xFFFFFFFF, so a caller has to look at the status before using the
// number.
u32 refused(tStatus2& status, u32 answer = 0) {
  refuseOnUSB(kSource, &status);
  return answer;
}

}  // namespace

tVanticZarvoAOTimingControllerPrimitive::tVanticZarvoAOTimingControllerPrimitive(
    const tVanticPrimitiveContext& context, tVanticZarvoAO_FIFOPrimitive* fifo, tStatus2& status)
    : fifo_(fifo),
      frame_(context.dispatcher, context.pool, status),
      observer_(context.events, this, kClassKey, kFinishedEvent) {}

void tVanticZarvoAOTimingControllerPrimitive::initialize(const nACQRT100::tOrvikBoardDescription* description,
                                                         tStatus2& status) {
  if (status.isFatal()) return;
  // Kept before the checks below, because isFirstGeneration() reads it for the observer calls in
  // arm and disarm and answers 0 while it is null.
  description_ = description;
  const nACQRT100::tAODescription* output = description != nullptr ? description->analogOutput : nullptr;
  if (output == nullptr || output->outputTiming == nullptr)
    return status.raise(nERTRC100::kStatusMissingObject);
  const std::array<u32, 4>& table = *output->outputTiming;
  // The table's last entry goes first and each value is cut to its low byte: {10, 20, 30, 40} is
  // sent as 40, 10, 20, 30, and an entry of 300 would go out as 44.
  const u8 v1 = static_cast<u8>(table[3]), v2 = static_cast<u8>(table[0]), v3 = static_cast<u8>(table[1]),
           v4 = static_cast<u8>(table[2]);
  frame_.call<tAOTiming>(status,
                         [&](tAOTiming& timing, tStatus2& s) { timing.callMethod08(v1, v2, v3, v4, s); });
}

void tVanticZarvoAOTimingControllerPrimitive::setConfig(const nACQRT100::tOutputTimingConfig& config,
                                                        tStatus2& status) {
  if (status.isFatal()) return;
  config_ = config;
  if (config_.channels.allocationFailed()) status.setCode(nERTRC100::kStatusAllocationFailed);
}

void tVanticZarvoAOTimingControllerPrimitive::commit(tStatus2& status) {
  if (status.isFatal()) return;
  // A failed copy stays marked in config_, so a commit with a fresh status fails here again
  // instead of programming an incomplete channel list.
  if (config_.channels.allocationFailed()) status.setCode(nERTRC100::kStatusAllocationFailed);
  nKOSVA::tVector<u8> list;
  if (status.isNotFatal() && !tAOTiming::commitListOf(config_, list))
    status.raise(nERTRC100::kStatusAllocationFailed, nERTRC100::kComponentModule, kSource, 0);
  if (status.isNotFatal()) {
    // With running_ at 0, getUpdateCount answers this 0 without asking the firmware until arm sets
    // running_ again.
    updateCount_ = 0;
    running_ = 0;
  }
  const u32 interval = tAOTiming::commitIntervalOf(config_);
  const tAOTiming::tSettings settings = tAOTiming::commitSettingsOf(config_, signals_);
  frame_.call<tAOTiming>(status, [&](tAOTiming& timing, tStatus2& s) {
    timing.callMethod09(interval, list.span(), settings, s);
  });
  if (status.isNotFatal()) return;
  // The undo gets its own status, so it does not start under the error that caused it and cannot
  // change what the caller sees.
  tStatus2 scratch;
  uncommit(scratch);
}

void tVanticZarvoAOTimingControllerPrimitive::arm(tStatus2& status) {
  if (status.isFatal()) return;
  const std::array<u32, 4> values = tAOTiming::armValuesOf(config_);
  // Only the low byte is sent, so a missing FIFO goes out as 0xFF.
  const u8 fifoChannel = static_cast<u8>(fifo_ != nullptr ? fifo_->channelIndex() : 0xFFFFFFFF);
  frame_.call<tAOTiming>(status, [&](tAOTiming& timing, tStatus2& s) {
    timing.callMethod10(values[0], values[1], values[2], values[3], fifoChannel, s);
  });
  // The count and the flags are reset before the observers are armed. Later, clearing finished_
  // could wipe out an end that an event had just stored.
  updateCount_ = 0;
  running_ = 1;
  finished_.store(0);
  if (fifo_ != nullptr && fifo_->hasOwner()) fifo_->observer().arm(fifo_->isFirstGeneration(), status);
  // Only with item5 at 0 is the own observer armed and the listener told by event. With another
  // value the end shows when refreshCount reads the counters.
  if (config_.item5 == 0) {
    if (listener_.load() == nullptr) {
      if (status.isNotFatal())
        status.raise(nERTRC100::kStatusInvalidRequest, nERTRC100::kComponentModule, kSource, 0);
      return;
    }
    observer_.arm(isFirstGeneration(), status);
  }
  if (status.isNotFatal()) return;
  // disarm returns at once under a fatal status, so passing the caller's would skip the undo.
  tStatus2 scratch;
  disarm(scratch);
}

void tVanticZarvoAOTimingControllerPrimitive::start(tStatus2& status) {
  const u8 argument = static_cast<u8>(config_.startArgument);
  frame_.call<tAOTiming>(status,
                         [argument](tAOTiming& timing, tStatus2& s) { timing.callMethod11(argument, s); });
}

void tVanticZarvoAOTimingControllerPrimitive::stop(tStatus2& status) {
  if (status.isFatal()) return;
  frame_.call<tAOTiming>(status, [](tAOTiming& timing, tStatus2& s) { timing.callMethod12(s); });
  running_ = 0;
  // One last reading after the stop settles the count, since getUpdateCount no longer asks once
  // running_ is 0. If it fails, the previous count stays.
  refreshCount(status);
}

void tVanticZarvoAOTimingControllerPrimitive::disarm(tStatus2& status) {
  if (status.isFatal()) return;
  // Gathers the errors of the FIFO's observer and of method 13 until the callback hands them to
  // the caller.
  tStatus2 local;
  if (fifo_ != nullptr) fifo_->observer().disarm(fifo_->isFirstGeneration(), local);
  // The id of method 13 stays out until the own observer is gone, and its release is no failure of the
  // disarm. An event meanwhile is only noted: its question of the counters would wait for that id on
  // the event thread, which holds the dispatcher's lock that the removal takes. It is served here once
  // the id is back.
  markDisarming(true);
  frame_.callHolding<tAOTiming>(
      local, [](tAOTiming& timing, tStatus2& s) { timing.callMethod13(s); },
      [&] {
        // Merged before the id is given back, which is what keeps an error of the release out of
        // the caller's status.
        status.merge(local);
        observer_.disarm(isFirstGeneration(), status);
      });
  // markDisarming(false) stands first so that the hold always ends. The firmware is asked only if
  // an event was noted, and by then without the lock.
  if (markDisarming(false) && firmwareFinished()) endGeneration();
}

// Taking the lock waits for an event that is still asking for the counters, so none is asking once
// the hold begins. The exchange clears the note on both calls: entering drops a leftover, leaving
// collects what came during the hold.
bool tVanticZarvoAOTimingControllerPrimitive::markDisarming(bool disarming) {
  const std::lock_guard guard(eventLock_);
  disarming_ = disarming;
  return std::exchange(eventDuringDisarm_, false);
}

void tVanticZarvoAOTimingControllerPrimitive::uncommit(tStatus2& status) {
  frame_.call<tAOTiming>(status, [](tAOTiming& timing, tStatus2& s) { timing.callMethod14(s); });
}

void tVanticZarvoAOTimingControllerPrimitive::setOption(u8 value, tStatus2& status) {
  frame_.call<tAOTiming>(status, [value](tAOTiming& timing, tStatus2& s) { timing.callMethod15(value, s); });
}

void tVanticZarvoAOTimingControllerPrimitive::softwareUpdate(tStatus2& status) {
  frame_.call<tAOTiming>(status, [](tAOTiming& timing, tStatus2& s) { timing.callMethod16(s); });
}

void tVanticZarvoAOTimingControllerPrimitive::setUpdateInterval(u32 interval, tStatus2& status) {
  if (status.isFatal()) return;
  // The board takes the interval less one, so 1000 is sent as 999, while config_ keeps 1000. The
  // interval must be at least 1, because 0 would wrap to 0xFFFFFFFF.
  const u32 sent = interval - 1;
  frame_.call<tAOTiming>(status, [sent](tAOTiming& timing, tStatus2& s) { timing.callMethod17(sent, s); });
  if (status.isNotFatal()) config_.runtimeValue = interval;
}

// The reference is to the member itself, so a value held across calls changes with the next
// refresh, commit or arm.
const u64& tVanticZarvoAOTimingControllerPrimitive::getUpdateCount(tStatus2& status) {
  if (running_ == 1) refreshCount(status);
  return updateCount_;
}

// The firmware counts down the updates left in the current buffer (A) and the buffers left (B). A
// failed read leaves the count and the flag as they were.
void tVanticZarvoAOTimingControllerPrimitive::refreshCount(tStatus2& status) {
  if (status.isFatal()) return;
  const auto [updatesLeft, buffersLeft, finishedFlag] = readCounters(status);
  if (status.isFatal()) return;
  // The flag is only ever set here; clearing it is left to arm, so a finished generation stays
  // finished through later readings.
  if (finishedFlag != 0) finished_.store(1);
  const u64 first = config_.firstIterationCount;
  const u64 each = config_.iterationCount;
  const u32 buffers = config_.iterations;
  if (finished_.load() != 0) {
    // The first buffer may differ in length from the rest. With a first buffer of 100, later ones
    // of 50 and 4 buffers, the total is 3 * 50 + 100 = 250.
    updateCount_ = static_cast<u64>(buffers - 1) * each + first;
    return;
  }
  // Buffers are numbered from 1. In the same example, 3 buffers left means buffer 1, and 39
  // updates left give 100 - 39 - 1 = 60. With 1 buffer left it is buffer 3, and 9 updates left
  // give 1 * 50 + 40 + 100 = 190.
  const u32 buffer = buffers - buffersLeft;
  if (buffer == 1) {
    updateCount_ = static_cast<u32>(config_.firstIterationCount - updatesLeft - 1);
    return;
  }
  updateCount_ = static_cast<u64>(buffer - 2) * each +
                 static_cast<u32>(config_.iterationCount - updatesLeft - 1) + first;
}

// The counters start at 0, which reads like a generation still running, so callers must check the
// status before believing them.
tVanticZarvoAOTimingControllerPrimitive::tCounters tVanticZarvoAOTimingControllerPrimitive::readCounters(
    tStatus2& status) {
  tCounters counters;
  frame_.call<tAOTiming>(status, [&](tAOTiming& timing, tStatus2& s) {
    timing.callMethod18(counters.updatesLeft, counters.buffersLeft, counters.finished, s);
  });
  return counters;
}

bool tVanticZarvoAOTimingControllerPrimitive::firmwareFinished() {
  // A status of its own keeps a failed question from reaching the event or the disarm that asked;
  // the failure counts as finished, so the end is still reported.
  tStatus2 query;
  const tCounters counters = readCounters(query);
  return query.isFatal() || counters.finished != 0;
}

u32 tVanticZarvoAOTimingControllerPrimitive::sampleClockIndicated(tStatus2& status) {
  return refused(status);
}
void tVanticZarvoAOTimingControllerPrimitive::acknowledgeSampleClock(tStatus2& status) { refused(status); }
void tVanticZarvoAOTimingControllerPrimitive::prepareSampleClockWait(tStatus2& status) { refused(status); }
u32 tVanticZarvoAOTimingControllerPrimitive::getSampleClockReload(tStatus2& status) {
  return refused(status, 0xFFFFFFFF);
}
u32 tVanticZarvoAOTimingControllerPrimitive::getSampleClockCounter(tStatus2& status) {
  return refused(status, 0xFFFFFFFF);
}
void tVanticZarvoAOTimingControllerPrimitive::addSampleClockListener(iSampleClockListener*,
                                                                     tStatus2& status) {
  refused(status);
}
void tVanticZarvoAOTimingControllerPrimitive::removeSampleClockListener(tStatus2& status) { refused(status); }

void tVanticZarvoAOTimingControllerPrimitive::setStopListener(iOutputTimingListener* listener,
                                                              tStatus2& status) {
  // The pointer is borrowed. endGeneration works from a copy it has loaded, so a listener must
  // outlive a notification already under way when it is cleared or replaced.
  if (status.isNotFatal()) listener_.store(listener);
}

void tVanticZarvoAOTimingControllerPrimitive::clearStopListener(tStatus2& status) {
  if (status.isNotFatal()) listener_.store(nullptr);
}

void tVanticZarvoAOTimingControllerPrimitive::setSignals(const tSignals& signals, tStatus2& status) {
  // The signals reach the board with the next commit, the one place that reads them.
  if (status.isNotFatal()) signals_ = signals;
}

u32 tVanticZarvoAOTimingControllerPrimitive::onEvent(u16 /*classKey*/, u16 /*instance*/, u16 /*eventId*/,
                                                     i32 /*eventStatus*/, std::span<const u8> /*payload*/,
                                                     tStatus2& status) {
  if (status.isFatal()) return 0;
  {
    const std::lock_guard guard(eventLock_);
    if (disarming_) {
      eventDuringDisarm_ = true;
      return 1;
    }
    // An end of the last generation can reach this one's observer: a polled board hands its events
    // over at its next poll, and a board with an interrupt endpoint hands them to the event thread,
    // which may deliver one after the next arm. Nothing in the event tells the two apart; the
    // firmware's flag does.
    if (!firmwareFinished()) return 1;
  }
  // Runs after the lock is released: a listener that disarms from its callback takes the same
  // mutex in markDisarming, and that mutex is not recursive.
  endGeneration();
  return 1;
}

void tVanticZarvoAOTimingControllerPrimitive::endGeneration() {
  // Set before the listener is told, so that isGenerationComplete already answers 1 inside the
  // callback.
  finished_.store(1);
  iOutputTimingListener* listener = listener_.load();
  // The listener's second step follows on the same thread, and only when its first answers that
  // deferred handling is wanted.
  if (listener != nullptr && listener->timingStopped() == nIRQSV100::kInterruptHandledDeferred)
    listener->reportFinalStatus();
}

}  // namespace nACQPM
