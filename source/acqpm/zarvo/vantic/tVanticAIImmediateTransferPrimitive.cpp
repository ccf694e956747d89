/*
 * Runs on-demand analog reads as a loop of firmware requests, each bounded by what one reply can
 * hold. attach must come before arm and read, since it works out the sample width and the samples
 * of a scan and of a reply that they use. In read, fetch checks a reply and appends it to a
 * staging buffer, and the pass ends by storing those bytes, in host order, in the caller's buffer.
 * The state records the step reached, but only the destructor tests it, so callers must keep the
 * order. cancel reaches a running read through the frame's reserver, which commit resets.
 */
#include "source/acqpm/zarvo/vantic/tVanticAIImmediateTransferPrimitive.h"

#include <algorithm>

#include "platform/stdsc/tDeviceGUIDStatusDescription.h"
#include "source/acqpm/ai/tAIImmediateSampleList.h"
#include "source/acqpm/sampleByteOrder.h"
#include "source/firmware/orvfw/tAIImmediateTap.h"
#include "source/toolbox/tDeadlineTimer.h"

namespace nACQPM {

namespace {

using nERTRC100::kStatusInvalidRequest;

constexpr const char* kSource = "tVanticAIImmediateTransferPrimitive";
// The length field of the reply's byte array.
constexpr u32 kReplyOverhead = 2;

// An error already in the status is kept, so the caller sees the first cause.
void raiseHere(i32 code, tStatus2& status) {
  if (status.isNotFatal()) status.raise(code, nERTRC100::kComponentModule, kSource, 0);
}

}  // namespace

template <class Tap>
tVanticAIImmediateTransferPrimitive<Tap>::tVanticAIImmediateTransferPrimitive(
    const tVanticPrimitiveContext& context, tBaseAIScanningFrontEndPrimitive& frontEnd,
    tBaseAITimingControllerPrimitive& timing, tBaseAIDeviceFIFOPrimitive& fifo, u16 replyBudget,
    const nOBMOD100::tGUID* guid, u32 simulated, tStatus2& status)
    : frame_(context.dispatcher, context.pool, status),
      frontEnd_(frontEnd),
      timing_(timing),
      fifo_(fifo),
      guid_(guid),
      replyBudget_(replyBudget) {
  if (simulated == 0) frame_.call<Tap>(status, [](Tap& tap, tStatus2& s) { tap.callMethod08(s); });
}

template <class Tap>
tVanticAIImmediateTransferPrimitive<Tap>::~tVanticAIImmediateTransferPrimitive() {
  // Each test reads the state anew, so an armed object passes through all three steps and detach
  // still takes the listener back. Errors have nowhere to go here and are dropped.
  tStatus2 scratch;
  if (state_.get() == kArmed) disarm(scratch);
  if (state_.get() == kCommitted) uncommit(scratch);
  if (state_.get() == kAttached) detach(scratch);
}

template <class Tap>
void tVanticAIImmediateTransferPrimitive<Tap>::acquire(tStatus2& status) {
  if (status.isNotFatal()) state_.set(kReserved);
}

template <class Tap>
void tVanticAIImmediateTransferPrimitive<Tap>::release(tStatus2& status) {
  if (status.isNotFatal()) state_.set(kIdle);
}

template <class Tap>
void tVanticAIImmediateTransferPrimitive<Tap>::attach(tStatus2& status) {
  if (status.isFatal()) return;
  sampleWidth_ = fifo_.config().readFactor();
  // With no sample in a reply a read could never progress. The budget is compared after the overhead
  // is taken off, so that a width near 32 bits cannot wrap the sum.
  if (sampleWidth_ == 0 || replyBudget_ < kReplyOverhead ||
      (replyBudget_ - kReplyOverhead) / sampleWidth_ == 0) {
    raiseHere(kStatusInvalidRequest, status);
  } else {
    // With a budget of 64 bytes and samples of 2, (64 - 2) / 2 gives 31 samples a reply. The cast
    // loses nothing, as the quotient cannot exceed the 16-bit budget.
    samplesPerReply_ = static_cast<u16>((replyBudget_ - kReplyOverhead) / sampleWidth_);
  }
  samplesPerScan_ = tAIImmediateSampleList::samplesPerScan(frontEnd_.channelList(), timing_.record(), status);
  timing_.addUSBEventListener(this, status);
  // Set even after an error above, so that the undo starts from attached and detach ends in
  // reserved.
  state_.set(kAttached);
  this->undoOnError(status, [&](tStatus2& scratch) { detach(scratch); });
}

template <class Tap>
void tVanticAIImmediateTransferPrimitive<Tap>::detach(tStatus2& status) {
  if (status.isFatal()) return;
  timing_.removeUSBEventListener(this, status);
  state_.set(kReserved);
}

template <class Tap>
void tVanticAIImmediateTransferPrimitive<Tap>::commit(tStatus2& status) {
  if (status.isFatal()) return;
  if (frame_.reserver() == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject, nERTRC100::kComponentModule, "tAutoVTIDReserver", 0);
  } else {
    frame_.reserver()->resetAfterAbort(status);
  }
  state_.set(kCommitted);
  this->undoOnError(status, [&](tStatus2& scratch) { uncommit(scratch); });
}

