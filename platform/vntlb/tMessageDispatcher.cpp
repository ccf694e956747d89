#include <atomic>
#include <cstring>

#include "platform/ertrc/newObject.h"
#include "platform/kosva/tThreadControllerFactory.h"
#include "platform/vntlb/iMessageDispatcher.h"
#include "platform/vntlb/tCallAbort.h"
#include "platform/vntlb/wireFormat.h"

namespace nVNTLB100 {

using nERTRC100::kStatusAllocationFailed;
using nERTRC100::kStatusInvalidRequest;

// What both dispatchers share: the live transfers, the reply objects kept for reuse and the sequence
// tags. lock_ guards the live list, the free list and the tags; the transport is entered under
// sendLock_ alone, so that a reply can arrive while a request is going out. Every dispatcher is on
// one list, so that the reply objects kept by all of them can be freed together.
class tMessageDispatcherCore : public iMessageDispatcher, public nKOSVA::tAllocated {
 public:
  tMessageDispatcherCore() {
    std::lock_guard guard(everyLock());
    nextDispatcher_ = everyDispatcher();
    everyDispatcher() = this;
  }
  ~tMessageDispatcherCore() override {
    {
      std::lock_guard guard(everyLock());
      for (tMessageDispatcherCore** link = &everyDispatcher(); *link != nullptr;
           link = &(*link)->nextDispatcher_) {
        if (*link == this) {
          *link = nextDispatcher_;
          break;
        }
      }
    }
    for (tReplyObject* reply : freeReplies_) delete reply;
  }

  static void freeEveryKeptReply() {
    std::lock_guard every(everyLock());
    for (tMessageDispatcherCore* each = everyDispatcher(); each != nullptr; each = each->nextDispatcher_) {
      std::lock_guard guard(each->lock_);
      for (tReplyObject* reply : each->freeReplies_) delete reply;
      each->made_ -= each->freeReplies_.size();
      each->freeReplies_.clear();
    }
  }

  void submit(tRequestTransfer& transfer, tStatus2& status) override {
    if (status.isFatal() || transfer.submittedTo_ == this) return;
    if (transfer.submittedTo_ != nullptr || transfer.messageProvider() == nullptr) {
      status.raise(kStatusInvalidRequest);
      return;
    }
    tReplyObject* reply = takeReply(status);
    if (reply == nullptr) return;
    std::lock_guard guard(lock_);
    transfer.context_.reply_ = reply;
    transfer.submittedTo_ = this;
    transfer.nextLive_ = live_;
    live_ = &transfer;
  }

  void send(tRequestTransfer& transfer, tStatus2& status) override {
    if (status.isFatal()) return;
    if (transfer.submittedTo_ != this || transfer.count_ == 0) {
      status.raise(kStatusInvalidRequest);
      return;
    }
    u16 keys[tRequestTransfer::kMaxRequests];
    u8 methods[tRequestTransfer::kMaxRequests];
    for (u32 i = 0; i < transfer.count_; ++i) {
      tRequestMessage& message = *transfer.messages_[i];
      if (!message.isClosed()) {
        status.raise(kStatusInvalidRequest);
        return;
      }
      keys[i] = nWire::readU16(message.begin() + nWire::kRequestClassKey);
      methods[i] = message.begin()[nWire::kRequestMethod];
    }
    tReplyObject& reply = *transfer.context_.reply_;
    // A call aborted before it got here goes out no more: its id may already serve another call.
    if (const i32 aborted = tCallAbort::current().code(); aborted != 0) {
      reply.abort(aborted);
      status.raise(aborted);
      return;
    }
    u8 sequence = 0;
    {
      std::lock_guard guard(lock_);
      sequence = sequence_;
      sequence_ = static_cast<u8>(sequence_ + transfer.count_);
      for (u32 i = 0; i < transfer.count_; ++i) {
        transfer.messages_[i]->begin()[nWire::kRequestVtid] = transfer.context_.vtid();
        transfer.messages_[i]->begin()[nWire::kRequestSequence] = static_cast<u8>(sequence + i);
      }
    }
    // A request whose reply would find no room is not sent: the device would act on it unheard.
    if (!reply.expect(transfer.count_, sequence, {keys, transfer.count_}, {methods, transfer.count_})) {
      status.raise(kStatusAllocationFailed);
      return;
    }
    std::lock_guard guard(sendLock_);
    for (u32 i = 0; i < transfer.count_ && status.isNotFatal(); ++i) {
      tStatus2 sent;
      transmit({transfer.messages_[i]->begin(), transfer.messages_[i]->size()}, sent);
      if (sent.isFatal()) reply.fail(sent.getCode());
      status.merge(sent);
    }
  }

