#include "simulator/usb/tVirtualUsbAnalogInput.h"

#include <algorithm>
#include <utility>

namespace nSim {

namespace {

// The subsystem's configure: converter mode (0, 2 or 3), converter option (0 or 1), two timing values.
constexpr u8 kSubsystemConfigure = 8;
// The converter and the FIFO: commit, arm, disarm, uncommit, and the request that sets them up anew.
constexpr u8 kConverterCommit = 8, kConverterArm = 9, kConverterDisarm = 10, kConverterUncommit = 11,
             kConverterInit = 12;
constexpr u8 kFIFOInit = 8, kFIFOCommit = 9, kFIFOArm = 10, kFIFODisarm = 11, kFIFOUncommit = 12,
             kFIFOClear = 13;
// The analog trigger: program (device value, two trigger words, two codes), reset, arm (option 0 or 1).
constexpr u8 kTriggerProgram = 8, kTriggerReset = 9, kTriggerArm = 10;
constexpr u8 kTapInit = 8;
constexpr u8 kTimingInit = 8, kTimingReload = 10, kTimingUncommit = 15;
constexpr u8 kTimeUnits = 7;
// The front end: the list-wide setting (0 or 1), a special configuration of eight values, which this
// board does not model, and the switch (0 or 1) of input 16 or 17.
constexpr u8 kListSetting = 8, kSpecial = 9, kSwitch = 13;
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
constexpr std::size_t kTimingFlags = 4;
// The summary word's bits for the tap's end with an overflow and without.
constexpr u32 kSummaryTapOverflow = 1u << 0;
constexpr u32 kSummaryTapDone = 1u << 2;
// The streaming service's grant: u32 bytes.
constexpr u8 kGrant = 8;

u32 getBig(const std::vector<u8>& bytes, std::size_t at, u32 width) {
  u32 value = 0;
  for (u32 i = 0; i < width; ++i) value = (value << 8) | bytes[at + i];
  return value;
}

}  // namespace

tVirtualUsbAnalogInput::tVirtualUsbAnalogInput(tVirtualUsbBoard& board, u32 sampleWidth,
                                               nBUSDV100::iUSBBulkStream* data)
    : board_(board), data_(data), sampleWidth_(sampleWidth) {
  const auto to = [this](void (tVirtualUsbAnalogInput::*handler)(const tUsbRequest&, tUsbReply&)) {
    return
        [this, handler](const tUsbRequest& request, tUsbReply& reply) { (this->*handler)(request, reply); };
  };
  board.onMethods(kSubsystemKey, {{kSubsystemConfigure, {kU8, kU8, kU8, kU8}}},
                  to(&tVirtualUsbAnalogInput::subsystem));
  board.onMethods(kConverterKey,
                  {{kConverterCommit, {}},
                   {kConverterArm, {}},
                   {kConverterDisarm, {}},
                   {kConverterUncommit, {}},
                   {kConverterInit, {}}},
                  to(&tVirtualUsbAnalogInput::converter));
  board.onMethods(kFIFOKey,
                  {{kFIFOInit, {}},
                   {kFIFOCommit, {kU32}},
                   {kFIFOArm, {}},
                   {kFIFODisarm, {}},
                   {kFIFOUncommit, {}},
                   {kFIFOClear, {}}},
                  to(&tVirtualUsbAnalogInput::fifo));
  board.onMethods(
      kTriggerKey,
      {{kTriggerProgram, {kU32, kU16, kU16, kU8, kU8}}, {kTriggerReset, {}}, {kTriggerArm, {kU8}}},
      to(&tVirtualUsbAnalogInput::trigger));
  board.onMethods(kFrontEndKey,
                  {{kListSetting, {kU8}},
                   {kSpecial, withBytes({}, 8)},
                   {kAppend, {kU16Array}},
                   {kBegin, {}},
                   {kEnd, {}},
                   {kSwitch, {kU8, kU8}}},
                  to(&tVirtualUsbAnalogInput::frontEnd));
  board.onMethods(kTapKey, {{kTapInit, {}}, {kArm, {kU32}}, {kRead, {kU32, kU32, kU32, kU16, kU8}}},
                  to(&tVirtualUsbAnalogInput::tap));
  const tUsbSignature counts(kCountsBytes / 4, kU32);
  const tUsbSignature settings = withBytes({kU16}, kSettingsBytes - 2);
  tUsbSignature whole = counts;
  whole.insert(whole.end(), settings.begin(), settings.end());
  board.onMethods(kTimingKey,
                  {{kTimingInit, {}},
                   {kConfigure, whole},
                   {kTimingReload, {}},
                   {kTimingArm, {kU8, kU8, kU8, kU8}},
                   {kTimingStart, {}},
                   {kTimingStop, {}},
                   {kTimingDisarm, {}},
                   {kTimingUncommit, {}},
                   {kConfigureFirst, counts},
                   {kConfigureSecond, settings}},
                  to(&tVirtualUsbAnalogInput::timing));
  board.onMethods(kDMATapKey, {{kConnect, {kU32, kU8}}, {kDisconnect, {}}, {kTapStart, {}}, {kTapStop, {}}},
                  to(&tVirtualUsbAnalogInput::dmaTap));
  board.onMethods(kStreamingKey, {{kGrant, {kU32}}}, to(&tVirtualUsbAnalogInput::streaming));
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

void tVirtualUsbAnalogInput::setInputs(u32 count, bool switched) {
  std::lock_guard guard(lock_);
  inputs_ = count;
  switched_ = switched;
}

const u8* tVirtualUsbAnalogInput::switchOf(u32 source) const {
  const auto* input = std::find(kSwitchedInputs.begin(), kSwitchedInputs.end(), source);
  if (!switched_ || input == kSwitchedInputs.end()) return nullptr;
  return &switches_[static_cast<std::size_t>(input - kSwitchedInputs.begin())];
}

bool tVirtualUsbAnalogInput::hasInput(u32 source) const {
  return source < inputs_ || switchOf(source) != nullptr;
}

std::array<u8, 2> tVirtualUsbAnalogInput::switches() {
  std::lock_guard guard(lock_);
  return switches_;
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

tVirtualUsbAnalogInput::tStreamed tVirtualUsbAnalogInput::streamed() {
  std::lock_guard guard(lock_);
  const u64 perScan = std::max<u64>(list_.size(), 1);
  tStreamed streamed{.connected = tapConnected_, .running = running_, .endSent = endSent_};
  if (counted_) {
    streamed.scans = next_ / perScan;
    streamed.counted = scans_;
  } else {
    streamed.scans = streamed_ / perScan;
  }
  return streamed;
}

u32 tVirtualUsbAnalogInput::dataEndpoint() {
  std::lock_guard guard(lock_);
  return endpoint_;
}

void tVirtualUsbAnalogInput::stall(bool stalled) {
  std::lock_guard guard(lock_);
  stalled_ = stalled;
}

void tVirtualUsbAnalogInput::subsystem(const tUsbRequest& request, tUsbReply& reply) {
  const std::vector<u8>& in = request.arguments;
  if (in[0] != 0 && in[0] != 2 && in[0] != 3)
    return reply.reject("no converter mode " + std::to_string(in[0]));
  if (in[1] > 1) return reply.reject("no converter option " + std::to_string(in[1]));
  std::lock_guard guard(lock_);
  configured_ = true;
}

void tVirtualUsbAnalogInput::converter(const tUsbRequest& request, tUsbReply& reply) {
  std::lock_guard guard(lock_);
  switch (request.method) {
    case kConverterUncommit:
      if (!converterCommitted_) return reply.refuse(kNotProgrammed, "the converter is not committed");
      converterCommitted_ = converterArmed_ = false;
      break;
    case kConverterInit:
      converterCommitted_ = converterArmed_ = false;
      break;
    case kConverterCommit:
      if (!configured_) return reply.refuse(kNotProgrammed, "the converter's subsystem is not configured");
      converterCommitted_ = true;
      break;
    case kConverterArm:
      if (!converterCommitted_) return reply.refuse(kNotProgrammed, "the converter is not committed");
      converterArmed_ = true;
      break;
    default:
      if (!converterArmed_) return reply.refuse(kNotProgrammed, "the converter is not armed");
      converterArmed_ = false;
      break;
  }
}

void tVirtualUsbAnalogInput::fifo(const tUsbRequest& request, tUsbReply& reply) {
  std::lock_guard guard(lock_);
  switch (request.method) {
    case kFIFOInit:
    case kFIFOUncommit:
      fifoWidth_ = 0;
      fifoArmed_ = false;
      break;
    case kFIFOCommit: {
      const u32 width = getBig(request.arguments, 0, 4);
      if (width != sampleWidth_)
        return reply.reject("a sample width of " + std::to_string(width) + " bytes, the converter's is " +
                            std::to_string(sampleWidth_));
      fifoWidth_ = width;
      break;
    }
    case kFIFOArm:
      if (fifoWidth_ == 0) return reply.refuse(kNotProgrammed, "the FIFO is not committed");
      if (fifoArmed_) return reply.refuse(kNotProgrammed, "the FIFO is armed already");
      fifoArmed_ = true;
      break;
    case kFIFODisarm:
      if (!fifoArmed_) return reply.refuse(kNotProgrammed, "the FIFO is not armed");
      fifoArmed_ = false;
      break;
    default:
      break;
  }
}

void tVirtualUsbAnalogInput::trigger(const tUsbRequest& request, tUsbReply& reply) {
  std::lock_guard guard(lock_);
  if (request.method == kTriggerProgram) {
    triggerProgrammed_ = true;
  } else if (request.method == kTriggerReset) {
    triggerProgrammed_ = triggerArmed_ = false;
  } else if (request.arguments[0] > 1) {
    reply.reject("no arm option " + std::to_string(request.arguments[0]));
  } else if (!triggerProgrammed_) {
    reply.refuse(kNotProgrammed, "the analog trigger is not programmed");
  } else {
    triggerArmed_ = true;
  }
}

std::string tVirtualUsbAnalogInput::notConverting() const {
  if (!converterArmed_) return "the converter is not armed";
  if (!fifoArmed_) return "the FIFO is not armed";
  return {};
}

void tVirtualUsbAnalogInput::frontEnd(const tUsbRequest& request, tUsbReply& reply) {
  std::lock_guard guard(lock_);
  const std::vector<u8>& in = request.arguments;
  if (request.method == kListSetting || request.method == kSwitch) {
    const u8 value = in.back();
    if (value > 1) return reply.reject("a setting of " + std::to_string(value) + ", neither 0 nor 1");
    if (request.method == kListSetting) return;
    const u8* input = switchOf(in[0]);
    if (input == nullptr) return reply.reject("no switch at input " + std::to_string(in[0]));
    switches_[static_cast<std::size_t>(input - switches_.data())] = value;
  } else if (request.method == kBegin) {
    pending_.clear();
    listOpen_ = true;
  } else if (request.method == kAppend) {
    if (!listOpen_) return reply.refuse(kNotProgrammed, "no channel list is begun");
    for (std::size_t at = 2; at + 2 <= in.size(); at += 2) {
      if (const u32 source = getBig(in, at, 2) & kSourceMask; !hasInput(source))
        return reply.reject("no input " + std::to_string(source));
    }
    for (std::size_t at = 2; at + 2 <= in.size(); at += 2)
      pending_.push_back(static_cast<u16>(getBig(in, at, 2)));
  } else if (request.method == kEnd) {
    if (!listOpen_) return reply.refuse(kNotProgrammed, "no channel list is begun");
    list_.swap(pending_);
    pending_.clear();
    listOpen_ = false;
    armed_ = false;
  }
}

void tVirtualUsbAnalogInput::tap(const tUsbRequest& request, tUsbReply& reply) {
  std::lock_guard guard(lock_);
  const std::vector<u8>& in = request.arguments;
  if (request.method == kTapInit) {
    armed_ = false;
    return;
  }
  if (request.method == kArm) {
    // Armed only for scans of the list the front end holds.
    armed_ = !list_.empty() && getBig(in, 0, 4) == list_.size();
    cursor_ = 0;
    if (!armed_)
      reply.reject("scans of " + std::to_string(getBig(in, 0, 4)) + " samples, the channel list holds " +
                   std::to_string(list_.size()));
    return;
  }
  if (!armed_) return reply.refuse(kNotProgrammed, "the immediate tap is not armed");
  if (in[14] >= kTimeUnits) return reply.reject("no time unit " + std::to_string(in[14]));
  if (getBig(in, 4, 4) >= list_.size())
    return reply.reject(std::to_string(getBig(in, 4, 4)) + " samples beyond the scans, a scan holds " +
                        std::to_string(list_.size()));
  if (const std::string why = notConverting(); !why.empty()) return reply.refuse(kNotProgrammed, why);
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
  const u32 source = list_[index % list_.size()] & kSourceMask;
  const u8* theSwitch = switchOf(source);
  const u32 value = theSwitch != nullptr && *theSwitch == 0
                        ? 0
                        : sampleFor(source, static_cast<u32>(index / list_.size()), sampleWidth_);
  for (u32 b = sampleWidth_; b-- > 0;) into.push_back(static_cast<u8>(value >> (8 * b)));
}

void tVirtualUsbAnalogInput::timing(const tUsbRequest& request, tUsbReply& reply) {
  tSends sends;
  {
    std::lock_guard guard(lock_);
    const std::vector<u8>& in = request.arguments;
    const bool whole = request.method == kConfigure;
    if (whole || request.method == kConfigureFirst) scans_ = u64{getBig(in, kScansAt, 4)} + 1;
    if (whole) counted_ = in[kCountsBytes + kCountedAt] == 1;
    if (request.method == kConfigureSecond) counted_ = in[kCountedAt] == 1;
    if (whole || request.method == kConfigureSecond) timingConfigured_ = true;
    const bool needsConfiguration =
        request.method == kTimingReload || request.method == kTimingArm || request.method == kTimingUncommit;
    if (needsConfiguration && !timingConfigured_)
      return reply.refuse(kNotProgrammed, "the timing engine is not configured");
    if (request.method == kTimingInit || request.method == kTimingUncommit)
      timingConfigured_ = timingArmed_ = false;
    if (request.method == kTimingArm) {
      if (std::any_of(in.begin(), in.begin() + kTimingFlags, [](u8 flag) { return flag > 1; }))
        return reply.reject("an arm flag that is neither 0 nor 1");
      timingArmed_ = true;
    }
    if (request.method == kTimingDisarm) {
      if (!timingArmed_) return reply.refuse(kNotProgrammed, "the timing engine is not armed");
      timingArmed_ = false;
    }
    if (request.method == kTimingStop) reply.u8Value(0).u8Value(0);
    if (request.method == kTimingStart) {
      // A board that was not programmed and armed does not start.
      if (!timingArmed_) return reply.refuse(kNotProgrammed, "the timing engine is not armed");
      if (list_.empty()) return reply.refuse(kNotProgrammed, "no channel list");
      if (const std::string why = notConverting(); !why.empty()) return reply.refuse(kNotProgrammed, why);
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
  // Once the host has let a new reader wait on the endpoint, the run that ended has no reader left: what
  // is granted from then on is a new arm's and waits for the next start.
  if (ended_ && board_.readersOf(endpoint_) != endedReaders_) ended_ = false;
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
  markEnded();
  pump(sends);
  sends.ended = acquired;
  endSent_ = endSent_ || acquired;
  sends.end = end;
}

void tVirtualUsbAnalogInput::markEnded() {
  ended_ = true;
  endedReaders_ = board_.readersOf(endpoint_);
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
      if (!tVirtualUsbBoard::isDataInEndpoint(in[4]))
        return reply.reject("no data endpoint " + std::to_string(in[4]));
      tapConnected_ = true;
      tapStarted_ = false;
      endpoint_ = in[4];
      // A new run: what an earlier one left on the endpoint goes.
      granted_[endpoint_].clear();
      if (data_ != nullptr) board_.dropData(endpoint_);
      ended_ = false;
    } else if (request.method == kDisconnect) {
      if (tapStarted_) return reply.refuse(kNotProgrammed, "the DMA tap is still started");
      tapConnected_ = false;
    } else if (request.method == kTapStart) {
      tapStarted_ = tapConnected_;
      streamed_ = 0;
      ended_ = endSent_ = false;
      if (!running_) total_ = next_ = 0;
      // An end of the last acquisition that was not yet polled is not this one's.
      if (!board_.hasInterruptEndpoint()) board_.clearSummary(kSummaryTapDone | kSummaryTapOverflow);
      if (!tapStarted_) reply.refuse(kNotProgrammed, "the DMA tap is not connected");
    } else if (request.method == kTapStop) {
      if (!tapStarted_) return reply.refuse(kNotProgrammed, "the DMA tap is not started");
      tapStarted_ = false;
      // What was granted and not sent is answered empty, and a counted acquisition ends without its event.
      if (tapConnected_) {
        running_ = false;
        markEnded();
        pump(sends);
      }
    }
  }
  send(sends);
}

void tVirtualUsbAnalogInput::streaming(const tUsbRequest& request, tUsbReply& /*reply*/) {
  tSends sends;
  {
    std::lock_guard guard(lock_);
    granted_[request.instance].push_back(getBig(request.arguments, 0, 4));
    if (tapConnected_ && request.instance == endpoint_) pump(sends);
  }
  send(sends);
}

}  // namespace nSim
