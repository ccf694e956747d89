#pragma once
// One exchange with a USB device: the context names the transaction id and how many requests travel
// together, the transfer holds their messages, and the reply object, which the dispatcher lends the
// context from submission to the end of the transfer, collects the replies. Contexts and transfers are
// made on the caller's stack; message buffers and reply objects are kept for reuse, so a warm call
// allocates nothing.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <span>

#include "platform/ertrc/tStatus2.h"
#include "platform/kosva/tVector.h"

namespace nVNTLB100 {

using nERTRC100::tStatus2;

inline constexpr u32 kWaitForever = 0xFFFFFFFF;

// The buffer of one request. The request writers fill it between the transport bytes and its size;
// the library owns the buffer and both flags.
class tRequestMessage : public nKOSVA::tAllocated {
 public:
  u8* begin() { return bytes_.data(); }
  u8* end() { return bytes_.data() + size_; }
  u32 size() const { return size_; }
  bool isOpen() const { return open_; }
  bool isClosed() const { return closed_; }

  // Header byte 2; any non-zero flag is written as 1. -50150 on a closed message, -228700 when the
  // buffer is too short.
  void setHeaderFlag(u8 flag, tStatus2& status) { writeHeader(2, flag != 0 ? 1 : 0, status); }
  // Header byte 3.
  void setMethodId(u8 method, tStatus2& status) { writeHeader(3, method, status); }
  // Zero-fills from the end of what the writers wrote up to the size and marks the message closed;
  // -50150 when it is already closed or was never opened.
  void close(tStatus2& status);

  // The writers report how far they wrote, so that close knows where the content ends.
  void noteWritten(const u8* upTo);

  // Library side: opens the message for `size` bytes; false when the buffer cannot grow.
  bool open(u32 size);
  void retire();

 private:
  void writeHeader(u32 offset, u8 value, tStatus2& status);

  nKOSVA::tVector<u8> bytes_;
  u32 size_ = 0;
  u32 written_ = 0;
  bool open_ = false;
  bool closed_ = false;
};

// Collects the replies of one transfer. The dispatcher's receiving side fills it; the caller waits.
class tReplyObject : public nKOSVA::tAllocated {
 public:
  // Blocks until every expected reply has arrived, the call was aborted or the transport failed, or the
  // time-out (ms, kWaitForever for none) has passed (-50400). Always ends: a reply, an abort, the end of
  // the device or a time-out releases it.
  void wait(u32 timeoutMs, tStatus2& status);
  // 1 while a sent request of this transfer has not been answered.
  u32 isOutstanding(tStatus2& status);
  // Raises a failure that the transport reported for the last sending, and forgets it.
  void takeTransportStatus(tStatus2& status);
  // Readies the object for the replies of the next sending of the same transfer.
  void prepareNextReply(tStatus2& status);
  // Forgets every reply, so that the object can serve another exchange.
  void readyForReuse(tStatus2& status);
  // The reply chosen by selectReply (the first by default), header included; empty when it has none.
  std::span<const u8> payload() const;
  // Which of a batch's replies payload() gives.
  void selectReply(u32 index) { selected_ = index; }

  // Room for the first reply of up to `bytes` bytes, header included, taken before the request goes
  // out: a reply whose receipt is refused storage is lost, and the device has already acted on its
  // request. -50352 when refused.
  void reserveReply(u32 bytes, tStatus2& status);

  // Library side. False, with the failure kept for the wait, when there is no room for `count` replies.
  bool expect(u32 count, u8 sequence, std::span<const u16> keys, std::span<const u8> methods);
  // Takes the reply whose header matches an expected request; false when none matches.
  bool deliver(std::span<const u8> reply);
  void fail(i32 code);
  void abort(i32 code) { fail(code); }

 private:
  static constexpr u32 kMaxBatch = 64;
  // Under lock_: an abort or a transport failure counts as the end of the wait.
  bool isDone() const { return failure_ != 0 || arrived_ >= expected_; }

  std::mutex lock_;
  std::condition_variable changed_;
  nKOSVA::tVector<nKOSVA::tVector<u8>> replies_;
  u16 keys_[kMaxBatch] = {};
  u8 methods_[kMaxBatch] = {};
  u32 expected_ = 0;
  u32 arrived_ = 0;
  u32 selected_ = 0;
  u8 sequence_ = 0;
  i32 failure_ = 0;
  bool sent_ = false;
};

class iMessageDispatcher;

// The transaction id and the count of requests of one exchange.
class tRequestContext {
 public:
  tRequestContext(u8 vtid, tStatus2& status, u32 timeoutMs = kWaitForever, u32 requestCount = 1);
  tRequestContext(const tRequestContext&) = delete;
  tRequestContext& operator=(const tRequestContext&) = delete;

  u8 vtid() const { return vtid_; }
  u32 timeout() const { return timeout_; }
  u32 requestCount() const { return requestCount_; }
  // Lent by the dispatcher from submission to the end of the transfer; null otherwise.
  tReplyObject* replyObject() const { return reply_; }

 private:
  friend class tMessageDispatcherCore;
  u8 vtid_;
  u32 timeout_;
  u32 requestCount_;
  tReplyObject* reply_ = nullptr;
};

// What a transfer lends the request writers.
class iMessageProvider {
 public:
  // An open message of `size` bytes, or null when the transfer holds all its requests already or
  // storage is refused (-50352).
  virtual tRequestMessage* requestMessage(u32 size, tStatus2& status) = 0;
  // The message of a transfer that was written before, for sending it again; null when there is none.
  virtual tRequestMessage* writtenMessage(u32 index, tStatus2& status) = 0;

 protected:
  ~iMessageProvider() = default;
};

// The messages of one exchange.
class tRequestTransfer final : private iMessageProvider {
 public:
  static constexpr u32 kMaxRequests = 64;

  // With an error status at entry the transfer has no message provider.
  tRequestTransfer(tRequestContext& context, tStatus2& status);
  ~tRequestTransfer();
  tRequestTransfer(const tRequestTransfer&) = delete;
  tRequestTransfer& operator=(const tRequestTransfer&) = delete;

  // Frees the message buffers kept for later transfers, which a warm call would otherwise take
  // without allocating; those still lent out are kept when they come back. For tests that count the
  // platform allocator's blocks.
  static void freeStoredMessages();

  tRequestContext& context() const { return context_; }
  iMessageProvider* messageProvider() { return usable_ ? this : nullptr; }
  u32 messageCount() const { return count_; }
  tRequestMessage* message(u32 index) const { return index < count_ ? messages_[index] : nullptr; }

 private:
  friend class tMessageDispatcherCore;
  tRequestMessage* requestMessage(u32 size, tStatus2& status) override;
  tRequestMessage* writtenMessage(u32 index, tStatus2& status) override;

  tRequestContext& context_;
  tRequestMessage* messages_[kMaxRequests] = {};
  u32 count_ = 0;
  bool usable_;
  // Set by the dispatcher between submission and the end.
  iMessageDispatcher* submittedTo_ = nullptr;
  tRequestTransfer* nextLive_ = nullptr;
};

}  // namespace nVNTLB100