  void end(tRequestTransfer& transfer, tStatus2& status) override {
    (void)status;
    std::lock_guard guard(lock_);
    if (transfer.submittedTo_ != this) return;
    for (tRequestTransfer** link = &live_; *link != nullptr; link = &(*link)->nextLive_) {
      if (*link == &transfer) {
        *link = transfer.nextLive_;
        break;
      }
    }
    tReplyObject* reply = transfer.context_.reply_;
    transfer.context_.reply_ = nullptr;
    transfer.submittedTo_ = nullptr;
    transfer.nextLive_ = nullptr;
    tStatus2 scratch;
    reply->readyForReuse(scratch);
    // The free list was given room for every reply object when it was made.
    freeReplies_.pushBack(reply);
  }

  void abort(u8 vtid, tStatus2& status, u32) override {
    if (status.isFatal()) return;
    std::lock_guard guard(lock_);
    for (tRequestTransfer* each = live_; each != nullptr; each = each->nextLive_) {
      if (each->context_.vtid() == vtid) each->context_.reply_->abort(nERTRC100::kStatusReservationCancelled);
    }
  }

 protected:
  // Puts one message on the wire.
  virtual void transmit(std::span<const u8> message, tStatus2& status) = 0;

  // Hands a reply to the live transfer that waits for it; a reply that nobody waits for, as the late
  // answer to an aborted call, is dropped.
  bool receive(std::span<const u8> reply) {
    if (reply.size() < nWire::kReplyHeaderSize) return false;
    std::lock_guard guard(lock_);
    for (tRequestTransfer* each = live_; each != nullptr; each = each->nextLive_) {
      if (each->context_.vtid() == reply[nWire::kReplyVtid] && each->context_.reply_->deliver(reply))
        return true;
    }
    return false;
  }

  // Ends every wait, for a transport that can no longer answer.
  void failAll(i32 code) {
    std::lock_guard guard(lock_);
    for (tRequestTransfer* each = live_; each != nullptr; each = each->nextLive_)
      each->context_.reply_->fail(code);
  }

  std::mutex sendLock_;

 private:
  tReplyObject* takeReply(tStatus2& status) {
    {
      std::lock_guard guard(lock_);
      if (!freeReplies_.empty()) {
        tReplyObject* reply = freeReplies_.back();
        freeReplies_.popBack();
        return reply;
      }
      if (!freeReplies_.reserve(++made_)) {
        --made_;
        status.raise(kStatusAllocationFailed);
        return nullptr;
      }
    }
    // A reply object is made with the room of the largest reply to a poll, which a polled board's
    // poll takes before it asks: lent to a poll for the first time while a task runs, one made bare
    // would then take storage.
    tReplyObject* reply = nERTRC100::newObject<tReplyObject>(status);
    if (reply != nullptr) reply->reserveReply(nWire::kLargestPollReply, status);
    if (status.isFatal()) {
      delete reply;
      return nullptr;
    }
    return reply;
  }

  static std::mutex& everyLock() {
    static std::mutex lock;
    return lock;
  }
  // Under everyLock().
  static tMessageDispatcherCore*& everyDispatcher() {
    static tMessageDispatcherCore* first = nullptr;
    return first;
  }

  std::mutex lock_;
  tRequestTransfer* live_ = nullptr;
  nKOSVA::tVector<tReplyObject*> freeReplies_;
  std::size_t made_ = 0;
  u8 sequence_ = 0;
  tMessageDispatcherCore* nextDispatcher_ = nullptr;  // under everyLock()
};

namespace {

class tUSBMessageDispatcher final : public tMessageDispatcherCore, private nKOSVA::iThread {
 public:
  static constexpr u32 kLargestReply = 0x10000 + nWire::kReplyHeaderSize;

