/*
 * Moves data between lent buffers and USB endpoints, either directly on the caller's thread or
 * through reusable transfers that each own a thread. A device owns its streams, and a stream owns
 * its buffers and transfers; each is found again by its raw pointer, so a pointer missing from the
 * map is refused. A submission sets flags under the transfer's lock, body() wakes, calls run() on
 * the stream and then tells the observer. Device, stream and transfer each have a lock, and
 * objects are taken out of a map under its lock but torn down after it is released.
 */
#include "platform/busdv/tUSBDevice.h"

#include <cstring>

#include "platform/kosva/memory.h"

namespace nBUSDV100 {

using nERTRC100::kStatusAllocationFailed;
using nERTRC100::kStatusInvalidRequest;

// Lends zero-filled memory and records its size, which owns() later checks transfers against. The
// allocator's own code is raised when it gives one, otherwise the general allocation error.
u8* tUSBStream::getTransferBuffer(u32 length, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (length == 0) {
    status.raise(kStatusInvalidRequest);
    return nullptr;
  }
  i32 code = 0;
  auto* buffer = static_cast<u8*>(nKOSVA::memNewUsingCRT(length, 0, &code));
  if (buffer == nullptr) {
    status.raise(code != 0 ? code : kStatusAllocationFailed);
    return nullptr;
  }
  std::memset(buffer, 0, length);
  std::lock_guard guard(lock_);
  buffers_[buffer] = length;
  return buffer;
}

void tUSBStream::freeTransferBuffer(u8*& buffer, tStatus2& status) {
  if (buffer == nullptr) return;
  {
    std::lock_guard guard(lock_);
    // Erasing the entry is the ownership test: a pointer without one never reaches memDelete,
    // though the caller's pointer is still cleared.
    if (buffers_.erase(buffer) == 0) {
      status.raise(kStatusInvalidRequest);
      buffer = nullptr;
      return;
    }
  }
  nKOSVA::memDelete(buffer);
  buffer = nullptr;
}

u32 tUSBStream::buffersLent() {
  std::lock_guard guard(lock_);
  return static_cast<u32>(buffers_.size());
}

// Only the start address of a lent buffer matches. With 512 bytes lent, a length of 512 passes,
// 513 fails, and buffer + 1 is not found. Length 0 passes with any pointer, even null, because no
// byte is touched.
bool tUSBStream::owns(const u8* buffer, u32 length) {
  if (length == 0) return true;
  std::lock_guard guard(lock_);
  const auto found = buffers_.find(buffer);
  return found != buffers_.end() && found->second >= length;
}

void tUSBStream::transfer(const tTransferParameter& parameter, tStatus2& status) {
  if (status.isFatal()) return;
  if (control_ || !owns(parameter.buffer, parameter.length)) {
    status.raise(kStatusInvalidRequest);
    return;
  }
  device_.hardware_.bulk(endpoint_, direction_, {parameter.buffer, parameter.length}, status);
}

iUSBBulkStream* tUSBStream::pipe() {
  return control_ ? nullptr : device_.hardware_.pipe(endpoint_, direction_);
}

// Called by body() without the transfer's lock. It prefers the pipe, which abort() can cancel, and
// falls back to a single hardware transfer. For a 512-byte buffer and a read that answers 600, it
// returns 512 with an error, and body() then reports 0 bytes.
u32 tUSBStream::run(const tTransferParameter& parameter, tStatus2& status) {
  const std::span<u8> data{parameter.buffer, parameter.length};
  iUSBBulkStream* stream = pipe();
  if (stream == nullptr) return device_.hardware_.bulk(endpoint_, direction_, data, status);
  if (direction_ == kDirectionHostToDevice) {
    stream->write(data, status);
    return status.isFatal() ? 0 : parameter.length;
  }
  const u32 length = stream->read(data, status);
  // The device sent more than the buffer holds: what fitted is kept, the transfer failed.
  if (length > parameter.length) {
    status.raise(kStatusInvalidRequest);
    return parameter.length;
  }
  return length;
}

tUSBTransfer* tUSBStream::createTransfer(const tTransferParameter& parameter, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (control_ || !owns(parameter.buffer, parameter.length)) {
    status.raise(kStatusInvalidRequest);
    return nullptr;
  }
  std::unique_ptr<tUSBTransfer> transfer(new (std::nothrow) tUSBTransfer(*this, parameter));
  if (transfer == nullptr) {
    status.raise(kStatusAllocationFailed);
    return nullptr;
  }
  // The thread may start before the transfer is in the map, which is harmless: pending_ is still
  // false, so body() just waits. The raw pointer stays valid because the destructor joins the
  // thread.
  transfer->thread_ = std::thread([raw = transfer.get()] { raw->body(); });
  std::lock_guard guard(lock_);
  tUSBTransfer* created = transfer.get();
  transfers_[created] = std::move(transfer);
  return created;
}

void tUSBStream::destroyTransfer(tUSBTransfer*& transfer, tStatus2& status) {
  if (transfer == nullptr) return;
  // Declared outside the locked block so that the transfer is destroyed after the lock is
  // released. Its destructor waits for the observer, which may itself call this stream, for
  // example to return a buffer.
  std::unique_ptr<tUSBTransfer> destroying;
  {
    std::lock_guard guard(lock_);
    const auto found = transfers_.find(transfer);
    if (found != transfers_.end()) {
      destroying = std::move(found->second);
      transfers_.erase(found);
    }
  }
  transfer = nullptr;
  if (destroying == nullptr) status.raise(kStatusInvalidRequest);
}

void tUSBStream::rearmTransfer(tUSBTransfer& transfer, const tTransferParameter& parameter,
                               tStatus2& status) {
  if (status.isFatal()) return;
  if (!owns(parameter.buffer, parameter.length)) {
    status.raise(kStatusInvalidRequest);
    return;
  }
  std::unique_lock guard(transfer.lock_);
  transfer.awaitTold(guard);
  // Still true when the observer calls from within transferComplete, since awaitTold does not wait
  // on the transfer's own thread; such a call is refused.
  if (transfer.pending_) {
    status.raise(kStatusInvalidRequest);
    return;
  }
  transfer.parameter_ = parameter;
}

void tUSBStream::submitTransfer(tUSBTransfer& transfer, iTransferCompleteObserver& observer,
                                tStatus2& status) {
  if (status.isFatal()) return;
  std::unique_lock guard(transfer.lock_);
  transfer.awaitTold(guard);
  if (transfer.pending_) {
    status.raise(kStatusInvalidRequest);
    return;
  }
  // The observer is kept by address, so it must live until it has been told. Clearing started_
  // lets body() pick up this submission, and clearing aborted_ keeps an earlier abort from ending
  // it.
  transfer.observer_ = &observer;
  transfer.pending_ = true;
  transfer.started_ = false;
  transfer.aborted_ = false;
  transfer.changed_.notify_all();
}

void tUSBStream::abortTransfer(tUSBTransfer& transfer, tStatus2& status) {
  if (status.isNotFatal()) transfer.abort();
}

// Aborting first means no submission is left untold when exit_ ends the loop. The thread is not
// joinable if it could not be started in createTransfer.
tUSBTransfer::~tUSBTransfer() {
  abort();
  {
    std::lock_guard guard(lock_);
    exit_ = true;
    changed_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
}

void tUSBTransfer::awaitTold(std::unique_lock<std::mutex>& guard) {
  // The observer, once told, may come back from another thread before this transfer's thread has
  // finished telling it.
  if (notifying_ && std::this_thread::get_id() != thread_.get_id())
    changed_.wait(guard, [this] { return !pending_; });
}

// Must run on a thread other than the transfer's, which has to clear pending_ before this returns.
// A submission not yet taken up only gets aborted_ set, and body() completes it without touching
// the hardware.
void tUSBTransfer::abort() {
  std::unique_lock guard(lock_);
  if (!pending_) return;
  aborted_ = true;
  if (moving_) {
    iUSBBulkStream* stream = stream_.pipe();
    if (stream != nullptr) stream->cancel();
    // A hardware without a pipe ends its single transfer by itself.
    changed_.wait(guard, [this] { return !moving_; });
    // The stream is resumed only after the cancelled run has left it, so that later transfers on
    // the same pipe can move again.
    if (stream != nullptr) stream->resume();
  }
  // The thread tells the observer without the lock and then clears pending_.
  changed_.wait(guard, [this] { return !pending_; });
}

void tUSBTransfer::body() {
  std::unique_lock guard(lock_);
  for (;;) {
    // Woken by a submission or by the destructor.
    changed_.wait(guard, [this] { return exit_ || (pending_ && !started_); });
    if (exit_) return;
    started_ = true;
    tStatus2 outcome;
    u32 bytes = 0;
    if (aborted_) {
      outcome.raise(kStatusInvalidRequest);
    } else {
      moving_ = true;
      // Copied so that run() can work without the lock, which abort() needs in order to cancel it.
      const tTransferParameter parameter = parameter_;
      guard.unlock();
      bytes = stream_.run(parameter, outcome);
      guard.lock();
      moving_ = false;
      changed_.notify_all();
      // An abort replaces whatever error the cancelled run gave with the one abort code. A
      // transfer that finished successfully despite the abort keeps its success and byte count.
      if (aborted_ && outcome.isFatal()) {
        outcome.clear();
        outcome.raise(kStatusInvalidRequest);
      }
    }
    iTransferCompleteObserver* observer = observer_;
    notifying_ = true;
    // The observer is called without the lock so that it can call back into the stream. pending_
    // stays true until it returns, which is what abort() and awaitTold wait for.
    guard.unlock();
    i32 word = outcome.getCode();
    observer->transferComplete(*this, outcome.isFatal() ? 0 : bytes, word);
    guard.lock();
    notifying_ = false;
    pending_ = false;
    changed_.notify_all();
  }
}

void tUSBStream::transfer(const tTransferParameterUSBControl& parameter, tStatus2& status) {
  if (status.isFatal()) return;
  // The setup packet's length has 16 bits: 65535 fits, while 65536 would be cut to 0, so it is
  // refused before the cast.
  if (!control_ || parameter.length > 0xFFFF || !owns(parameter.buffer, parameter.length)) {
    status.raise(kStatusInvalidRequest);
    return;
  }
  const tUSBSetupPacket setup{parameter.requestType, parameter.request, parameter.value, parameter.index,
                              static_cast<u16>(parameter.length)};
  device_.hardware_.control(endpoint_, setup, {parameter.buffer, parameter.length}, status);
}

u32 tUSBDeviceDescriptorProxy::get(u32 attribute, tStatus2& status) const {
  if (status.isFatal() || device_ == nullptr) return 0;
  if (attribute >= kUSBAttributeCount) {
    status.raise(kStatusInvalidRequest);
    return 0;
  }
  return device_->hardware_.descriptorField(attribute);
}

void tUSBDeviceDescriptorProxy::populateStringDescriptor(u32 index, u16 language,
                                                         tUSBStringDescriptorProxy& string,
                                                         tStatus2& status) const {
  string.text_.clear();
  if (status.isFatal() || device_ == nullptr) return;
  // Cleared again on failure, so text the hardware may have partly written is not left behind.
  if (!device_->hardware_.stringDescriptor(index, language, string.text_)) string.text_.clear();
}

tUSBStream* tUSBDevice::open(bool control, u32 endpoint, u32 direction, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  std::unique_ptr<tUSBStream> stream(new (std::nothrow) tUSBStream(*this, control, endpoint, direction));
  if (stream == nullptr) {
    status.raise(kStatusAllocationFailed);
    return nullptr;
  }
  std::lock_guard guard(lock_);
  tUSBStream* opened = stream.get();
  streams_[opened] = std::move(stream);
  return opened;
}

tUSBStream* tUSBDevice::openStream(const tControlStreamParameterUSB& parameter, tStatus2& status) {
  // No return is needed after raising, because open() answers null for a status that holds an
  // error.
  if (status.isNotFatal() && parameter.kind != kStreamKindControl) status.raise(kStatusInvalidRequest);
  return open(true, parameter.endpoint, 0, status);
}

tUSBStream* tUSBDevice::openStream(const tBulkStreamParameterUSB& parameter, tStatus2& status) {
  if (status.isNotFatal() && parameter.direction != kDirectionHostToDevice &&
      parameter.direction != kDirectionDeviceToHost)
    status.raise(kStatusInvalidRequest);
  return open(false, parameter.endpoint, parameter.direction, status);
}

void tUSBDevice::closeStream(tUSBStream*& stream, tStatus2& status) {
  if (stream == nullptr) return;
  // The stream leaves the map under the lock but is torn down outside it, since ending its
  // transfers waits for observers that may call the device.
  std::unique_ptr<tUSBStream> closing;
  {
    std::lock_guard guard(lock_);
    const auto found = streams_.find(stream);
    if (found != streams_.end()) {
      closing = std::move(found->second);
      streams_.erase(found);
    }
  }
  stream = nullptr;
  if (closing == nullptr) {
    status.raise(kStatusInvalidRequest);
    return;
  }
  // Transfers still there end before the buffers they move go.
  const bool transfersLeft = !closing->transfers_.empty();
  closing->transfers_.clear();
  if (transfersLeft) status.raise(kStatusInvalidRequest);
  if (closing->buffers_.empty()) return;
  for (const auto& lent : closing->buffers_) nKOSVA::memDelete(const_cast<u8*>(lent.first));
  status.raise(kStatusInvalidRequest);
}

u32 tUSBDevice::streamsOpen() {
  std::lock_guard guard(lock_);
  return static_cast<u32>(streams_.size());
}

void tUSBDevice::populateDeviceDescriptor(tUSBDeviceDescriptorProxy& proxy, tStatus2& status) const {
  // The proxy keeps a pointer and reads fields on demand, so the device must outlive it. Under an
  // error it is emptied and get() answers 0.
  proxy.device_ = status.isFatal() ? nullptr : this;
}

void tUSBDevice::setAttribute(u32 id, const u32* value, tStatus2& status) {
  if (status.isFatal()) return;
  if (value == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject);
    return;
  }
  std::lock_guard guard(lock_);
  attributes_[id] = *value;
}

u32 tUSBDevice::getAttribute(u32 id) {
  std::lock_guard guard(lock_);
  const auto found = attributes_.find(id);
  // Looked up with find so that reading adds no entry; an attribute set to 0 reads the same as an
  // unset one.
  return found == attributes_.end() ? 0 : found->second;
}

}  // namespace nBUSDV100
