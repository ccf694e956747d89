/*
 * Holds the request buffers of one exchange and gathers its replies. A transfer borrows open
 * messages from a store shared by the whole process, the writers fill them, and its destructor
 * gives them back. On the reply side expect sets what may arrive, deliver matches incoming packets
 * against it, and wait blocks until all have come, a failure is recorded or the time runs out.
 * Counters and failure code are guarded by the reply object's lock_, and deliver refuses packets
 * until expect has run.
 */
#include "platform/vntlb/tRequestTransfer.h"

#include <algorithm>
#include <cstring>

#include "platform/kosva/tClock.h"
#include "platform/vntlb/tCallAbort.h"
#include "platform/vntlb/wireFormat.h"

namespace nVNTLB100 {

using nERTRC100::kStatusAllocationFailed;
using nERTRC100::kStatusInvalidRequest;
using nERTRC100::kStatusMalformedPacket;

namespace {

// Message buffers outlive the transfers that borrow them, so that a warm call allocates nothing.
class tMessageStore {
 public:
  ~tMessageStore() {
    for (tRequestMessage* message : free_) delete message;
  }
  tRequestMessage* take() {
    {
      std::lock_guard guard(lock_);
      if (!free_.empty()) {
        tRequestMessage* message = free_.back();
        free_.popBack();
        return message;
      }
      // Room to give it back later without allocating then.
      if (!free_.reserve(++made_)) return nullptr;
    }
    return new (std::nothrow) tRequestMessage();
  }
  // Takes back a message that nobody else can reach any more. take reserved a place for it
  // beforehand, so the deletion only serves a refused pushBack.
  void give(tRequestMessage* message) {
    message->retire();
    std::lock_guard guard(lock_);
    if (!free_.pushBack(message)) delete message;
  }
  void freeAll() {
    std::lock_guard guard(lock_);
    for (tRequestMessage* message : free_) delete message;
    // What remains counts the messages still lent out: with 5 made and 3 free, made_ becomes 2.
    made_ -= std::min(made_, free_.size());
    free_.clear();
  }

