#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/ertrc/newObject.h"
#include "platform/kosva/tSync.h"
#include "platform/kosva/tThreadControllerFactory.h"
#include "platform/vntlb/iEventDispatcher.h"
#include "platform/vntlb/wireFormat.h"

namespace nVNTLB100 {

using nERTRC100::kStatusAllocationFailed;
using nERTRC100::kStatusMalformedPacket;
using nERTRC100::kStatusMissingObject;

namespace {

// How often a poll waiting for its reply looks whether the dispatcher is stopping. The reply is not
// given up before: it carries events the device no longer holds, and a late one would be dropped.
constexpr u32 kPollReplyTimeoutMs = 1000;

// One request to the device's event source under the library's transaction id. `body` receives what
// follows the reply's status record. `replyRoom` bytes for the reply are taken before the request goes
// out, for a reply that must not be lost once the device has sent it. With `stopping`, a wait that
// times out is taken up again until the reply comes or `stopping` is set.
template <class F>
void callEventSource(iMessageDispatcher& messages, u8 method, std::span<const u8> arguments, u32 timeoutMs,
                     u32 replyRoom, const std::atomic<bool>* stopping, tStatus2& status, F&& body) {
  if (status.isFatal()) return;
  tStatus2 ending;
  tRequestContext context(nWire::kLibraryVtid, status, timeoutMs);
  tRequestTransfer transfer(context, status);
  iMessageProvider* provider = transfer.messageProvider();
  tRequestMessage* message =
      provider != nullptr ? provider->requestMessage(nWire::kRequestHeaderSize + arguments.size(), status)
                          : nullptr;
  if (message == nullptr) {
    status.raise(kStatusAllocationFailed);
    return;
  }
  u8* bytes = message->begin();
  bytes[2] = 1;
  bytes[nWire::kRequestMethod] = method;
  nWire::putU16(bytes + nWire::kRequestClassKey, nWire::kEventSourceClassKey);
  nWire::putU16(bytes + 6, 0);
  if (!arguments.empty()) std::memcpy(bytes + nWire::kRequestHeaderSize, arguments.data(), arguments.size());
  message->noteWritten(message->end());
  message->close(status);
  messages.submit(transfer, status);
  if (replyRoom != 0 && status.isNotFatal() && context.replyObject() != nullptr)
    context.replyObject()->reserveReply(replyRoom, status);
  messages.send(transfer, status);
  while (status.isNotFatal() && context.replyObject() != nullptr) {
    tStatus2 waited;
    context.replyObject()->wait(timeoutMs, waited);
    if (waited.getCode() == nERTRC100::kStatusTimeout && stopping != nullptr && !stopping->load()) continue;
    status.merge(waited);
    break;
  }
  if (status.isNotFatal()) {
    const std::span<const u8> reply = context.replyObject()->payload();
    const u32 length =
        reply.size() >= nWire::kReplyHeaderSize + 2 ? nWire::readU16(&reply[nWire::kReplyHeaderSize]) : 0;
    if (length < 2 || (length > 2 && length < 6) || nWire::kReplyHeaderSize + length > reply.size()) {
      status.raise(kStatusMalformedPacket);
    } else {
      if (length > 2) {
        if (const auto code = static_cast<i32>(nWire::readU32(&reply[nWire::kReplyHeaderSize + 2]));
            code != 0) {
          status.raise(code);
        }
      }
      if (status.isNotFatal()) body(reply.subspan(nWire::kReplyHeaderSize + length));
    }
  }
  messages.end(transfer, ending);
  status.merge(ending);
}

// What every dispatcher shares: the observer table and the delivery. lock_ is held through a delivery,
// so a removal from another thread waits for it; it is recursive, so an observer may re-arm, disarm or
// remove itself from its own onEvent.
class tEventDispatcherBase
    : public nOBMOD100::tClassHead<tEventDispatcherBase, "nVNTLB100::tEventDispatcher", iEventDispatcher>,
      public iEventSink {
 public:
  void addObserver(const tEventObserverSpecification& specification, tStatus2& status) override {
    if (status.isFatal()) return;
    if (specification.observer() == nullptr) {
      status.raise(kStatusMissingObject);
      return;
    }
    std::lock_guard guard(lock_);
    if (!entries_.pushBack(tEntry{specification.key(), specification.observer(), true})) {
      status.raise(kStatusAllocationFailed);
    }
  }

  void removeObserver(const tEventObserverSpecification& specification, tStatus2& status) override {
    if (status.isFatal()) return;
    std::lock_guard guard(lock_);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (!matches(entries_[i], specification)) continue;
      if (delivering_ > 0) {
        entries_[i].observer = nullptr;
      } else {
        entries_.erase(i);
      }
      return;
    }
  }