template <class Tap>
void tVanticAIImmediateTransferPrimitive<Tap>::arm(tStatus2& status) {
  if (status.isFatal()) return;
  const u32 perScan = samplesPerScan_;
  frame_.call<Tap>(status, [&](Tap& tap, tStatus2& s) { tap.callMethod09(perScan, s); });
  firstRead_ = 1;
  state_.set(kArmed);
  // Lets reportDone through once more.
  reported_.set(0);
  this->undoOnError(status, [&](tStatus2& scratch) { disarm(scratch); });
}

template <class Tap>
void tVanticAIImmediateTransferPrimitive<Tap>::start(tStatus2& status) {
  raiseHere(nERTRC100::kStatusUnsupported, status);
}

template <class Tap>
void tVanticAIImmediateTransferPrimitive<Tap>::stop(tStatus2& status) {
  if (status.isNotFatal()) reportDone(false, status);
}

template <class Tap>
void tVanticAIImmediateTransferPrimitive<Tap>::disarm(tStatus2& status) {
  if (status.isNotFatal()) state_.set(kCommitted);
}

template <class Tap>
void tVanticAIImmediateTransferPrimitive<Tap>::uncommit(tStatus2& status) {
  if (status.isNotFatal()) state_.set(kAttached);
}

template <class Tap>
void tVanticAIImmediateTransferPrimitive<Tap>::cancel(tStatus2& status) {
  nVNTLB100::tAutoVTIDAborter(frame_.dispatcher(), frame_.reserver(), status).abort();
}

template <class Tap>
void tVanticAIImmediateTransferPrimitive<Tap>::setSoftwareAction(
    nRSLAY110::iSoftwareActionStreamWritable* action, tStatus2& status) {
  if (status.isNotFatal()) action_ = action;
}

template <class Tap>
void tVanticAIImmediateTransferPrimitive<Tap>::reportDone(bool engineEnded, tStatus2& status) {
  // Stop and the timing engine's events race; only the first of an arm is reported.
  if (!reported_.compareAndSwap(0, 1)) return;
  // The report counts as made even without a target, so one set later in the same arm is not told.
  if (action_ == nullptr) return;
  tStatus2 local;
  if (engineEnded) {
    tStatus2 ended;
    ended.raise(nERTRC100::kStatusTimingEngineEnded, nERTRC100::kComponentModule, kSource, 0);
    // The status goes before the done event, so the target has the reason when it hears of the
    // end.
    action_->write(nRSLAY110::tSoftwareActionForStatusEvent(ended, local), local);
  }
  action_->write(nRSLAY110::tSoftwareActionForIsDoneEvent(local), local);
  status.merge(local);
}

template <class Tap>
void tVanticAIImmediateTransferPrimitive<Tap>::raiseTimedOut(tStatus2& status) const {
  nSTDSC100::tDeviceGUIDStatusDescription description;
  if (guid_ != nullptr && description.setGUID(*guid_)) {
    status.raise(nERTRC100::kStatusReadTimedOut, description, nERTRC100::kComponentModule,
                 "tVanticInputReadStrategy", 0);
  } else {
    status.raise(nERTRC100::kStatusReadTimedOut, nERTRC100::kComponentModule, "tVanticInputReadStrategy", 0);
  }
}

template <class Tap>
bool tVanticAIImmediateTransferPrimitive<Tap>::fetch(Tap& tap, u32 wholeScans, u32 extra, u32 samples,
                                                     u32 timeLeft, u32 unit, tStatus2& status) {
  u16 count = 0;
  reply_.clear();
  tap.callMethod10(wholeScans, extra, timeLeft, samplesPerReply_, static_cast<u8>(unit), count, reply_,
                   status);
  if (status.isFatal()) return false;
  // Only what was asked is taken: a reply of another length would run past the caller's buffer.
  if (reply_.size() != std::size_t{samples} * sampleWidth_) {
    raiseHere(kStatusInvalidRequest, status);
    return false;
  }
  // Appending lets several fetches of one pass form a single run of samples.
  for (u8 byte : reply_) staging_.pushBack(byte);
  if (staging_.allocationFailed()) {
    status.raise(nERTRC100::kStatusAllocationFailed);
    return false;
  }
  return true;
}

