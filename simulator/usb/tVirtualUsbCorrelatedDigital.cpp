#include "simulator/usb/tVirtualUsbCorrelatedDigital.h"

#include <algorithm>
#include <string>
#include <utility>

namespace nSim {

namespace {

// The streaming service's grant: u32 bytes, the endpoint as the instance.
constexpr u16 kStreamingKey = 0x0002;
constexpr u8 kGrant = 8;
constexpr std::size_t kGrantArguments = 4;
// The endpoint manager's configure, the endpoint as the instance: a new stream of the endpoint.
constexpr u16 kEndpointManagerKey = 0x02FC;
constexpr u8 kConfigureEndpoint = 8;

u32 big(const std::vector<u8>& bytes, std::size_t at, u32 width) {
  u32 value = 0;
  for (u32 i = 0; i < width && at + i < bytes.size(); ++i) value = (value << 8) | bytes[at + i];
  return value;
}

// A switch request's event: input 18 event 1, 19 event 2; output 19 event 1, 20 event 2, 21 event 3.
u16 switchedEvent(u16 classKey, u8 method) {
  return classKey == tVirtualUsbCorrelatedDigital::kInputKey ? u16(method - 17) : u16(method - 18);
}

}  // namespace

tVirtualUsbCorrelatedDigital::tVirtualUsbCorrelatedDigital(tVirtualUsbBoard& board,
                                                           tVirtualUsbDigitalLines& lines, u32 depth,
                                                           u32 bytesPerSample)
    : board_(board), lines_(lines), depth_(depth), bytesPerSample_(bytesPerSample) {
  board.onMethods(kInputKey,
                  {{8, {}},
                   {9, {}},
                   {10, {}},
                   {11, {kU32}},
                   {12, {kU32, kU32}},
                   {13, {kU8}},
                   {14, {}},
                   {15, {kU32}},
                   {16, {}},
                   {17, {}},
                   {18, {kU8}},
                   {19, {kU8}}},
                  [this](const tUsbRequest& request, tUsbReply& reply) { onInput(request, reply); });
  board.onMethods(kOutputKey,
                  {{8, {}},
                   {9, {}},
                   {10, {}},
                   {11, {}},
                   {12, {kU32, kU32, kU32}},
                   {13, {kU32}},
                   {14, {kU32Array}},
                   {15, {kU8}},
                   {16, {}},
                   {17, {}},
                   {18, {}},
                   {19, {kU8}},
                   {20, {kU8}},
                   {21, {kU8}}},
                  [this](const tUsbRequest& request, tUsbReply& reply) { onOutput(request, reply); });
  passGrant_ = board.handlerOf(kStreamingKey, kGrant);
  board.onMethod(kStreamingKey, kGrant,
                 [this](const tUsbRequest& request, tUsbReply& reply) { onGrant(request, reply); });
  passConfigure_ = board.handlerOf(kEndpointManagerKey, kConfigureEndpoint);
  board.onMethod(
      kEndpointManagerKey, kConfigureEndpoint,
      [this](const tUsbRequest& request, tUsbReply& reply) { onConfigureEndpoint(request, reply); });
  sinkToken_ =
      board.onDataOut([this](u32 endpoint, std::span<const u8> transfer) { onSamples(endpoint, transfer); });
}

tVirtualUsbCorrelatedDigital::~tVirtualUsbCorrelatedDigital() {
  board_.removeDataOut(sinkToken_);
  board_.onMethod(kStreamingKey, kGrant, passGrant_);
  board_.onMethod(kEndpointManagerKey, kConfigureEndpoint, passConfigure_);
}

// What an earlier stream of the endpoint was granted, an analog input's, is not the next stream's.
void tVirtualUsbCorrelatedDigital::onConfigureEndpoint(const tUsbRequest& request, tUsbReply& reply) {
  {
    std::lock_guard guard(lock_);
    granted_[request.instance].clear();
  }
  if (passConfigure_) passConfigure_(request, reply);
}

void tVirtualUsbCorrelatedDigital::onGrant(const tUsbRequest& request, tUsbReply& reply) {
  tSends sends;
  if (request.arguments.size() == kGrantArguments) {
    std::lock_guard guard(lock_);
    granted_[request.instance].push_back(big(request.arguments, 0, 4));
    pump(sends, input_.stopped);
  } else if (!passGrant_) {
    reply.reject(std::to_string(request.arguments.size()) + " argument bytes where a grant takes 4");
  }
  send(sends);
  // The analog input shares the service; each answers only the endpoint it feeds.
  if (passGrant_) passGrant_(request, reply);
}

void tVirtualUsbCorrelatedDigital::pump(tSends& sends, bool flush) {
  if (input_.clock == -1 || bytesPerSample_ == 0) return;
  sends.stream = &board_.dataIn(u32(input_.clock));
  std::deque<u32>& granted = granted_[u32(input_.clock)];
  while (!granted.empty()) {
    const std::size_t wanted = std::max<u32>(granted.front() / bytesPerSample_, 1);
    if (!flush && input_.samples.size() < wanted) return;
    std::vector<u8> transfer;
    for (std::size_t i = 0; i < wanted && !input_.samples.empty(); ++i) {
      const u32 sample = input_.samples.front();
      input_.samples.pop_front();
      for (u32 b = 0; b < bytesPerSample_; ++b) transfer.push_back(u8(sample >> (8 * b)));
    }
    granted.pop_front();
    sends.transfers.push_back(std::move(transfer));
  }
}

// The host reads the endpoint on a thread of its own.
void tVirtualUsbCorrelatedDigital::send(const tSends& sends) {
  nERTRC100::tStatus2 sent;
  if (sends.stream == nullptr) return;
  for (const std::vector<u8>& transfer : sends.transfers) sends.stream->write(transfer, sent);
}

void tVirtualUsbCorrelatedDigital::onSamples(u32 endpoint, std::span<const u8> transfer) {
  std::lock_guard guard(lock_);
  if (output_.clock == -1 || endpoint != u32(output_.clock) || bytesPerSample_ == 0) return;
  for (std::size_t at = 0; at + bytesPerSample_ <= transfer.size(); at += bytesPerSample_) {
    u32 sample = 0;
    for (u32 b = 0; b < bytesPerSample_; ++b) sample |= u32(transfer[at + b]) << (8 * b);
    arrived_.push_back(sample);
  }
  refill();
}

void tVirtualUsbCorrelatedDigital::refill() {
  while (!arrived_.empty() && output_.samples.size() < depth_) {
    output_.samples.push_back(arrived_.front());
    arrived_.pop_front();
  }
}

bool tVirtualUsbCorrelatedDigital::take(tFIFO& fifo, u16 eventId) {
  const u32 bit = 1u << eventId;
  if ((fifo.enabled & bit) == 0) return false;
  fifo.enabled &= ~bit;
  return true;
}

void tVirtualUsbCorrelatedDigital::onInput(const tUsbRequest& request, tUsbReply& reply) {
  tSends sends;
  {
    std::lock_guard guard(lock_);
    input(request, reply, sends);
  }
  send(sends);
}

void tVirtualUsbCorrelatedDigital::input(const tUsbRequest& request, tUsbReply& reply, tSends& sends) {
  const std::vector<u8>& a = request.arguments;
  switch (request.method) {
    case 8:
      input_.running = true;
      input_.stopped = false;
      input_.unclocked = false;
      inputSamples_ = 0;
      break;
    case 9:
      input_.running = false;
      input_.stopped = true;
      pump(sends, true);
      break;
    case 10:
      input_.samples.clear();
      break;
    case 11:
      if (big(a, 0, 4) > 1) return reply.reject("a notification mode of " + std::to_string(big(a, 0, 4)));
      inputMode_ = big(a, 0, 4);
      break;
    case 12: {
      if (big(a, 4, 4) != bytesPerSample_)
        return reply.reject("samples of " + std::to_string(big(a, 4, 4)) + " bytes, the FIFO's are " +
                            std::to_string(bytesPerSample_));
      const u32 wanted = bytesPerSample_ != 0 ? big(a, 0, 4) / bytesPerSample_ : 0;
      std::vector<u8> bytes;
      for (u32 i = 0; i < wanted && !input_.samples.empty(); ++i) {
        const u32 sample = input_.samples.front();
        input_.samples.pop_front();
        for (u32 b = 0; b < bytesPerSample_; ++b) bytes.push_back(u8(sample >> (8 * b)));
      }
      reply.byteArray(bytes);
      break;
    }
    case 13:
      input_.clock = i32(big(a, 0, 1));
      input_.stopped = false;
      input_.unclocked = false;
      break;
    case 14:
      // The stream of the endpoint ends: what it was granted and what it sent that the host has not
      // read go with it, so that none of it is the next stream's.
      if (input_.clock != -1) {
        granted_[u32(input_.clock)].clear();
        board_.dropData(u32(input_.clock));
      }
      input_.clock = -1;
      input_.unclocked = true;
      break;
    case 15:
      inputFlag_ = big(a, 0, 4);
      break;
    case 16:
      reply.u8Value(input_.samples.empty() ? 1 : 0);
      break;
    case 17:
      reply.u8Value(input_.samples.empty() ? 0 : 1);
      break;
    default: {
      if (a[0] > 1) return reply.reject("an event switch of " + std::to_string(a[0]));
      const u32 bit = 1u << switchedEvent(kInputKey, request.method);
      input_.enabled = big(a, 0, 1) != 0 ? input_.enabled | bit : input_.enabled & ~bit;
      break;
    }
  }
}

void tVirtualUsbCorrelatedDigital::onOutput(const tUsbRequest& request, tUsbReply& reply) {
  {
    std::lock_guard guard(lock_);
    const std::vector<u8>& a = request.arguments;
    switch (request.method) {
      case 8:
        output_.running = true;
        output_.unclocked = false;
        break;
      case 9:
        output_.running = false;
        lines_.releaseAll(0);
        break;
      case 10:
        output_.samples.clear();
        arrived_.clear();
        break;
      case 11:
        if (!output_.samples.empty()) {
          drive(output_.samples.front());
          output_.samples.pop_front();
        }
        break;
      case 12:
        if (big(a, 0, 4) > 1) return reply.reject("a mode flag of " + std::to_string(big(a, 0, 4)));
        if (big(a, 4, 4) > 1) return reply.reject("a flag A of " + std::to_string(big(a, 4, 4)));
        outputMode_ = big(a, 0, 4);
        outputFlagA_ = big(a, 4, 4);
        outputFlagB_ = big(a, 8, 4);
        break;
      case 13:
        if (output_.samples.size() < depth_) output_.samples.push_back(big(a, 0, 4));
        break;
      case 14: {
        const u32 count = (big(a, 0, 4) - 2) / 4;
        for (u32 i = 0; i < count && output_.samples.size() < depth_; ++i)
          output_.samples.push_back(big(a, 4 + 4 * i, 4));
        break;
      }
      case 15:
        output_.clock = i32(big(a, 0, 1));
        output_.unclocked = false;
        break;
      case 16:
        output_.clock = -1;
        output_.unclocked = true;
        break;
      case 17:
        reply.u8Value(output_.samples.empty() ? 1 : 0);
        break;
      case 18:
        reply.u8Value(output_.samples.size() < depth_ ? 1 : 0);
        break;
      default: {
        if (a[0] > 1) return reply.reject("an event switch of " + std::to_string(a[0]));
        const u32 bit = 1u << switchedEvent(kOutputKey, request.method);
        output_.enabled = big(a, 0, 1) != 0 ? output_.enabled | bit : output_.enabled & ~bit;
        break;
      }
    }
  }
}

void tVirtualUsbCorrelatedDigital::drive(u32 sample) {
  lines_.driveAll(0, sample);
  driven_.push_back(sample);
}

void tVirtualUsbCorrelatedDigital::tick(u32 count) {
  for (u32 i = 0; i < count; ++i) tickOnce(false);
}

bool tVirtualUsbCorrelatedDigital::tickOnce(bool paced) {
  std::vector<u16> inputEvents, outputEvents;
  {
    std::lock_guard guard(lock_);
    if (paced && waitsLocked()) return false;
    if (output_.isClocked()) {
      if (output_.samples.empty()) {
        if (take(output_, 3)) outputEvents.push_back(3);
      } else {
        // On the lines under the hold that takes it: a stop answered after the tick finds it driven.
        drive(output_.samples.front());
        output_.samples.pop_front();
        refill();
        if (output_.samples.empty() && take(output_, 2)) outputEvents.push_back(2);
      }
    }
  }
  tSends sends;
  {
    std::lock_guard guard(lock_);
    if (input_.isClocked()) {
      if (instrument_) lines_.setExternal(0, instrument_(inputSamples_));
      ++inputSamples_;
      if (input_.samples.size() < depth_) {
        input_.samples.push_back(lines_.levels(0));
      } else if (take(input_, 2)) {
        inputEvents.push_back(2);
      }
      pump(sends, false);
    }
  }
  send(sends);
  for (const u16 event : outputEvents) board_.raiseEvent(kOutputKey, 0, event, 0);
  for (const u16 event : inputEvents) board_.raiseEvent(kInputKey, 0, event, 0);
  return true;
}

bool tVirtualUsbCorrelatedDigital::waitsLocked() const {
  if (input_.isClocked() && input_.samples.size() >= depth_) return true;
  if (!output_.isClocked()) return false;
  constexpr u32 kRunEmpty = 1u << 2;
  return output_.samples.empty() || (output_.clock != -1 && output_.samples.size() == 1 && arrived_.empty() &&
                                     (output_.enabled & kRunEmpty) == 0);
}

u32 tVirtualUsbCorrelatedDigital::tickPaced(u32 count) {
  for (u32 i = 0; i < count; ++i) {
    if (!tickOnce(true)) return i;
  }
  return count;
}

void tVirtualUsbCorrelatedDigital::setInputInstrument(std::function<u32(u64)> pattern) {
  std::lock_guard guard(lock_);
  instrument_ = std::move(pattern);
}

void tVirtualUsbCorrelatedDigital::raiseError(u16 classKey) {
  bool raise = false;
  {
    std::lock_guard guard(lock_);
    raise = take(classKey == kInputKey ? input_ : output_, 1);
  }
  if (raise) board_.raiseEvent(classKey, 0, 1, 0);
}

std::vector<u32> tVirtualUsbCorrelatedDigital::driven() {
  std::lock_guard guard(lock_);
  return driven_;
}

u32 tVirtualUsbCorrelatedDigital::outputHeld() {
  std::lock_guard guard(lock_);
  return u32(output_.samples.size());
}

u32 tVirtualUsbCorrelatedDigital::inputHeld() {
  std::lock_guard guard(lock_);
  return u32(input_.samples.size());
}

i32 tVirtualUsbCorrelatedDigital::inputClock() {
  std::lock_guard guard(lock_);
  return input_.clock;
}

u64 tVirtualUsbCorrelatedDigital::inputSampled() {
  std::lock_guard guard(lock_);
  return inputSamples_;
}

i32 tVirtualUsbCorrelatedDigital::outputClock() {
  std::lock_guard guard(lock_);
  return output_.clock;
}

bool tVirtualUsbCorrelatedDigital::isInputRunning() {
  std::lock_guard guard(lock_);
  return input_.running;
}

bool tVirtualUsbCorrelatedDigital::isOutputRunning() {
  std::lock_guard guard(lock_);
  return output_.running;
}

std::string tVirtualUsbCorrelatedDigital::leftOver() {
  std::lock_guard guard(lock_);
  for (const auto& [fifo, name] : {std::pair{&input_, "input"}, std::pair{&output_, "output"}}) {
    const std::string what = std::string("the correlated ") + name + " FIFO";
    if (fifo->running) return what + " still runs";
    if (fifo->clock != -1) return what + "'s clock source is still connected";
    // An output stopped before its end holds what it had still to drive; the next run's start clears
    // it, as the module's does.
    const std::size_t held = fifo == &output_ ? 0 : fifo->samples.size();
    if (held != 0)
      return what + " still holds " + std::to_string(held) + (held == 1 ? " sample" : " samples");
  }
  return "";
}

std::vector<u32> tVirtualUsbCorrelatedDigital::configuration() {
  std::lock_guard guard(lock_);
  return {inputMode_, inputFlag_, outputMode_, outputFlagA_, outputFlagB_};
}

}  // namespace nSim