  void armObserver(const tEventObserverSpecification& specification, tStatus2& status) override {
    setArmed(specification, true, status);
  }
  void disarmObserver(const tEventObserverSpecification& specification, tStatus2& status) override {
    setArmed(specification, false, status);
  }

  void deliver(u16 classKey, u16 instance, u16 eventId, i32 eventStatus,
               std::span<const u8> payload) override {
    const u64 key = (u64(classKey) << 32) | (u64(instance) << 16) | eventId;
    std::lock_guard guard(lock_);
    ++delivering_;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      tEntry& entry = entries_[i];
      if (entry.key != key || !entry.armed || entry.observer == nullptr) continue;
      tStatus2 scratch;
      const u32 stay = entry.observer->onEvent(classKey, instance, eventId, eventStatus, payload, scratch);
      entries_[i].armed = stay != 0;
    }
    if (--delivering_ == 0) {
      for (std::size_t i = entries_.size(); i-- > 0;) {
        if (entries_[i].observer == nullptr) entries_.erase(i);
      }
    }
  }

  // Library side: ends the dispatcher's thread before the object goes.
  virtual void stop() {}

 protected:
  // Delivers each whole event record of `records`; a truncated record ends the walk.
  void deliverRecords(std::span<const u8> records) {
    while (records.size() >= nWire::kEventRecordHeaderSize) {
      const u8* at = records.data();
      const u16 length = nWire::readU16(at + 10);
      if (records.size() < nWire::kEventRecordHeaderSize + length) return;
      deliver(nWire::readU16(at), nWire::readU16(at + 2), nWire::readU16(at + 4),
              static_cast<i32>(nWire::readU32(at + 6)),
              records.subspan(nWire::kEventRecordHeaderSize, length));
      records = records.subspan(nWire::kEventRecordHeaderSize + length);
    }
  }

 private:
  struct tEntry {
    u64 key;
    iEventObserver* observer;
    bool armed;
  };
  static bool matches(const tEntry& entry, const tEventObserverSpecification& specification) {
    return entry.key == specification.key() && entry.observer == specification.observer();
  }
  void setArmed(const tEventObserverSpecification& specification, bool armed, tStatus2& status) {
    if (status.isFatal()) return;
    std::lock_guard guard(lock_);
    for (tEntry& entry : entries_) {
      if (matches(entry, specification)) entry.armed = armed;
    }
  }

  std::recursive_mutex lock_;
  nKOSVA::tVector<tEntry> entries_;
  u32 delivering_ = 0;
};

// Enabling and disabling go to the device's event source through the message dispatcher.
class tDeviceEventDispatcher : public tEventDispatcherBase {
 public:
  explicit tDeviceEventDispatcher(iMessageDispatcher& messages) : messages_(messages) {}

  void enableEvent(u16 classKey, u16 instance, u16 eventId, tStatus2& status) override {
    tellSource(nWire::kEventSourceEnable, classKey, instance, eventId, status);
  }
  void disableEvent(u16 classKey, u16 instance, u16 eventId, tStatus2& status) override {
    tellSource(nWire::kEventSourceDisable, classKey, instance, eventId, status);
  }

 protected:
  iMessageDispatcher& messages_;

 private:
  void tellSource(u8 method, u16 classKey, u16 instance, u16 eventId, tStatus2& status) {
    u8 arguments[6];
    nWire::putU16(arguments, classKey);
    nWire::putU16(arguments + 2, instance);
    nWire::putU16(arguments + 4, eventId);
    callEventSource(messages_, method, arguments, kWaitForever, 0, nullptr, status,
                    [](std::span<const u8>) {});
  }
};

class tInterruptEventDispatcher final : public tDeviceEventDispatcher, private nKOSVA::iThread {
 public:
  tInterruptEventDispatcher(iMessageDispatcher& messages, nBUSDV100::iUSBBulkStream& stream)
      : tDeviceEventDispatcher(messages), stream_(stream) {}