template <class Tap>
u32 tVanticAIImmediateTransferPrimitive<Tap>::read(void* destination, u32 scans, tStatus2& status,
                                                   u32& /*bytes*/, u32 timeout, u32 unit) {
  if (status.isFatal()) return 0;
  // The product is taken in 64 bits so that it cannot wrap: 1073741824 scans of 4 samples make
  // 4294967296, one more than 32 bits hold, and are refused.
  const u64 wanted = u64{scans} * samplesPerScan_;
  if (wanted > 0xFFFFFFFFu) {
    raiseHere(nERTRC100::kStatusCountTooLarge, status);
    return 0;
  }
  const auto total = static_cast<u32>(wanted);
  // With a reply size of 0 each request would ask for nothing and the loop would not advance. A
  // read of 0 samples skips the loop and passes.
  if (total != 0 && samplesPerReply_ == 0) {
    raiseHere(kStatusInvalidRequest, status);
    return 0;
  }
  const bool forever = timeout == kNoTimeout;
  auto* out = static_cast<u8*>(destination);
  nACQRT100::tDeadlineTimer timer;
  const auto timeUnit = static_cast<nKOSVA::tTimerTimeUnit>(unit);
  i32 code = 0;
  timer.setTimeout(timeout, timeUnit, &code);
  timer.start(&code);
  if (code < 0) status.raise(code);
  u32 received = 0;
  bool timedOut = false;
  while (received < total && status.isNotFatal()) {
    u64 elapsed = 0;
    if (!forever) {
      i32 clockCode = 0;
      elapsed = timer.getElapsedTime(timeUnit, &clockCode);
      // A failing clock counts as time passed, since the wait could no longer be bounded. Leaving
      // at elapsed >= timeout also keeps the subtraction below from wrapping: with 10 allowed and
      // 4 elapsed, the firmware gets 6.
      if (clockCode < 0 || elapsed >= timeout) {
        timedOut = true;
        break;
      }
    }
    const u32 timeLeft = forever ? timeout : static_cast<u32>(timeout - elapsed);
    // Received grows with each part, so the place of this pass's first sample is kept for the copy
    // at its end. Sample 31 of width 2 goes to byte 62.
    const u32 passStart = received;
    staging_.clear();
    {
      nVNTLB100::tAutoAbortableVTIDReserver vtid(frame_.reserver(), status);
      // Without an id nothing is staged yet, so the pass starts over and the loop's head checks
      // status and time again.
      if (vtid.reserved() == 0) continue;
      Tap tap(frame_.reserver()->id(status), 0, frame_.dispatcher(), status);
      if (status.isFatal()) break;
      // A reply may end inside a scan, so the next requests first account for its rest. With scans
      // of 8 and replies of 3, 3 samples leave a rest of 5, fetched as 3 and 2 with no whole
      // scans. With scans of 4, replies of 31 and 40 samples wanted, 31 leave a rest of 1, which
      // fits a reply, so one request takes the last 9 as 2 whole scans and 1 extra.
      const u32 inScan = received % samplesPerScan_;
      u32 rest = inScan == 0 ? 0 : samplesPerScan_ - inScan;
      if (received > 0 && rest >= samplesPerReply_) {
        while (rest > 0) {
          const u32 part = std::min<u32>(rest, samplesPerReply_);
          // Leaves only the inner loop, so the parts fetched before the failure are still copied
          // below.
          if (!fetch(tap, 0, part, part, timeLeft, unit, status)) break;
          received += part;
          rest -= part;
        }
      } else {
        const u32 part = std::min<u32>(total - received, samplesPerReply_);
        if (fetch(tap, (total - received) / samplesPerScan_, rest, part, timeLeft, unit, status))
          received += part;
      }
    }
    // Whatever arrived before an error is kept: the scans it completes are counted.
    reverseSampleBytes(staging_.data(), out + std::size_t{passStart} * sampleWidth_, staging_.size(),
                       sampleWidth_);
  }
  i32 stopCode = 0;
  timer.stop(&stopCode);
  if (stopCode != 0) status.raise(stopCode);
  if (received >= total && status.isNotFatal()) return scans;
  // The firmware's own time-out is replaced by the error the host's clock gives, so callers meet
  // one code for both.
  if (status.getCode() == nERTRC100::kStatusFirmwareReadTimedOut) {
    status.clear();
    raiseTimedOut(status);
  } else if (timedOut && status.isNotFatal()) {
    raiseTimedOut(status);
  }
  // A scan cut short is not counted: 31 samples in scans of 4 answer 7.
  return samplesPerScan_ == 0 ? 0 : received / samplesPerScan_;
}

// The member bodies are in this source file, so another tap type needs its own instantiation here
// to link.
template class tVanticAIImmediateTransferPrimitive<nORVFW::tAIImmediateTap>;

}  // namespace nACQPM
