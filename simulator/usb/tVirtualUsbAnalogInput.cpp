#include "simulator/usb/tVirtualUsbAnalogInput.h"

#include <algorithm>
#include <utility>

namespace nSim {

namespace {

constexpr u8 kAppend = 10;
constexpr u8 kBegin = 11;
constexpr u8 kEnd = 12;
constexpr u8 kArm = 9;
constexpr u8 kRead = 10;
// The timing engine: the whole configuration or its halves, arm, start, stop, disarm.
constexpr u8 kConfigure = 9;
constexpr u8 kConfigureFirst = 16;
constexpr u8 kConfigureSecond = 17;
constexpr u8 kTimingArm = 11;
constexpr u8 kTimingStart = 12;
constexpr u8 kTimingStop = 13;
constexpr u8 kTimingDisarm = 14;
// Its configuration: six u32 counts (the fifth the scans less one), a u16, then 33 u8 settings whose
// 24th says the acquisition is counted.
constexpr std::size_t kCountsBytes = 24;
constexpr std::size_t kScansAt = 16;
constexpr std::size_t kSettingsBytes = 35;
constexpr std::size_t kCountedAt = 2 + 23;
// The DMA tap: connect (u32 setting, u8 endpoint), disconnect, start, stop.
constexpr u8 kConnect = 8;
constexpr u8 kDisconnect = 9;
constexpr u8 kTapStart = 12;
constexpr u8 kTapStop = 13;
constexpr u32 kSourceMask = 0x3F;
// The summary word's bits for the tap's end with an overflow and without.
constexpr u32 kSummaryTapOverflow = 1u << 0;
constexpr u32 kSummaryTapDone = 1u << 2;
// The streaming service's grant: u32 bytes.
constexpr u8 kGrant = 8;
constexpr std::size_t kGrantArguments = 4;
// The read's arguments: u32 whole scans, u32 extra samples, u32 time-out, u16 samples per reply, u8 unit.
constexpr std::size_t kReadArguments = 15;

u32 getBig(const std::vector<u8>& bytes, std::size_t at, u32 width) {
  u32 value = 0;
  for (u32 i = 0; i < width; ++i) value = (value << 8) | bytes[at + i];
  return value;
}

}  // namespace

tVirtualUsbAnalogInput::tVirtualUsbAnalogInput(tVirtualUsbBoard& board, u32 sampleWidth,
                                               nBUSDV100::iUSBBulkStream* data)
    : board_(board), data_(data), sampleWidth_(sampleWidth) {
  for (const u8 method : {kAppend, kBegin, kEnd})
    board.onMethod(kFrontEndKey, method,
                   [this](const tUsbRequest& request, tUsbReply& reply) { frontEnd(request, reply); });
  for (const u8 method : {kArm, kRead})
    board.onMethod(kTapKey, method,
                   [this](const tUsbRequest& request, tUsbReply& reply) { tap(request, reply); });
  for (const u8 method :
       {kConfigure, kConfigureFirst, kConfigureSecond, kTimingArm, kTimingStart, kTimingStop, kTimingDisarm})
    board.onMethod(kTimingKey, method,
                   [this](const tUsbRequest& request, tUsbReply& reply) { timing(request, reply); });
  for (const u8 method : {kConnect, kDisconnect, kTapStart, kTapStop})
    board.onMethod(kDMATapKey, method,
                   [this](const tUsbRequest& request, tUsbReply& reply) { dmaTap(request, reply); });
  board.onMethod(kStreamingKey, kGrant,
                 [this](const tUsbRequest& request, tUsbReply& reply) { streaming(request, reply); });
}

u32 tVirtualUsbAnalogInput::sampleFor(u32 channel, u32 scan, u32 sampleWidth) {
  const u32 value = (channel << 10) | (scan & 0x3FF);
  return sampleWidth >= 4 ? value : value & ((1u << (8 * sampleWidth)) - 1);
}

std::vector<u32> tVirtualUsbAnalogInput::channels() {
  std::lock_guard guard(lock_);
  std::vector<u32> out;
  for (const u16 word : list_) out.push_back(word & kSourceMask);
  return out;
}

u64 tVirtualUsbAnalogInput::samplesRead() {
  std::lock_guard guard(lock_);
  return cursor_;
}

void tVirtualUsbAnalogInput::injectOverflow() {
  std::lock_guard guard(lock_);
  overflow_ = true;
}

u64 tVirtualUsbAnalogInput::scansConfigured() {
  std::lock_guard guard(lock_);
  return scans_;
}

u32 tVirtualUsbAnalogInput::dataEndpoint() {
  std::lock_guard guard(lock_);
  return endpoint_;
}

void tVirtualUsbAnalogInput::stall(bool stalled) {
  std::lock_guard guard(lock_);
  stalled_ = stalled;
}

void tVirtualUsbAnalogInput::frontEnd(const tUsbRequest& request, tUsbReply& reply) {
  std::lock_guard guard(lock_);
  const std::vector<u8>& in = request.arguments;
  if (request.method == kBegin) {
    pending_.clear();
    listOpen_ = true;
  } else if (request.method == kAppend) {
    // A u16 array: its length counts itself, then the words.
    if (!listOpen_ || in.size() < 2 || getBig(in, 0, 2) != in.size()) {
      reply.status = kNotProgrammed;
      return;
    }
    for (std::size_t at = 2; at + 2 <= in.size(); at += 2)
      pending_.push_back(static_cast<u16>(getBig(in, at, 2)));
  } else if (request.method == kEnd) {
    if (!listOpen_) {
      reply.status = kNotProgrammed;
      return;
    }
    list_.swap(pending_);
    pending_.clear();
    listOpen_ = false;
    armed_ = false;
  }
}

void tVirtualUsbAnalogInput::tap(const tUsbRequest& request, tUsbReply& reply) {
  std::lock_guard guard(lock_);
  const std::vector<u8>& in = request.arguments;
  if (request.method == kArm) {
    // Armed only for scans of the list the front end holds.
    armed_ = in.size() == 4 && !list_.empty() && getBig(in, 0, 4) == list_.size();
    cursor_ = 0;
    if (!armed_) reply.status = kNotProgrammed;
    return;
  }
  if (in.size() != kReadArguments || !armed_) {
    reply.status = kNotProgrammed;
    return;
  }
  if (stalled_) {
    reply.status = kReadTimedOut;
    return;
  }
  const u64 asked = u64{getBig(in, 0, 4)} * list_.size() + getBig(in, 4, 4);
  const u64 count = std::min<u64>(asked, getBig(in, 12, 2));
  std::vector<u8> bytes;
  for (u64 i = 0; i < count; ++i) appendSample(bytes, cursor_++);
  reply.u16Value(static_cast<u32>(count)).byteArray(bytes);
}

void tVirtualUsbAnalogInput::appendSample(std::vector<u8>& into, u64 index) const {
  const u32 value = sampleFor(list_[index % list_.size()] & kSourceMask,
                              static_cast<u32>(index / list_.size()), sampleWidth_);
  for (u32 b = sampleWidth_; b-- > 0;) into.push_back(static_cast<u8>(value >> (8 * b)));
}

void tVirtualUsbAnalogInput::timing(const tUsbRequest& request, tUsbReply& reply) {
  tSends sends;
  {
    std::lock_guard guard(lock_);
    const std::vector<u8>& in = request.arguments;
    const bool whole = request.method == kConfigure && in.size() == kCountsBytes + kSettingsBytes;
    if (whole || (request.method == kConfigureFirst && in.size() == kCountsBytes))
      scans_ = u64{getBig(in, kScansAt, 4)} + 1;
    if (whole) counted_ = in[kCountsBytes + kCountedAt] == 1;
    if (request.method == kConfigureSecond && in.size() == kSettingsBytes) counted_ = in[kCountedAt] == 1;
    if (request.method == kTimingArm) timingArmed_ = true;
    if (request.method == kTimingDisarm) timingArmed_ = false;
    if (request.method == kTimingStop) reply.u8Value(0).u8Value(0);
    if (request.method == kTimingStart) {
      // A board that was not programmed and armed does not start.
      if (!timingArmed_ || list_.empty()) {
        reply.status = kNotProgrammed;
        return;
      }
      if (!tapConnected_ || !tapStarted_ || streamFor(endpoint_) == nullptr) return;
      if (counted_) {
        const bool overflow = std::exchange(overflow_, false);
        running_ = true;
        next_ = 0;
        total_ = (overflow ? scans_ / 2 : scans_) * list_.size();
        endCode_ = overflow ? kOverflow : 0;
        pump(sends);
      } else {
        sends.stream = streamFor(endpoint_);
        for (const u32 count : std::exchange(granted_[endpoint_], {})) {
          std::vector<u8> transfer;
          for (u32 n = count / sampleWidth_; n > 0; --n) appendSample(transfer, streamed_++);
          sends.transfers.push_back(std::move(transfer));
        }
      }
    }
  }
  send(sends);
}

nBUSDV100::iUSBBulkStream* tVirtualUsbAnalogInput::streamFor(u32 endpoint) {
  if (data_ == nullptr) return nullptr;
  return endpoint == tVirtualUsbBoard::kSampleEndpoint ? data_ : &board_.dataIn(endpoint);
}

void tVirtualUsbAnalogInput::pump(tSends& sends) {
  sends.stream = streamFor(endpoint_);
  std::deque<u32>& granted = granted_[endpoint_];
  if (ended_) {
    while (!granted.empty()) {
      granted.pop_front();
      sends.transfers.emplace_back();
    }
    return;
  }
  if (!running_) return;
  while (!granted.empty() && next_ < total_) {
    std::vector<u8> transfer;
    for (u64 n = std::min<u64>(granted.front() / sampleWidth_, total_ - next_); n > 0; --n)
      appendSample(transfer, next_++);
    granted.pop_front();
    sends.transfers.push_back(std::move(transfer));
  }
  if (next_ >= total_) endData(sends, endCode_);
}

void tVirtualUsbAnalogInput::endData(tSends& sends, i32 end) {
  const bool acquired = running_;
  running_ = false;
  ended_ = true;
  pump(sends);
  sends.ended = acquired;
  sends.end = end;
}

// The host reads the data endpoint on a thread of its own; the end event follows the last transfer.
void tVirtualUsbAnalogInput::send(tSends& sends) {
  nERTRC100::tStatus2 sent;
  if (sends.stream != nullptr) {
    for (const std::vector<u8>& transfer : sends.transfers) sends.stream->write(transfer, sent);
  }
  if (!sends.ended) return;
  // A board whose events are polled reports the tap's end as a bit of its summary word.
  if (board_.hasInterruptEndpoint()) {
    board_.raiseEvent(kDMATapKey, 0, kDMATapEvent, sends.end);
  } else {
    board_.raiseSummary(sends.end == kOverflow ? kSummaryTapOverflow : kSummaryTapDone);
  }
}

void tVirtualUsbAnalogInput::dmaTap(const tUsbRequest& request, tUsbReply& reply) {
  tSends sends;
  {
    std::lock_guard guard(lock_);
    const std::vector<u8>& in = request.arguments;
    if (request.method == kConnect) {
      if (in.size() != 5) {
        reply.status = kNotProgrammed;
        return;
      }
      tapConnected_ = true;
      endpoint_ = in[4];
      // A new run: what an earlier one left on the endpoint goes.
      granted_[endpoint_].clear();
      if (data_ != nullptr) board_.dropData(endpoint_);
      ended_ = false;
    } else if (request.method == kDisconnect) {
      tapConnected_ = false;
    } else if (request.method == kTapStart) {
      tapStarted_ = tapConnected_;
      streamed_ = 0;
      ended_ = false;
      // An end of the last acquisition that was not yet polled is not this one's.
      if (!board_.hasInterruptEndpoint()) board_.clearSummary(kSummaryTapDone | kSummaryTapOverflow);
      if (!tapStarted_) reply.status = kNotProgrammed;
    } else if (request.method == kTapStop) {
      tapStarted_ = false;
      // What was granted and not sent is answered empty, and a counted acquisition ends without its event.
      if (tapConnected_) {
        running_ = false;
        ended_ = true;
        pump(sends);
      }
    }
  }
  send(sends);
}

void tVirtualUsbAnalogInput::streaming(const tUsbRequest& request, tUsbReply& reply) {
  tSends sends;
  {
    std::lock_guard guard(lock_);
    if (request.arguments.size() != kGrantArguments) {
      reply.status = kNotProgrammed;
      return;
    }
    granted_[request.instance].push_back(getBig(request.arguments, 0, 4));
    if (tapConnected_ && request.instance == endpoint_) pump(sends);
  }
  send(sends);
}

}  // namespace nSim