  void start(tStatus2& status) {
    stream_.resume();
    if (!buffer_.resize(nWire::kLargestEventTransfer)) {
      status.raise(kStatusAllocationFailed);
      return;
    }
    startThread(*this, thread_, status);
  }
  void stop() override {
    {
      std::lock_guard guard(roundLock_);
      stopping_ = true;
    }
    roundEnded_.notify_all();
    stream_.cancel();
    nKOSVA::tThreadControllerFactory::destroy(thread_, nullptr);
    thread_ = nullptr;
  }

  // A transfer the reader has taken is delivered before its read ends again. A read that has taken
  // nothing yet is ended by a cancel of the stream, which takes nothing from it; the reader then lets
  // the stream wait again. So one round of the reader that ends after the call delivers all it held.
  void awaitDelivery(u32 timeoutMs) override {
    if (std::this_thread::get_id() == reader_.load()) return;
    std::unique_lock guard(roundLock_);
    if (stopping_ || readerEnded_) return;
    const u64 target = rounds_ + 1;
    kicked_ = true;
    stream_.cancel();
    roundEnded_.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                         [&] { return rounds_ >= target || stopping_ || readerEnded_; });
  }

  static void startThread(nKOSVA::iThread& body, nKOSVA::tThreadController*& thread, tStatus2& status) {
    nKOSVA::tThreadParam param;
    param.thread = &body;
    i32 code = 0;
    thread = nKOSVA::tThreadControllerFactory::create(param, &code);
    if (thread == nullptr) status.raise(code != 0 ? code : kStatusAllocationFailed);
  }

 private:
  void run() override {
    reader_.store(std::this_thread::get_id());
    for (;;) {
      tStatus2 status;
      const u32 length = stream_.read(buffer_.span(), status);
      if (status.isNotFatal() && length <= buffer_.size()) deliverRecords({buffer_.data(), length});
      std::lock_guard guard(roundLock_);
      if (status.isFatal()) {
        // Only a cancel of awaitDelivery's lets the stream wait again; the dispatcher's stop or a
        // failed stream ends the reader.
        if (stopping_ || !kicked_) {
          readerEnded_ = true;
          roundEnded_.notify_all();
          return;
        }
        kicked_ = false;
        stream_.resume();
      }
      ++rounds_;
      roundEnded_.notify_all();
    }
  }

  nBUSDV100::iUSBBulkStream& stream_;
  nKOSVA::tVector<u8> buffer_;
  nKOSVA::tThreadController* thread_ = nullptr;
  std::atomic<std::thread::id> reader_{};
  // Guards the reader's rounds and whether a cancel of the stream is awaitDelivery's or the stop's.
  std::mutex roundLock_;
  std::condition_variable roundEnded_;
  u64 rounds_ = 0;
  bool kicked_ = false;
  bool stopping_ = false;
  bool readerEnded_ = false;
};

class tPolledEventDispatcher final : public tDeviceEventDispatcher, private nKOSVA::iThread {
 public:
  tPolledEventDispatcher(iMessageDispatcher& messages, u32 periodMs)
      : tDeviceEventDispatcher(messages), periodMs_(periodMs == 0 ? 1 : periodMs) {}

  void start(tStatus2& status) {
    i32 code = 0;
    wake_ = nKOSVA::syncOpen(nKOSVA::tSyncParam{1, nKOSVA::kSyncKindNotificationEvent, 0}, &code);
    if (wake_ == nullptr) {
      status.raise(code != 0 ? code : kStatusAllocationFailed);
      return;
    }
    tInterruptEventDispatcher::startThread(*this, thread_, status);
  }
  void stop() override {
    {
      std::lock_guard guard(pollLock_);
      stopping_ = true;
    }
    pollEnded_.notify_all();
    if (wake_ != nullptr) wake_->set(nullptr);
    nKOSVA::tThreadControllerFactory::destroy(thread_, nullptr);
    thread_ = nullptr;
    nKOSVA::syncClose(wake_, nullptr);
    wake_ = nullptr;
  }

