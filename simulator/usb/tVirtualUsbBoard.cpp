/*
 * Plays the firmware side of a USB board in memory: a host write is cut into packets, joined back
 * into one request, answered by an installed handler and queued for the host's next read. This
 * runs on the writer's thread, from tStream::write through receivePacket and handle to the push
 * onto in_, while a read waits on its stream's queue. The board's lock_ guards its handler tables,
 * log and pending events, and each stream has a mutex of its own. These mutexes are not recursive,
 * so handlers, sinks and pushes run after the board's lock is released.
 */
#include "simulator/usb/tVirtualUsbBoard.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <utility>

#include "platform/ertrc/statusCodes.h"

namespace nSim {

namespace {

// The board's own view of the wire: request bytes 0-1 name the transaction and its sequence tag, 2 the
// flag, 3 the method, 4-5 the class key, 6-7 the instance; a reply starts with six header bytes.
constexpr u32 kRequestHeader = 8;
constexpr u8 kPoll = 8;
constexpr u8 kEnable = 9;
constexpr u8 kDisable = 10;
constexpr i32 kCancelledStream = nERTRC100::kStatusInvalidRequest;
// An event record: class key, instance and event id (two bytes each), status (four), then the payload
// length (two) and the payload.
constexpr std::size_t kEventHeader = 12;
constexpr std::size_t kEventLengthAt = 10;

// Writes the low `width` bytes, highest first, and drops higher bits: 0x1234 with width 2 gives 12
// 34, with width 1 just 34.
void putBig(std::vector<u8>& into, u32 value, u32 width) {
  for (u32 i = 0; i < width; ++i) into.push_back(static_cast<u8>(value >> (8 * (width - 1 - i))));
}
// Does no bounds check: the caller must have made sure that `width` bytes are there.
u32 getBig(const u8* at, u32 width) {
  u32 value = 0;
  for (u32 i = 0; i < width; ++i) value = (value << 8) | at[i];
  return value;
}
// The method fills the low byte, so keys cannot collide: class 0x0306 with method 8 gives
// 0x030608.
u32 handlerKey(u16 classKey, u8 method) { return (u32(classKey) << 8) | method; }

// Shared by the boards of the process, each of which has its own lock, hence atomic.
std::atomic<u64> gUnhandled{0};

// Empty when `arguments` are what `signature` lists, else why not.
std::string misfit(const tUsbSignature& signature, const std::vector<u8>& arguments) {
  std::size_t at = 0;
  for (const tUsbArgument argument : signature) {
    // A fixed field is added without a bounds check; if it runs past the end, the size comparison
    // after the loop catches it.
    if (!argument.array) {
      at += argument.width;
      continue;
    }
    // A u32 array has a four-byte length field, the other arrays a two-byte one.
    const u32 field = argument.width == 4 ? 4 : 2;
    // A length field that does not fit in the remaining bytes reads as 0, which the `length < 2`
    // test below turns into a misfit.
    const std::size_t length = at + field <= arguments.size() ? getBig(&arguments[at], field) : 0;
    // Total size of field and elements. Three u8 elements carry length 5 and take 2 + 5 - 2 = 5
    // bytes; two u32 elements carry length 10 and take 4 + 10 - 2 = 12.
    const std::size_t bytes = field + length - 2;
    if (length < 2 || at + bytes > arguments.size() || (length - 2) % argument.width != 0)
      return "the array at byte " + std::to_string(at) + " has no length that fits it";
    at += bytes;
  }
  if (at == arguments.size()) return {};
  return std::to_string(arguments.size()) + " argument bytes where the method takes " + std::to_string(at);
}
// Packs the three 16-bit parts side by side, so distinct events get distinct keys: class 0x0306,
// instance 0, event 1 gives 0x030600000001.
u64 eventKey(u16 classKey, u16 instance, u16 eventId) {
  return (u64(classKey) << 32) | (u64(instance) << 16) | eventId;
}

}  // namespace

tUsbReply& tUsbReply::u8Value(u32 value) {
  putBig(values, value, 1);
  return *this;
}
tUsbReply& tUsbReply::u16Value(u32 value) {
  putBig(values, value, 2);
  return *this;
}
tUsbReply& tUsbReply::u32Value(u32 value) {
  putBig(values, value, 4);
  return *this;
}
tUsbReply& tUsbReply::byteArray(std::span<const u8> bytes) {
  // The length counts its own two bytes: a span of three bytes is sent as 00 05 and the three
  // bytes, an empty one as 00 02.
  putBig(values, static_cast<u32>(bytes.size() + 2), 2);
  values.insert(values.end(), bytes.begin(), bytes.end());
  return *this;
}
// Only records the outcome in the reply. handle passes a non-empty `why` to keepRefusal once the
// handler has returned, so a later call here replaces an earlier one.
void tUsbReply::refuse(i32 code, std::string why) {
  status = code;
  refusal = std::move(why);
}

void tVirtualUsbBoard::tStream::write(std::span<const u8> transfer, nERTRC100::tStatus2& status) {
  if (status.isFatal()) return;
  {
    // Held for the check alone: push takes this same mutex, and a handler run by receivePacket
    // must not keep cancel waiting.
    std::lock_guard guard(lock_);
    if (cancelled_) {
      status.raise(kCancelledStream);
      return;
    }
  }
  // Streams towards the host do no packet work: the transfer is queued whole.
  if (!toBoard_) {
    push({transfer.begin(), transfer.end()});
    return;
  }
  // Full packets, then a short one; an empty one ends a transfer of whole packets.
  std::size_t offset = 0;
  for (;;) {
    // With 64-byte packets, 130 bytes go as 64, 64 and 2, while 128 go as 64, 64 and 0. Without
    // the empty packet receivePacket would go on waiting for the end of the request.
    const std::size_t length = std::min<std::size_t>(packetSize_, transfer.size() - offset);
    if (!board_.receivePacket(transfer.subspan(offset, length))) {
      status.raise(tUsbRequestFault::kStallCode);
      return;
    }
    offset += length;
    if (length < packetSize_) return;
  }
}

u32 tVirtualUsbBoard::tStream::read(std::span<u8> buffer, nERTRC100::tStatus2& status) {
  if (status.isFatal()) return 0;
  std::unique_lock guard(lock_);
  // Ended by a transfer or by cancel, which the reader's owner calls before it waits for the reader.
  changed_.wait(guard, [this] { return cancelled_ || !queue_.empty(); });
  // Tested before the queue, so a cancelled read fails even when transfers are waiting; they stay
  // queued for a read after resume.
  if (cancelled_) {
    status.raise(kCancelledStream);
    return 0;
  }
  std::vector<u8> transfer = std::move(queue_.front());
  queue_.pop_front();
  // The hold is used up by one transfer, which has already left the queue, so clear and
  // dropEventsOf no longer reach it.
  if (std::exchange(holdNext_, false)) {
    // Ended by release or by cancel.
    holding_ = true;
    // A cancel ends the hold but does not fail this read: the transfer already taken is still
    // delivered.
    changed_.wait(guard, [this] { return !holding_ || cancelled_; });
    holding_ = false;
  }
  std::copy_n(transfer.begin(), std::min(transfer.size(), buffer.size()), buffer.begin());
  // Returns the full transfer length even where the buffer was smaller and took only the first
  // part.
  return static_cast<u32>(transfer.size());
}

// The state lasts until resume: reads and host writes fail at once meanwhile, but push still
// queues what the board sends.
void tVirtualUsbBoard::tStream::cancel() {
  std::lock_guard guard(lock_);
  cancelled_ = true;
  changed_.notify_all();
}

// Call it after the cancelled reader has returned: a waiting reader tests cancelled_ again on
// waking and would go back to waiting if it were already cleared.
void tVirtualUsbBoard::tStream::resume() {
  std::lock_guard guard(lock_);
  cancelled_ = false;
  ++resumes_;
}

// Also catches a reader that is already waiting, since read looks at the flag only after a
// transfer has arrived.
void tVirtualUsbBoard::tStream::holdNext() {
  std::lock_guard guard(lock_);
  holdNext_ = true;
}

bool tVirtualUsbBoard::tStream::isHolding() {
  std::lock_guard guard(lock_);
  return holding_;
}

// Ends a hold under way. Called earlier it has no effect, because holdNext_ stays armed.
void tVirtualUsbBoard::tStream::release() {
  std::lock_guard guard(lock_);
  holding_ = false;
  changed_.notify_all();
}

void tVirtualUsbBoard::tStream::push(std::vector<u8> transfer) {
  std::lock_guard guard(lock_);
  queue_.push_back(std::move(transfer));
  changed_.notify_all();
}

void tVirtualUsbBoard::tSinkStream::write(std::span<const u8> transfer, nERTRC100::tStatus2& status) {
  if (status.isFatal()) return;
  {
    std::lock_guard guard(lock_);
    if (cancelled_) {
      status.raise(kCancelledStream);
      return;
    }
  }
  std::vector<tDataSink> sinks;
  {
    std::lock_guard guard(board_.lock_);
    // Copies the sinks so that one may add or remove sinks while it runs. They are called in token
    // order, the order they were added, and one removed during the loop still gets this transfer.
    for (const auto& [token, sink] : board_.dataSinks_) sinks.push_back(sink);
  }
  // Outside the locks: the firmware may raise events or take its own lock.
  for (const tDataSink& sink : sinks) sink(endpoint_, transfer);
}

u32 tVirtualUsbBoard::tSinkStream::read(std::span<u8> /*buffer*/, nERTRC100::tStatus2& status) {
  if (status.isNotFatal()) status.raise(kCancelledStream);
  return 0;
}

void tVirtualUsbBoard::tSinkStream::cancel() {
  std::lock_guard guard(lock_);
  cancelled_ = true;
}

void tVirtualUsbBoard::tSinkStream::resume() {
  std::lock_guard guard(lock_);
  cancelled_ = false;
}

void tVirtualUsbBoard::tStream::clear() {
  std::lock_guard guard(lock_);
  queue_.clear();
}

void tVirtualUsbBoard::tStream::dropEventsOf(u16 classKey) {
  std::lock_guard guard(lock_);
  // Looks at the first record's class only, which is enough because raiseEvent pushes one record
  // per transfer.
  std::erase_if(queue_, [&](const std::vector<u8>& transfer) {
    return transfer.size() >= kEventHeader && getBig(transfer.data(), 2) == classKey;
  });
}

// packetSize() reads kind_, so kind_ must stay declared ahead of the streams in the class.
tVirtualUsbBoard::tVirtualUsbBoard(tKind kind)
    : kind_(kind),
      out_(*this, packetSize(), true),
      in_(*this, packetSize(), false),
      interrupt_(*this, 64, false),
      data_(*this, packetSize(), false) {}

tVirtualUsbBoard::~tVirtualUsbBoard() = default;

nBUSDV100::iUSBBulkStream& tVirtualUsbBoard::dataOut(u32 endpoint) {
  std::lock_guard guard(lock_);
  // Created at first use and kept until the board goes, so the returned reference stays valid
  // while other endpoints are added.
  std::unique_ptr<tSinkStream>& stream = dataOut_[endpoint];
  if (stream == nullptr) stream = std::make_unique<tSinkStream>(*this, endpoint);
  return *stream;
}

u32 tVirtualUsbBoard::onDataOut(tDataSink sink) {
  std::lock_guard guard(lock_);
  // Tokens count up from 1, so a removed sink's token does not pass to the next one added.
  dataSinks_[nextSinkToken_] = std::move(sink);
  return nextSinkToken_++;
}

void tVirtualUsbBoard::removeDataOut(u32 token) {
  std::lock_guard guard(lock_);
  dataSinks_.erase(token);
}

nBUSDV100::iUSBBulkStream& tVirtualUsbBoard::dataIn(u32 endpoint) {
  // The sample endpoint is a member rather than a map entry, so that dataIn() and
  // dataIn(kSampleEndpoint) give the same stream.
  if (endpoint == kSampleEndpoint) return data_;
  std::lock_guard guard(lock_);
  std::unique_ptr<tStream>& stream = dataIn_[endpoint];
  if (stream == nullptr) stream = std::make_unique<tStream>(*this, packetSize(), false);
  return *stream;
}

// The cast holds because dataIn(endpoint) returns nothing but tStream objects; a change there must
// keep that.
void tVirtualUsbBoard::dropData(u32 endpoint) { static_cast<tStream&>(dataIn(endpoint)).clear(); }

u64 tVirtualUsbBoard::readersOf(u32 endpoint) { return static_cast<tStream&>(dataIn(endpoint)).resumes(); }

void tVirtualUsbBoard::onMethod(u16 classKey, u8 method, tUsbSignature arguments, tHandler handler) {
  std::lock_guard guard(lock_);
  handlers_[handlerKey(classKey, method)] = {true, std::move(arguments), std::move(handler)};
}

void tVirtualUsbBoard::onMethods(u16 classKey, std::initializer_list<tUsbMethod> methods,
                                 const tHandler& handler) {
  // Each method stores its own copy of the handler, so state captured by value is not shared
  // between them. The lock is taken per method, not for the whole list.
  for (const tUsbMethod& method : methods) onMethod(classKey, method.method, method.arguments, handler);
}

void tVirtualUsbBoard::onMethod(u16 classKey, u8 method, tHandler handler) {
  std::lock_guard guard(lock_);
  // Creates an undeclared entry if there is none. An empty handler leaves the entry and its
  // signature in place, so a handler installed later is checked against the same arguments.
  handlers_[handlerKey(classKey, method)].handler = std::move(handler);
}

tVirtualUsbBoard::tHandler tVirtualUsbBoard::handlerOf(u16 classKey, u8 method) {
  std::lock_guard guard(lock_);
  const auto found = handlers_.find(handlerKey(classKey, method));
  // Returns a copy, which the caller can run without the lock and which outlives a replacement.
  return found != handlers_.end() ? found->second.handler : tHandler{};
}

void tVirtualUsbBoard::answerAnyOther(tHandler handler) {
  std::lock_guard guard(lock_);
  anyOther_ = std::move(handler);
}

u32 tVirtualUsbBoard::refusals() {
  std::lock_guard guard(lock_);
  return u32(refusals_.size());
}

std::string tVirtualUsbBoard::refusal(u32 index) {
  std::lock_guard guard(lock_);
  return index < refusals_.size() ? refusals_[index] : std::string();
}

u64 tVirtualUsbBoard::unhandledInProcess() { return gUnhandled.load(); }

void tVirtualUsbBoard::keepRefusal(const tUsbRequest& request, const std::string& why) {
  // The longest text, with method 255 and instance 65535, has 49 characters and fits.
  char head[64];
  std::snprintf(head, sizeof head, "class 0x%04X method %u instance %u, arguments", request.classKey,
                request.method, request.instance);
  std::string text = head;
  constexpr std::size_t kShown = 24;
  for (std::size_t i = 0; i < std::min(request.arguments.size(), kShown); ++i) {
    char byte[4];
    std::snprintf(byte, sizeof byte, " %02X", request.arguments[i]);
    text += byte;
  }
  if (request.arguments.empty()) text += " none";
  if (request.arguments.size() > kShown) text += " ...";
  text += ": " + why;
  // Taken here, so the caller must not hold lock_; handle calls this after its locked block.
  std::lock_guard guard(lock_);
  refusals_.push_back(std::move(text));
}

void tVirtualUsbBoard::answerNext(u16 classKey, u8 method, tUsbAnswer answer, i32 code, u32 bytes) {
  std::lock_guard guard(lock_);
  // Shapes queue up per method, and each request that reaches the lookup in handle uses up one,
  // even if it is then refused.
  shapes_[handlerKey(classKey, method)].push_back({answer, code, bytes});
}

u32 tVirtualUsbBoard::releaseLate() {
  std::deque<std::vector<u8>> held;
  {
    std::lock_guard guard(lock_);
    // Swapping empties held_ under the lock, so two callers cannot send the same reply twice.
    held.swap(held_);
    answered_ += static_cast<u32>(held.size());
  }
  for (auto& reply : held) in_.push(std::move(reply));
  return static_cast<u32>(held.size());
}

void tVirtualUsbBoard::raiseEvent(u16 classKey, u16 instance, u16 eventId, i32 status,
                                  std::span<const u8> payload) {
  std::vector<u8> record;
  {
    std::lock_guard guard(lock_);
    // The switch is tested when the event is raised, so disabling an event does not take back
    // records already queued.
    if (disabled_.contains(eventKey(classKey, instance, eventId))) return;
    // On the polled board the record joins pendingEvents_ and `record` stays empty, so nothing is
    // pushed below. Otherwise it holds at least the 12 header bytes and goes out once the lock is
    // released.
    appendEvent(kind_ == tKind::oneIdPolled ? pendingEvents_ : record, classKey, instance, eventId, status,
                payload);
  }
  if (!record.empty()) interrupt_.push(std::move(record));
}

void tVirtualUsbBoard::raiseSummary(u32 bits) {
  std::lock_guard guard(lock_);
  // Bits merge, so one raised twice before a poll is reported once.
  summary_ |= bits;
}

void tVirtualUsbBoard::clearSummary(u32 bits) {
  std::lock_guard guard(lock_);
  summary_ &= ~bits;
}

void tVirtualUsbBoard::takeBackEvents(u16 classKey) {
  // Both stores are cleaned whatever the kind of board; the one the board does not use is simply
  // empty. The stream locks itself, so this comes before the board's lock.
  interrupt_.dropEventsOf(classKey);
  std::lock_guard guard(lock_);
  std::vector<u8> kept;
  for (std::size_t at = 0; at + kEventHeader <= pendingEvents_.size();) {
    // Steps from record to record by payload length: a record at 0 with three payload bytes ends
    // at 15, where the next begins.
    const std::size_t end =
        std::min(at + kEventHeader + getBig(&pendingEvents_[at + kEventLengthAt], 2), pendingEvents_.size());
    if (getBig(&pendingEvents_[at], 2) != classKey)
      kept.insert(kept.end(), pendingEvents_.begin() + std::ptrdiff_t(at),
                  pendingEvents_.begin() + std::ptrdiff_t(end));
    at = end;
  }
  pendingEvents_.swap(kept);
}

bool tVirtualUsbBoard::isDisabled(u16 classKey, u16 instance, u16 eventId) {
  std::lock_guard guard(lock_);
  return disabled_.contains(eventKey(classKey, instance, eventId));
}

std::vector<tUsbRequest> tVirtualUsbBoard::log() {
  std::lock_guard guard(lock_);
  return log_;
}

std::vector<tUsbRequest> tVirtualUsbBoard::calls() {
  std::vector<tUsbRequest> calls;
  // Works on the copy log() returns, so no lock is held here. The event source's enable and
  // disable requests stay in the result.
  for (const tUsbRequest& request : log()) {
    if (request.classKey != kEventSourceKey || request.method != kPoll) calls.push_back(request);
  }
  return calls;
}

void tVirtualUsbBoard::clearLog() {
  std::lock_guard guard(lock_);
  log_.clear();
}

u32 tVirtualUsbBoard::answered() {
  std::lock_guard guard(lock_);
  return answered_;
}

bool tVirtualUsbBoard::receivePacket(std::span<const u8> packet) {
  std::vector<u8> transfer;
  u32 packets = 0;
  {
    std::lock_guard guard(lock_);
    assembling_.insert(assembling_.end(), packet.begin(), packet.end());
    ++assemblingPackets_;
    // A full packet means that more follows. Only a shorter one, possibly empty, ends the request,
    // so the parts wait in assembling_ until then.
    if (packet.size() == packetSize()) return true;
    transfer.swap(assembling_);
    packets = std::exchange(assemblingPackets_, 0);
  }
  // Called with the lock released, as handle takes it again.
  return handle(transfer, packets);
}

void tVirtualUsbBoard::appendEvent(std::vector<u8>& into, u16 classKey, u16 instance, u16 eventId, i32 status,
                                   std::span<const u8> payload) {
  putBig(into, classKey, 2);
  putBig(into, instance, 2);
  putBig(into, eventId, 2);
  putBig(into, static_cast<u32>(status), 4);
  // Counts the payload alone, unlike the arrays in requests and replies, whose length includes its
  // own two bytes.
  putBig(into, static_cast<u32>(payload.size()), 2);
  into.insert(into.end(), payload.begin(), payload.end());
}

// The event source: polls collect the kept events and the summary word; enable and disable switch an
// event. Runs under lock_.
void tVirtualUsbBoard::eventSource(const tUsbRequest& request, tUsbReply& reply) {
  if (request.method == kPoll) {
    // A poll takes what it reports: the summary and the kept events are cleared here, so they are
    // gone even if answerNext withholds or cuts this reply.
    std::vector<u8> events;
    u32 count = 0;
    if (summary_ != 0) {
      // The payload is two zero bytes and the word: summary bits 0x5 give 00 00 00 00 00 05.
      std::vector<u8> word{0, 0};
      putBig(word, std::exchange(summary_, 0), 4);
      appendEvent(events, kSummaryEventKey, 0, 1, 0, word);
      ++count;
    }
    // Only counts the records, going on from the summary: a summary and two kept events give 3.
    for (std::size_t at = 0; at + kEventHeader <= pendingEvents_.size(); ++count) {
      at += kEventHeader + getBig(&pendingEvents_[at + kEventLengthAt], 2);
    }
    events.insert(events.end(), pendingEvents_.begin(), pendingEvents_.end());
    pendingEvents_.clear();
    reply.u16Value(count);
    reply.values.insert(reply.values.end(), events.begin(), events.end());
  } else if (request.method == kEnable || request.method == kDisable) {
    // Guarantees the six bytes that the reads below index.
    if (const std::string wrong = misfit({kU16, kU16, kU16}, request.arguments); !wrong.empty()) {
      reply.reject(wrong);
      return;
    }
    const u64 key = eventKey(static_cast<u16>(getBig(&request.arguments[0], 2)),
                             static_cast<u16>(getBig(&request.arguments[2], 2)),
                             static_cast<u16>(getBig(&request.arguments[4], 2)));
    // Only switched-off events are stored, so an event never mentioned is enabled, and enabling it
    // again changes nothing.
    if (request.method == kEnable) {
      disabled_.erase(key);
    } else {
      disabled_.insert(key);
    }
  } else {
    reply.refuse(kUsbUnknownMethod, "the event source has no such method");
  }
}

std::vector<u8> tVirtualUsbBoard::replyBytes(const tUsbRequest& request, i32 status, const tUsbReply& reply) {
  std::vector<u8> bytes{request.vtid,
                        request.sequence,
                        static_cast<u8>(request.classKey >> 8),
                        static_cast<u8>(request.classKey),
                        request.method,
                        0};
  // The record's length counts itself and the code. A rejected argument, -225211, gives 00 06 FF
  // FC 90 45; plain success is just 00 02.
  if (status != 0 || !reply.statusExtra.empty()) {
    putBig(bytes, static_cast<u32>(6 + reply.statusExtra.size()), 2);
    putBig(bytes, static_cast<u32>(status), 4);
    bytes.insert(bytes.end(), reply.statusExtra.begin(), reply.statusExtra.end());
  } else {
    putBig(bytes, 2, 2);
  }
  // The sign decides: a negative status drops the values, a positive one keeps them.
  if (status >= 0) bytes.insert(bytes.end(), reply.values.begin(), reply.values.end());
  return bytes;
}

// Sends the reply with its own status. A shape from answerNext is not applied, as handle has
// already taken it from the queue.
void tVirtualUsbBoard::answer(const tUsbRequest& request, const tUsbReply& reply) {
  std::vector<u8> bytes = replyBytes(request, reply.status, reply);
  {
    std::lock_guard guard(lock_);
    // Counted before the push, so a host that has read the reply finds it in answered().
    ++answered_;
  }
  in_.push(std::move(bytes));
}

bool tVirtualUsbBoard::handle(const std::vector<u8>& transfer, u32 packets) {
  // Too short to hold a header: dropped without log entry or reply, but not reported as a stall.
  if (transfer.size() < kRequestHeader) return true;
  tUsbRequest request;
  request.vtid = transfer[0];
  request.sequence = transfer[1];
  request.flag = transfer[2];
  request.method = transfer[3];
  request.classKey = static_cast<u16>(getBig(&transfer[4], 2));
  request.instance = static_cast<u16>(getBig(&transfer[6], 2));
  request.arguments.assign(transfer.begin() + kRequestHeader, transfer.end());
  request.packets = packets;

  const bool poll = request.classKey == kEventSourceKey && request.method == kPoll;
  // The fault comes before shapes and handlers: a struck request runs no handler and leaves queued
  // shapes for the next one. A stalled request is not logged either.
  if (const auto strike = requestFault().count(poll ? tUsbRequestFault::tRequest::poll
                                                    : tUsbRequestFault::tRequest::message)) {
    if (strike->form == tUsbRequestFault::tForm::stall) return false;
    {
      std::lock_guard guard(lock_);
      log_.push_back(request);
      ++answered_;
    }
    in_.push(replyBytes(request, strike->code, {}));
    return true;
  }

  tUsbReply reply;
  tHandler handler;
  tShape shape{tUsbAnswer::normal, 0, 0};
  {
    std::lock_guard guard(lock_);
    const u32 key = handlerKey(request.classKey, request.method);
    if (auto found = shapes_.find(key); found != shapes_.end() && !found->second.empty()) {
      shape = found->second.front();
      found->second.pop_front();
    }
    // A late answer is logged when it is held, so that a test that sees the request can release it.
    if (shape.answer != tUsbAnswer::late) log_.push_back(request);
    // Tested first, so a handler installed for the event source's class is never called.
    if (request.classKey == kEventSourceKey) {
      eventSource(request, reply);
    } else if (auto found = handlers_.find(key); found == handlers_.end() || !found->second.handler) {
      if (anyOther_) {
        // Takes the request without a signature check, even where a method was declared and its
        // handler later taken away.
        handler = anyOther_;
      } else {
        reply.refuse(kUsbUnknownMethod, "no such class or method");
        // Counts requests no handler would take, not rejected arguments or unknown event source
        // methods.
        ++gUnhandled;
      }
    } else if (std::string wrong = found->second.declared ? misfit(found->second.arguments, request.arguments)
                                                          : std::string();
               !wrong.empty()) {
      reply.reject(std::move(wrong));
    } else {
      // Copied under the lock, so the table may change while the handler runs.
      handler = found->second.handler;
    }
  }
  // Handlers run outside the lock: they may raise events.
  if (handler) handler(request, reply);
  if (!reply.refusal.empty()) keepRefusal(request, reply.refusal);

  // The handler's refusal, if it gave one, has been kept by now; the reply itself is left to
  // answer().
  if (reply.held) return true;
  // The handler has run by now, so a shaped error changes the reply but does not undo what the
  // handler did. For `error` to drop the values its code must be negative, since replyBytes goes
  // by the sign.
  const i32 status =
      shape.answer == tUsbAnswer::error || shape.answer == tUsbAnswer::warning ? shape.code : reply.status;
  std::vector<u8> bytes = replyBytes(request, status, reply);
  // A success reply with one u16 value has 6 + 2 + 2 = 10 bytes, so cutting 3 leaves 7. Cutting
  // more than there is leaves an empty transfer, which is still sent.
  if (shape.answer == tUsbAnswer::shortReply)
    bytes.resize(bytes.size() - std::min<std::size_t>(shape.bytes, bytes.size()));
  if (shape.answer == tUsbAnswer::longReply) bytes.insert(bytes.end(), shape.bytes, 0xA5);
  // The request stays logged but is not counted as answered.
  if (shape.answer == tUsbAnswer::never) return true;
  if (shape.answer == tUsbAnswer::late) {
    std::lock_guard guard(lock_);
    // Logged and held under one lock, so whoever sees the request in the log can already release
    // its reply.
    log_.push_back(request);
    held_.push_back(std::move(bytes));
    return true;
  }
  {
    std::lock_guard guard(lock_);
    ++answered_;
  }
  in_.push(std::move(bytes));
  return true;
}

}  // namespace nSim