 private:
  std::mutex lock_;
  nKOSVA::tVector<tRequestMessage*> free_;
  std::size_t made_ = 0;
};

tMessageStore& messageStore() {
  static tMessageStore store;
  return store;
}

}  // namespace

void tRequestMessage::writeHeader(u32 offset, u8 value, tStatus2& status) {
  if (status.isFatal()) return;
  if (closed_ || !open_) {
    status.raise(kStatusInvalidRequest);
    return;
  }
  if (offset >= size_) {
    status.raise(kStatusMalformedPacket);
    return;
  }
  bytes_[offset] = value;
  written_ = std::max(written_, offset + 1);
}

void tRequestMessage::noteWritten(const u8* upTo) {
  const auto offset = static_cast<u32>(upTo - bytes_.data());
  if (offset <= size_) written_ = std::max(written_, offset);
}

void tRequestMessage::close(tStatus2& status) {
  if (status.isFatal()) return;
  if (closed_ || !open_) {
    status.raise(kStatusInvalidRequest);
    return;
  }
  // A reused buffer can still hold bytes of an earlier request, so the unwritten tail is cleared:
  // size 12 with 9 written clears bytes 9 to 11.
  if (written_ < size_) std::memset(bytes_.data() + written_, 0, size_ - written_);
  closed_ = true;
}

bool tRequestMessage::open(u32 size) {
  // The buffer grows but never shrinks, so size_, not bytes_.size(), is the limit of this message.
  if (bytes_.size() < size && !bytes_.resize(size)) return false;
  size_ = size;
  // The transport bytes are the library's; the writers start after them.
  written_ = std::min<u32>(size, 2);
  open_ = true;
  closed_ = false;
  return true;
}

void tRequestMessage::retire() {
  open_ = false;
  closed_ = false;
  size_ = 0;
  written_ = 0;
}

void tReplyObject::wait(u32 timeoutMs, tStatus2& status) {
  if (status.isFatal()) return;
  // An abort of the thread's call, before the wait or during it, ends the wait.
  tCallAbort& caller = tCallAbort::current();
  if (const i32 aborted = caller.beginWait(this); aborted != 0) {
    status.raise(aborted);
    return;
  }
  {
    std::unique_lock guard(lock_);
    if (timeoutMs == kWaitForever) {
      changed_.wait(guard, [this] { return isDone(); });
    } else {
      // Widened before multiplying: 5000 ms is 5,000,000,000 ns, more than 32 bits hold.
      nKOSVA::clock().waitFor(
          changed_, guard, u64(timeoutMs) * 1000000,
          [](const void* self) { return static_cast<const tReplyObject*>(self)->isDone(); }, this);
    }
    // A failure wins over a time-out and even over a full set of replies. It stays recorded until
    // takeTransportStatus or readyForReuse clears it.
    if (failure_ != 0) {
      status.raise(failure_);
    } else if (arrived_ < expected_) {
      status.raise(nERTRC100::kStatusTimeout);
    }
  }
  caller.endWait();
}

u32 tReplyObject::isOutstanding(tStatus2& status) {
  if (status.isFatal()) return 0;
  std::lock_guard guard(lock_);
  return sent_ && failure_ == 0 && arrived_ < expected_ ? 1 : 0;
}

void tReplyObject::takeTransportStatus(tStatus2& status) {
  std::lock_guard guard(lock_);
  if (failure_ != 0 && status.isNotFatal()) status.raise(failure_);
  failure_ = 0;
}

void tReplyObject::prepareNextReply(tStatus2& status) {
  if (status.isFatal()) return;
  std::lock_guard guard(lock_);
  arrived_ = 0;
  for (auto& reply : replies_) reply.clear();
  // Late replies are refused until the next expect sets this again. expected_, selected_ and
  // failure_ keep their values.
  sent_ = false;
}

void tReplyObject::readyForReuse(tStatus2& status) {
  if (status.isFatal()) return;
  std::lock_guard guard(lock_);
  for (auto& reply : replies_) reply.clear();
  expected_ = 0;
  arrived_ = 0;
  selected_ = 0;
  failure_ = 0;
  sent_ = false;
}

// The span points into the stored reply, so it holds only until that reply is cleared or replaced.
std::span<const u8> tReplyObject::payload() const {
  if (selected_ >= replies_.size()) return {};
  return replies_[selected_].span();
}

void tReplyObject::reserveReply(u32 bytes, tStatus2& status) {
  if (status.isFatal()) return;
  std::lock_guard guard(lock_);
  if ((replies_.empty() && !replies_.resize(1)) || !replies_[0].reserve(bytes))
    status.raise(kStatusAllocationFailed);
}

bool tReplyObject::expect(u32 count, u8 sequence, std::span<const u16> keys, std::span<const u8> methods) {
  std::lock_guard guard(lock_);
  count = std::min(count, kMaxBatch);
  if (replies_.size() < count && !replies_.resize(count)) {
    failure_ = kStatusAllocationFailed;
    return false;
  }
  for (u32 i = 0; i < count; ++i) {
    replies_[i].clear();
    keys_[i] = i < keys.size() ? keys[i] : 0;
    methods_[i] = i < methods.size() ? methods[i] : 0;
  }
  expected_ = count;
  arrived_ = 0;
  sequence_ = sequence;
  // failure_ is left alone, so a failure recorded before this sending still ends the next wait at
  // once.
  sent_ = true;
  return true;
}

bool tReplyObject::deliver(std::span<const u8> reply) {
  if (reply.size() < nWire::kReplyHeaderSize) return false;
  std::lock_guard guard(lock_);
  if (!sent_) return false;
  // Requests of a batch are numbered upward from sequence_, wrapping at 256, so the difference is
  // the slot: with sequence_ 254, a reply numbered 1 gives slot 3. A number just before the batch
  // wraps to 255 and fails the range check.
  const auto index = static_cast<u8>(reply[nWire::kReplySequence] - sequence_);
  if (index >= expected_ || nWire::readU16(&reply[nWire::kReplyClassKey]) != keys_[index] ||
      reply[nWire::kReplyMethod] != methods_[index] || !replies_[index].empty()) {
    return false;
  }
  if (!replies_[index].assign(reply)) failure_ = kStatusAllocationFailed;
  ++arrived_;
  changed_.notify_all();
  return true;
}

void tReplyObject::fail(i32 code) {
  std::lock_guard guard(lock_);
  // The first failure is kept; later ones only wake the waiter again.
  if (failure_ == 0) failure_ = code;
  changed_.notify_all();
}

tRequestContext::tRequestContext(u8 vtid, tStatus2& status, u32 timeoutMs, u32 requestCount)
    : vtid_(vtid), timeout_(timeoutMs), requestCount_(requestCount) {
  // The upper bound is the length of messages_, which requestMessage fills up to requestCount
  // without another check.
  if (status.isNotFatal() && (requestCount == 0 || requestCount > tRequestTransfer::kMaxRequests)) {
    status.raise(kStatusInvalidRequest);
  }
}

tRequestTransfer::tRequestTransfer(tRequestContext& context, tStatus2& status)
    : context_(context), usable_(status.isNotFatal()) {}

void tRequestTransfer::freeStoredMessages() { messageStore().freeAll(); }

tRequestTransfer::~tRequestTransfer() {
  for (u32 i = 0; i < count_; ++i) messageStore().give(messages_[i]);
}

tRequestMessage* tRequestTransfer::requestMessage(u32 size, tStatus2& status) {
  // Null without a new error here; only refused storage raises one. A submitted transfer takes no
  // further messages.
  if (status.isFatal() || count_ >= context_.requestCount() || submittedTo_ != nullptr) return nullptr;
  tRequestMessage* message = messageStore().take();
  if (message == nullptr || !message->open(std::max<u32>(size, nWire::kRequestHeaderSize))) {
    if (message != nullptr) messageStore().give(message);
    status.raise(kStatusAllocationFailed);
    return nullptr;
  }
  std::memset(message->begin(), 0, 2);
  messages_[count_++] = message;
  return message;
}

tRequestMessage* tRequestTransfer::writtenMessage(u32 index, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  return message(index);
}

}  // namespace nVNTLB100
