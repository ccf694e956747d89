/*
 * Keeps bytes in a ring described by head_ and count_, from which the write position is derived.
 * Producers add through write or writeFromSource, the reader takes through read, and all of them
 * change the ring under lock_. They call signalLocked before the lock is dropped, so that the
 * event agrees with the state.
 */
#include "platform/strma/tStreamBuffer.h"

#include <algorithm>
#include <cstring>

namespace nSTRMA100 {

tStreamBuffer::tStreamBuffer(u32 capacity, tStatus2& status) : capacity_(capacity) {
  if (status.isFatal()) return;
  if (capacity == 0) {
    status.raise(nERTRC100::kStatusValueOutOfRange);
    return;
  }
  i32 word = 0;
  data_ = static_cast<u8*>(nKOSVA::memNewUsingCRT(capacity, 0, &word));
  ready_ = nKOSVA::syncOpen({1, nKOSVA::kSyncKindNotificationEvent, 0}, &word);
  if (data_ == nullptr || ready_ == nullptr) status.raise(nERTRC100::kStatusAllocationFailed);
}

tStreamBuffer::~tStreamBuffer() {
  nKOSVA::syncClose(ready_, nullptr);
  nKOSVA::memDelete(data_);
}

// The event follows the state, not the number of writes: after a partial read it stays set, and
// the next read does not wait.
void tStreamBuffer::signalLocked() {
  if (ready_ == nullptr) return;
  if (count_ != 0 || finished_) {
    ready_->set(nullptr);
  } else {
    ready_->reset(nullptr);
  }
}

u32 tStreamBuffer::write(const u8* data, u32 count, tStatus2& status) {
  if (status.isFatal() || data_ == nullptr || data == nullptr) return 0;
  std::lock_guard guard(lock_);
  if (finished_) return 0;
  const u32 taken = std::min(count, capacity_ - count_);
  u32 tail = (head_ + count_) % capacity_;
  // Splits the copy where the storage ends: with capacity 8, head_ 6 and count_ 1, writing 4 bytes
  // puts 1 at index 7 and 3 from index 0.
  const u32 first = std::min(taken, capacity_ - tail);
  std::memcpy(data_ + tail, data, first);
  std::memcpy(data_, data + first, taken - first);
  count_ += taken;
  total_ += taken;
  signalLocked();
  return taken;
}

u32 tStreamBuffer::getFreeCount(tStatus2& status) {
  if (status.isFatal()) return 0;
  std::lock_guard guard(lock_);
  return finished_ ? 0 : capacity_ - count_;
}

void tStreamBuffer::finish(const tStatus2& outcome, tStatus2& status) {
  if (status.isFatal()) return;
  std::lock_guard guard(lock_);
  if (finished_) return;
  finished_ = true;
  outcome_ = outcome;
  signalLocked();
}

u32 tStreamBuffer::writeFromSource(iSampleSource* source, u32 count, tStatus2& status) {
  if (status.isFatal() || data_ == nullptr || source == nullptr) return 0;
  std::lock_guard guard(lock_);
  if (finished_) return 0;
  u32 wanted = std::min(count, capacity_ - count_);
  u32 taken = 0;
  // At most two pieces: up to the end of the storage, then from its start.
  while (wanted != 0 && status.isNotFatal()) {
    const u32 tail = (head_ + count_) % capacity_;
    const u32 piece = std::min(wanted, capacity_ - tail);
    // The cap at piece keeps count_ within capacity_ even if the source answers more than it was
    // asked for.
    const u32 got = std::min(source->read(data_ + tail, piece, status), piece);
    count_ += got;
    total_ += got;
    taken += got;
    wanted -= got;
    // A short read ends the pull; without this an empty source would be asked again and again
    // under the lock.
    if (got < piece) break;
  }
  signalLocked();
  return taken;
}

u32 tStreamBuffer::read(u8* destination, u32 count, u32 timeoutMs, tStatus2& status) {
  if (status.isFatal() || ready_ == nullptr || destination == nullptr) return 0;
  i32 word = 0;
  // Waits before taking lock_, because the producer needs that lock to store data and set the
  // event.
  if (ready_->wait(timeoutMs, &word) != 1) {
    status.raise(nERTRC100::kStatusTimeout);
    return 0;
  }
  std::lock_guard guard(lock_);
  const u32 taken = std::min(count, count_);
  const u32 first = std::min(taken, capacity_ - head_);
  std::memcpy(destination, data_ + head_, first);
  std::memcpy(destination + first, data_, taken - first);
  count_ -= taken;
  // An emptied ring starts again at its front, so that a reader that keeps up keeps the producer in
  // the first pages of the storage however long the run: the rest is never touched.
  head_ = count_ == 0 ? 0 : (head_ + taken) % capacity_;
  // The outcome is held back until a read takes nothing, so bytes stored before the finish can be
  // read first.
  if (taken == 0 && finished_) status.merge(outcome_);
  signalLocked();
  return taken;
}

void tStreamBuffer::reset() {
  std::lock_guard guard(lock_);
  head_ = 0;
  count_ = 0;
  total_ = 0;
  finished_ = false;
  outcome_ = tStatus2();
  // Clears the event that a finished run left set; otherwise the next read would answer 0 without
  // waiting.
  signalLocked();
}

bool tStreamBuffer::isFinished() {
  std::lock_guard guard(lock_);
  return finished_;
}

tStatus2 tStreamBuffer::getOutcome() {
  std::lock_guard guard(lock_);
  return outcome_;
}

u32 tStreamBuffer::getCount() {
  std::lock_guard guard(lock_);
  return count_;
}

u64 tStreamBuffer::getTotalWritten() {
  std::lock_guard guard(lock_);
  return total_;
}

}  // namespace nSTRMA100