  explicit tUSBMessageDispatcher(const tMessageDispatcherParameterUSB& parameter)
      : out_(*parameter.out), in_(*parameter.in) {}

  void start(tStatus2& status) {
    in_.resume();
    if (!buffer_.resize(kLargestReply)) {
      status.raise(kStatusAllocationFailed);
      return;
    }
    nKOSVA::tThreadParam param;
    param.thread = this;
    i32 code = 0;
    receiver_ = nKOSVA::tThreadControllerFactory::create(param, &code);
    if (receiver_ == nullptr) status.raise(code != 0 ? code : kStatusAllocationFailed);
  }

  ~tUSBMessageDispatcher() override {
    stopping_ = true;
    in_.cancel();
    nKOSVA::tThreadControllerFactory::destroy(receiver_, nullptr);
    failAll(kStatusInvalidRequest);
  }

 private:
  void transmit(std::span<const u8> message, tStatus2& status) override {
    if (const i32 failure = failure_.load(); failure != 0) {
      status.raise(failure);
      return;
    }
    out_.write(message, status);
  }

  void run() override {
    while (!stopping_) {
      tStatus2 status;
      const u32 length = in_.read(buffer_.span(), status);
      if (status.isFatal()) {
        // The device is gone: later requests fail at once instead of waiting for it.
        failure_ = status.getCode();
        failAll(status.getCode());
        return;
      }
      if (length <= buffer_.size()) receive({buffer_.data(), length});
    }
  }

  nBUSDV100::iUSBBulkStream& out_;
  nBUSDV100::iUSBBulkStream& in_;
  nKOSVA::tVector<u8> buffer_;
  nKOSVA::tThreadController* receiver_ = nullptr;
  std::atomic<bool> stopping_{false};
  std::atomic<i32> failure_{0};
};

class tSimulatedMessageDispatcher final : public tMessageDispatcherCore {
 public:
  explicit tSimulatedMessageDispatcher(const tMessageDispatcherParameterSimulated& parameter)
      : responder_(parameter.responder) {}

 private:
  // Runs under sendLock_, which also guards reply_.
  void transmit(std::span<const u8> message, tStatus2& status) override {
    reply_.clear();
    const u8 header[nWire::kReplyHeaderSize] = {
        message[nWire::kRequestVtid],     message[nWire::kRequestSequence],
        message[nWire::kRequestClassKey], message[nWire::kRequestClassKey + 1],
        message[nWire::kRequestMethod],   0};
    if (!reply_.assign(std::span<const u8>(header))) {
      status.raise(kStatusAllocationFailed);
      return;
    }
    if (responder_ != nullptr) {
      responder_->respond(message, reply_);
    } else {
      reply_.pushBack(0);
      reply_.pushBack(2);
    }
    if (reply_.allocationFailed()) {
      status.raise(kStatusAllocationFailed);
      return;
    }
    // A reply that answers nothing would leave the caller waiting for ever.
    if (!receive(reply_.span())) status.raise(kStatusInvalidRequest);
  }

  iSimulatedResponder* responder_;
  nKOSVA::tVector<u8> reply_;
};

}  // namespace

iMessageDispatcher* tMessageDispatcherFactory::createMessageDispatcher(
    const tMessageDispatcherParameterUSB& parameter, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (parameter.out == nullptr || parameter.in == nullptr) {
    status.raise(kStatusInvalidRequest);
    return nullptr;
  }
  auto* dispatcher = nERTRC100::newObject<tUSBMessageDispatcher>(status, parameter);
  if (dispatcher != nullptr) dispatcher->start(status);
  if (status.isFatal()) {
    delete dispatcher;
    return nullptr;
  }
  return dispatcher;
}

iMessageDispatcher* tMessageDispatcherFactory::createMessageDispatcher(
    const tMessageDispatcherParameterSimulated& parameter, tStatus2& status) {
  return nERTRC100::newObject<tSimulatedMessageDispatcher>(status, parameter);
}

void tMessageDispatcherFactory::destroyMessageDispatcher(iMessageDispatcher* dispatcher, tStatus2&) {
  delete static_cast<tMessageDispatcherCore*>(dispatcher);
}

void tMessageDispatcherFactory::freeKeptReplies() { tMessageDispatcherCore::freeEveryKeptReply(); }

}  // namespace nVNTLB100
