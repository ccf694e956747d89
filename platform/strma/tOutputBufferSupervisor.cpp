/*
 * Holds a copy of the settings' data and lets an output transfer pull it through deliver, while a
 * reader waits in waitFinished for the end. The position next_ advances by what the sink takes;
 * finish or a cancel records the end and wakes the waiter. Commit rewinds the position and clears
 * the end, without copying the data again.
 */
#include "platform/strma/tOutputBufferSupervisor.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/rslay/supervisorCodes.h"

namespace nSTRMA100 {

namespace {
// Bytes handed to a sink at a time: an even count, so that no sample is split.
constexpr u32 kChunk = 256;
}  // namespace

void tOutputBufferSupervisor::reserveResource(tStatus2& status) {
  if (status.isFatal()) return;
  std::lock_guard guard(lock_);
  if (!data_.assign(settings_.data)) status.raise(nERTRC100::kStatusAllocationFailed);
}

void tOutputBufferSupervisor::releaseResource(tStatus2&) {
  std::lock_guard guard(lock_);
  data_.clear();
  next_ = 0;
}

void tOutputBufferSupervisor::control(u32 code, nRSLAY100::iControlParameterBlock*,
                                      nRSLAY100::iControlParameterBlock*, tStatus2& status) {
  if (status.isFatal()) return;
  if (code != nRSLAY100::kCommit) {
    status.raise(nERTRC100::kStatusUnsupported);
    return;
  }
  std::lock_guard guard(lock_);
  next_ = 0;
  ended_ = false;
  outcome_.clear();
}

void tOutputBufferSupervisor::requestCancel(tStatus2&) {
  std::lock_guard guard(lock_);
  // The first end wins: a cancel after the transfer's own finish leaves that outcome in place, and
  // finish likewise ignores a later report.
  if (ended_) return;
  ended_ = true;
  outcome_.raise(nERTRC100::kStatusInvalidRequest);
  finished_.notify_all();
}

iReadable<u8>* tOutputBufferSupervisor::getReadable(tStatus2& status) {
  return status.isFatal() ? nullptr : &readable_;
}

iBufferReadable<u8>* tOutputBufferSupervisor::getBufferReadable(tStatus2& status) {
  return status.isFatal() ? nullptr : &bufferReadable_;
}

bool tOutputBufferSupervisor::waitFinished(u32 timeoutMs, tStatus2& outcome) {
  // An end that came before the call counts too, since the predicate is tested before any waiting.
  std::unique_lock guard(lock_);
  // Ends: the transfer reports, a cancel comes, or the time passes.
  if (!finished_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return ended_; })) return false;
  outcome.merge(outcome_);
  return true;
}

u64 tOutputBufferSupervisor::delivered() {
  std::lock_guard guard(lock_);
  return next_;
}

void tOutputBufferSupervisor::finish(const tStatus2& outcome, tStatus2&) {
  std::lock_guard guard(lock_);
  if (ended_) return;
  ended_ = true;
  outcome_ = outcome;
  finished_.notify_all();
}

u32 tOutputBufferSupervisor::deliver(iByteSink& sink, u32 count, tStatus2& status) {
  u32 taken = 0;
  u8 chunk[kChunk];
  while (taken < count && status.isNotFatal()) {
    u32 n = 0;
    {
      std::lock_guard guard(lock_);
      n = u32(std::min<std::size_t>({count - taken, kChunk, data_.size() - next_}));
      // An odd remainder stays behind: with 7 bytes asked and plenty held, 6 go out, then 1 rounds
      // down to 0 and the loop ends with 6 answered.
      n -= n % 2;
      if (n == 0) break;
      std::memcpy(chunk, data_.data() + next_, n);
    }
    // The sink writes into the device without the lock, which a waiting reader never holds long.
    const u32 written = sink.write(chunk, n, status);
    {
      std::lock_guard guard(lock_);
      // Advances by what the sink took, not by n, so that after a short write the next call starts
      // at the first byte refused.
      next_ += written;
    }
    taken += written;
    if (written < n) break;
  }
  return taken;
}

}  // namespace nSTRMA100