  // The device gives up what it holds to the first poll it answers after the call; that poll is asked
  // for at once, and polls deliver one after the other.
  void awaitDelivery(u32 timeoutMs) override {
    if (std::this_thread::get_id() == poller_.load()) return;
    std::unique_lock guard(pollLock_);
    if (stopping_) return;
    const u64 target = begun_ + 1;
    wake_->set(nullptr);
    pollEnded_.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                        [&] { return ended_ >= target || stopping_; });
  }

 private:
  void run() override {
    poller_.store(std::this_thread::get_id());
    for (;;) {
      u64 poll = 0;
      {
        std::lock_guard guard(pollLock_);
        if (stopping_) return;
        poll = ++begun_;
      }
      tStatus2 status;
      // A poll takes the device's events with it: the room for them is taken before it asks.
      callEventSource(messages_, nWire::kEventSourcePoll, {}, kPollReplyTimeoutMs, nWire::kLargestPollReply,
                      &stopping_, status, [this](std::span<const u8> body) {
                        if (body.size() >= 2) deliverRecords(body.subspan(2));
                      });
      {
        std::lock_guard guard(pollLock_);
        ended_ = poll;
      }
      pollEnded_.notify_all();
      i32 code = 0;
      wake_->wait(periodMs_, &code);
      // A wake that comes after this reset asks for the next poll at once.
      wake_->reset(&code);
    }
  }

  u32 periodMs_;
  // Set by the stop and by awaitDelivery; the poller waits its period on it.
  nKOSVA::tSync* wake_ = nullptr;
  std::atomic<bool> stopping_{false};
  nKOSVA::tThreadController* thread_ = nullptr;
  std::atomic<std::thread::id> poller_{};
  // Guards the polls begun and ended.
  std::mutex pollLock_;
  std::condition_variable pollEnded_;
  u64 begun_ = 0;
  u64 ended_ = 0;
};

// A simulated device raises its events through its simulation, on that simulation's thread; the device
// keeps no event switches of its own.
class tSimulatedEventDispatcher final : public tEventDispatcherBase {
 public:
  explicit tSimulatedEventDispatcher(iSimulatedEventSource* source) : source_(source) {
    if (source_ != nullptr) source_->connect(this);
  }
  void stop() override {
    if (source_ != nullptr) source_->connect(nullptr);
  }
  void enableEvent(u16, u16, u16, tStatus2&) override {}
  void disableEvent(u16, u16, u16, tStatus2&) override {}

 private:
  iSimulatedEventSource* source_;
};

template <class T>
iEventDispatcher* started(T* dispatcher, tStatus2& status) {
  if (dispatcher == nullptr) return nullptr;
  dispatcher->start(status);
  if (status.isFatal()) {
    dispatcher->stop();
    delete dispatcher;
    return nullptr;
  }
  return dispatcher;
}

bool haveMessages(iMessageDispatcher* messages, tStatus2& status) {
  if (status.isFatal()) return false;
  if (messages == nullptr) status.raise(kStatusMissingObject);
  return messages != nullptr;
}

}  // namespace

iEventDispatcher* tEventDispatcherFactory::createEventDispatcher(
    iMessageDispatcher* messages, const tEventDispatcherParameterUSBInterrupt& parameter, tStatus2& status) {
  if (!haveMessages(messages, status)) return nullptr;
  if (parameter.interrupt == nullptr) {
    status.raise(kStatusMissingObject);
    return nullptr;
  }
  return started(nERTRC100::newObject<tInterruptEventDispatcher>(status, *messages, *parameter.interrupt),
                 status);
}

iEventDispatcher* tEventDispatcherFactory::createEventDispatcher(
    iMessageDispatcher* messages, const tEventDispatcherParameterPolled& parameter, tStatus2& status) {
  if (!haveMessages(messages, status)) return nullptr;
  return started(nERTRC100::newObject<tPolledEventDispatcher>(status, *messages, parameter.pollPeriodMs),
                 status);
}

iEventDispatcher* tEventDispatcherFactory::createEventDispatcher(
    iMessageDispatcher*, const tEventDispatcherParameterSimulated& parameter, tStatus2& status) {
  return nERTRC100::newObject<tSimulatedEventDispatcher>(status, parameter.source);
}

void tEventDispatcherFactory::destroyEventDispatcher(iEventDispatcher* dispatcher, tStatus2&) {
  auto* base = static_cast<tEventDispatcherBase*>(dispatcher);
  if (base == nullptr) return;
  base->stop();
  delete base;
}

}  // namespace nVNTLB100
