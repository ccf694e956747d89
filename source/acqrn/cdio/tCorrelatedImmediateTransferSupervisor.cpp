/*
 * Moves correlated digital samples between a caller's buffer and the FIFO by direct calls, and
 * keeps the input's time stamps. Settings reach the primitive through configurePrimitive; commit,
 * start, stop and uncommit then move both state_ and the primitive's own state word. Codes that a
 * twin does not handle itself go to the shared runStartOrStop. On the input, start takes the clock
 * as the first stamp, and read advances it in 64.64 fixed point when a time record is passed. Both
 * read and write need a reserved primitive.
 */
#include "source/acqrn/cdio/tCorrelatedImmediateTransferSupervisor.h"

namespace nACQRT100 {

namespace {

__extension__ typedef unsigned __int128 tU128;

tU128 wide(const nSTRMA100::tTime128& value) { return (tU128(value.high) << 64) | value.low; }
bool isNegative(const nSTRMA100::tTime128& value) { return (value.high >> 63) != 0; }
constexpr u64 lo(tU128 value) { return static_cast<u64>(value); }
constexpr u64 hi(tU128 value) { return static_cast<u64>(value >> 64); }

nSTRMA100::tTime128 toTime(const tFixedPoint128& value) { return {value.low, static_cast<u64>(value.high)}; }

constexpr u32 kTimeoutUnit = 3;

}  // namespace

// Multiplies the magnitudes as 64-bit halves into a 256-bit product and keeps bits 64 to 191;
// higher bits are dropped. The sign is put back last. For 1.5 x -2 the halves give p1 = 2^64 and
// p3 = 2, so r1 is 0, r2 is 1 + 2 = 3, and the negated result is -3.
void multiplyInt128(nSTRMA100::tTime128& a, const nSTRMA100::tTime128& b) {
  bool negative = false;
  tU128 ub = wide(b);
  if (isNegative(b)) {
    ub = -ub;
    negative = !negative;
  }
  tU128 ua = wide(a);
  if (isNegative(a)) {
    ua = -ua;
    negative = !negative;
  }
  const tU128 p0 = tU128(lo(ua)) * lo(ub), p1 = tU128(lo(ua)) * hi(ub), p2 = tU128(hi(ua)) * lo(ub),
              p3 = tU128(hi(ua)) * hi(ub);
  const u64 r0 = lo(p0);
  tU128 carry = tU128(hi(p0)) + lo(p1) + lo(p2);
  const u64 r1 = lo(carry);
  carry = tU128(hi(carry)) + hi(p1) + hi(p2) + lo(p3);
  const u64 r2 = lo(carry);
  tU128 result = (tU128(r2) << 64) | r1;
  // The highest dropped bit is worth half a last place. Adding it before the sign returns makes
  // minus half a place round to -1, not 0.
  if ((r0 >> 63) != 0) result += 1;
  if (negative) result = -result;
  a = {lo(result), hi(result)};
}

// Called from deploy when a primitive is held and again from reserveResource, so settings deployed
// before the reservation still reach the primitive.
void tBaseCDIImmediateTransferSupervisor::configurePrimitive(
    nACQPM::tBaseCDIImmediateTransferPrimitive& primitive, tStatus2& status) {
  if (status.isNotFatal()) primitive.sampleMode = static_cast<u32>(settings_.sampleMode);
  if (status.isNotFatal()) primitive.targetSamples = settings_.targetSamples;
  primitive.keepLatest = settings_.keepLatest;
  primitive.warnIfDataLeft = settings_.warnIfDataLeft;
}

void tBaseCDIImmediateTransferSupervisor::deployed() { samplePeriod_ = toTime(settings_.samplePeriod); }

void tBaseCDIImmediateTransferSupervisor::control(u32 code, nRSLAY100::iControlParameterBlock*,
                                                  nRSLAY100::iControlParameterBlock*, tStatus2& status) {
  if (status.isFatal()) return;
  nACQPM::tBaseCDIImmediateTransferPrimitive* primitive = reservation_.get();
  if (primitive == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  switch (code) {
    case nRSLAY100::kCommit:
      primitive->state = 2;
      primitive->state = 3;
      // Clears a request left by requestCancel, which would otherwise still be set when the next
      // read begins.
      primitive->cancelled.store(0);
      state_.store(kAOCommitted);
      return;
    case nRSLAY100::kStart: {
      // The clock is read before the hardware starts, so the time that the start call takes does
      // not delay the first stamp.
      const nKOSVA::tAbsoluteTime now = nKOSVA::tKOSVASysInfo::getTime();
      nextTimestamp_ = {now.fraction, static_cast<u64>(now.seconds)};
      runStartOrStop(code, *primitive, status);
      return;
    }
    case nRSLAY100::kUncommit:
      primitive->state = 2;
      primitive->state = 1;
      state_.store(kAOResourcesLinked);
      return;
    default:
      if (!runStartOrStop(code, *primitive, status)) status.raise(nERTRC100::kStatusUnsupported);
  }
}

void tBaseCDIImmediateTransferSupervisor::cancelCommitted(tStatus2& status) {
  nACQPM::tBaseCDIImmediateTransferPrimitive* primitive = reservation_.get();
  const u32 state = state_.load();
  if (primitive == nullptr || state > kAOStarted) return;
  if (state == kAOStarted) stopSequence(*primitive, status);
  // Must come after stopSequence, which leaves the primitive's state at 3.
  primitive->state = 1;
}

u32 tBaseCDIImmediateTransferSupervisor::read(u32 count, u32 timeout, void* destination, void*,
                                              nSTRMA100::iTimeRecord* timeRecord, tStatus2& status) {
  if (status.isFatal()) return 0;
  nACQPM::tBaseCDIImmediateTransferPrimitive* primitive = reservation_.get();
  if (primitive == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject);
    return 0;
  }
  primitive->timeout.start(timeout, kTimeoutUnit, status);
  // A failed time-out start reads nothing. If the read returns samples together with an error,
  // they are still stamped below.
  const u32 n = status.isNotFatal() ? primitive->read(static_cast<u8*>(destination), count, status) : 0;
  if (timeRecord == nullptr || n == 0) return n;
  // A status of their own keeps an error from the read away from the record's calls; merge then
  // adds their outcome to the caller's.
  tStatus2 scratch;
  timeRecord->setTimeStamp(nextTimestamp_, scratch);
  status.merge(scratch);
  scratch.clear();
  timeRecord->setTimeIncrement(samplePeriod_, scratch);
  status.merge(scratch);
  nSTRMA100::tTime128 advance = samplePeriod_;
  multiplyInt128(advance, {0, n});
  // A low sum below either addend has wrapped and carries one into the high word. With a period of
  // 0.5 s and n = 3, advance is 1.5: from 10.5 the low words 2^63 + 2^63 give 0, so high is 10 + 1
  // + 1 = 12.
  const u64 low = nextTimestamp_.low + advance.low;
  nextTimestamp_ = {low, nextTimestamp_.high + advance.high + (low < advance.low ? 1 : 0)};
  return n;
}

u32 tBaseCDIImmediateTransferSupervisor::rejectUnsupported(tStatus2& status) {
  if (status.isNotFatal()) status.raise(nERTRC100::kStatusStreamOperationUnsupported);
  return 0;
}

void tBaseCDOImmediateTransferSupervisor::configurePrimitive(
    nACQPM::tBaseCDOImmediateTransferPrimitive& primitive, tStatus2& status) {
  if (status.isNotFatal()) primitive.sampleMode = static_cast<u32>(settings_.sampleMode);
  if (status.isNotFatal()) primitive.targetSamples = settings_.targetSamples;
  primitive.cdoWord4 = settings_.cdoWord4;
  primitive.waitEachSample = settings_.waitEachSample;
}

void tBaseCDOImmediateTransferSupervisor::control(u32 code, nRSLAY100::iControlParameterBlock*,
                                                  nRSLAY100::iControlParameterBlock*, tStatus2& status) {
  if (status.isFatal()) return;
  nACQPM::tBaseCDOImmediateTransferPrimitive* primitive = reservation_.get();
  if (primitive == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  switch (code) {
    case nRSLAY100::kCommit:
      primitive->commit(status);
      // Arming is part of commit because this life cycle has no separate arm code; state_ moves on
      // only if both calls succeed.
      primitive->arm(status);
      if (status.isNotFatal()) state_.store(kAOCommitted);
      return;
    case nRSLAY100::kUncommit:
      primitive->state = 2;
      primitive->uncommit(status);
      state_.store(kAOResourcesLinked);
      return;
    default:
      if (!runStartOrStop(code, *primitive, status)) status.raise(nERTRC100::kStatusUnsupported);
  }
}

void tBaseCDOImmediateTransferSupervisor::cancelCommitted(tStatus2& status) {
  nACQPM::tBaseCDOImmediateTransferPrimitive* primitive = reservation_.get();
  const u32 state = state_.load();
  if (primitive == nullptr || state > kAOStarted) return;
  if (state == kAOStarted) stopSequence(*primitive, status);
  primitive->state = 2;
  primitive->uncommit(status);
}

u32 tBaseCDOImmediateTransferSupervisor::write(u32 count, u32 timeout, const void* data, const u16*,
                                               tStatus2& status) {
  if (status.isFatal()) return 0;
  nACQPM::tBaseCDOImmediateTransferPrimitive* primitive = reservation_.get();
  if (primitive == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject);
    return 0;
  }
  primitive->timeout.start(timeout, kTimeoutUnit, status);
  if (status.isFatal()) return 0;
  const u8* bytes = static_cast<const u8*>(data);
  // Without waitEachSample the whole block goes out in one call. With it, a count of 1 takes
  // writeOne and other counts, 0 included, take writeEachSample.
  if (primitive->waitEachSample == 0) return primitive->write(count, bytes, status);
  if (count == 1) return primitive->writeOne(bytes, status);
  return primitive->writeEachSample(count, bytes, status);
}

u32 tBaseCDOImmediateTransferSupervisor::rejectUnsupported(tStatus2& status) {
  if (status.isNotFatal()) status.raise(nERTRC100::kStatusStreamOperationRefused);
  return 0;
}

}  // namespace nACQRT100
