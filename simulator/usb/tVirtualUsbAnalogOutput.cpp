/*
 * Incoming samples, whether loaded by request or carried by the OUT endpoint, land in one FIFO,
 * and generate() moves them to the channels' recorded levels, one update at a time. No thread of
 * its own runs the clock: a start, new samples or a lifted restraint makes the waiting updates at
 * once, on the caller's thread. A software update calls update() directly, past the stall and the
 * hold count. The request handlers, the sample sink and the readers share their state under lock_.
 * The updates answer event bits, which go to the board through raise() after lock_ is released.
 */
#include "simulator/usb/tVirtualUsbAnalogOutput.h"

#include <algorithm>
#include <array>
#include <utility>

namespace nSim {

namespace {

constexpr u8 kProgram = 8, kUncommitDAC = 9, kWriteCode = 10, kDACSetting = 11;
// outOfOrder() puts no condition on the set-up, the commit, the setting and the counter request,
// so these are taken in any state of the timing.
constexpr u8 kTimingSetUp = 8, kCommitTiming = 9, kArm = 10, kStart = 11, kStop = 12, kDisarm = 13,
             kUncommitTiming = 14, kTimingSetting = 15, kSoftwareUpdate = 16, kRuntimeValue = 17,
             kCounters = 18;
constexpr std::size_t kTimingSettings = 22;
constexpr u8 kHold = 8, kLoad = 9;
// These are separate bits, not an enumeration: raise() tests each by mask, and 0 means that
// nothing is to be raised.
constexpr u32 kFinished = 1, kRanDry = 2;
// Bits of a polled board's summary word.
constexpr u32 kSummaryFinished = 1u << 5, kSummaryRanDry = 1u << 7;
// Within the commit's settings bytes: 1 when the updates come by software.
constexpr std::size_t kSoftwareTimedByte = 12;
// The settings bytes that are flags, and the one that takes 0 to 3; the settings are the commit's
// arguments from the third on.
constexpr std::array<std::size_t, 8> kSettingsFlags{1, 2, 4, 8, 10, 12, 19, 21};
// The commit's first argument is the buffer count and its second the channel list, so settings
// byte 17 is named as argument 20 in a rejection.
constexpr std::size_t kFourWayByte = 17, kFirstSettingsArgument = 3;
constexpr u8 kFourWayLast = 3;
// The programming's bytes: whether the channel drives, its polarity (1 bipolar), the codes of its mode
// and its reference, the board's channel flag, and the mode's extra flag.
constexpr std::size_t kEnableByte = 0, kPolarityByte = 1, kModeByte = 2, kReferenceByte = 3, kFlagByte = 4,
                      kExtraByte = 5;
// A mode or reference code of 0 to 3 selects a source of the board's own; 4 to 6 another channel, the
// others taken in ascending order.
constexpr u8 kFirstChannelCode = 4, kLastCode = 6;
// The bytes of one output code, and the arm's FIFO channel when no endpoint feeds the FIFO.
constexpr std::size_t kCodeBytes = 2;
constexpr u8 kNoFIFOChannel = 0xFF;

// Most significant byte first: the bytes 0x01, 0x02 with a width of 2 give 0x0102. Reading stops
// at the end of `bytes`, so a value cut short is made of the bytes there are.
u32 big(const std::vector<u8>& bytes, std::size_t at, u32 width) {
  u32 value = 0;
  for (u32 i = 0; i < width && at + i < bytes.size(); ++i) value = (value << 8) | bytes[at + i];
  return value;
}

}  // namespace

tVirtualUsbAnalogOutput::tVirtualUsbAnalogOutput(tVirtualUsbBoard& board, u32 channels)
    : board_(board), channels_(channels) {
  // Until a commit names a list, an update from the FIFO takes one sample for each channel in
  // ascending order.
  for (u32 c = 0; c < channels; ++c) list_.push_back(c);
  // The handlers index the argument bytes by the shapes declared here: program(), for one, reads
  // its six bytes without a length check. A changed shape needs the offsets in its handler changed
  // with it.
  board.onMethods(
      kDACKey,
      {{kProgram, withBytes({}, 6)}, {kUncommitDAC, {}}, {kWriteCode, {kU8Array}}, {kDACSetting, {kU8}}},
      [this](const tUsbRequest& r, tUsbReply& reply) { onDAC(r, reply); });
  board.onMethods(kTimingKey,
                  {{kTimingSetUp, withBytes({}, 4)},
                   {kCommitTiming, withBytes({kU32, kU8Array}, kTimingSettings)},
                   {kArm, {kU32, kU32, kU32, kU32, kU8}},
                   {kStart, {kU8}},
                   {kStop, {}},
                   {kDisarm, {}},
                   {kUncommitTiming, {}},
                   {kTimingSetting, {kU8}},
                   {kSoftwareUpdate, {}},
                   {kRuntimeValue, {kU32}},
                   {kCounters, {}}},
                  [this](const tUsbRequest& r, tUsbReply& reply) { onTiming(r, reply); });
  board.onMethods(kFIFOKey, {{kHold, {kU8}}, {kLoad, {kU8Array}}},
                  [this](const tUsbRequest& r, tUsbReply& reply) { onFIFO(r, reply); });
  // The token is kept because the destructor needs it to take this sink, which captures `this`,
  // off the board again.
  sinkToken_ =
      board.onDataOut([this](u32 endpoint, std::span<const u8> transfer) { onSamples(endpoint, transfer); });
}

tVirtualUsbAnalogOutput::~tVirtualUsbAnalogOutput() { board_.removeDataOut(sinkToken_); }

void tVirtualUsbAnalogOutput::onDAC(const tUsbRequest& request, tUsbReply& reply) {
  std::lock_guard guard(lock_);
  if (request.instance >= channels_.size())
    return reply.reject("no analog output " + std::to_string(request.instance));
  tChannel& channel = channels_[request.instance];
  const std::vector<u8>& a = request.arguments;
  switch (request.method) {
    case kProgram:
      if (const std::string why = program(request.instance, a); !why.empty()) return reply.reject(why);
      break;
    case kUncommitDAC:
      // Only the flags fall. The programming bytes and the polarity stay readable, and a code
      // written from here on is recorded by no output until the channel is programmed again.
      channel.committed = false;
      channel.enabled = false;
      break;
    case kWriteCode:
      // A byte array: its length, then the code most significant byte first.
      if (a.size() != 2 + kCodeBytes)
        return reply.reject("a code of " + std::to_string(a.size() - 2) + " bytes where the board's have " +
                            std::to_string(kCodeBytes));
      // With a committed timing the code waits here for the next update; a second code written
      // before that replaces the first.
      channel.pending = static_cast<u16>(big(a, 2, kCodeBytes));
      channel.hasPending = true;
      // Without a committed timing the code reaches the output at once.
      if (!committed_) {
        drive(channel, channel.pending);
        channel.hasPending = false;
      }
      break;
    case kDACSetting:
      if (a[0] > 1) return reply.reject("a setting of " + std::to_string(a[0]) + ", neither 0 nor 1");
      break;
    default:
      break;
  }
}

// Every check comes before the first change to the channel, so a refused programming leaves the
// previous one in force. An empty string means it was taken.
std::string tVirtualUsbAnalogOutput::program(u32 instance, const std::vector<u8>& a) {
  for (const std::size_t at : {kEnableByte, kPolarityByte, kFlagByte, kExtraByte}) {
    if (a[at] > 1)
      return "byte " + std::to_string(at + 1) + " is " + std::to_string(a[at]) + ", neither 0 nor 1";
  }
  for (const std::size_t at : {kModeByte, kReferenceByte}) {
    const u32 code = a[at];
    if (code > kLastCode)
      return "byte " + std::to_string(at + 1) + " names no source: " + std::to_string(code);
    if (code < kFirstChannelCode) continue;
    const u32 nth = code - kFirstChannelCode;
    // A channel cannot name itself, so the codes skip its own number. For channel 1 of four, codes
    // 4, 5 and 6 mean channels 0, 2 and 3; for channel 0 they mean 1, 2 and 3.
    const u32 other = nth + (nth >= instance ? 1 : 0);
    if (other >= channels_.size())
      return "byte " + std::to_string(at + 1) + " names no analog output " + std::to_string(other);
  }
  tChannel& channel = channels_[instance];
  channel.programming = a;
  channel.committed = true;
  channel.enabled = a[kEnableByte] == 1;
  channel.bipolar = a[kPolarityByte] == 1;
  return {};
}

// A disabled output drives nothing: its update leaves the output as it was.
void tVirtualUsbAnalogOutput::drive(tChannel& channel, u16 code) {
  if (!channel.enabled) return;
  // The same code 0xFFFF is recorded as -1 on a bipolar output and as 65535 on a unipolar one.
  channel.seen.push_back(channel.bipolar ? i32{static_cast<i16>(code)} : i32{code});
}

// With 3 buffers, a first one of 100 updates and 50 for each other, the total is 100 + 2 * 50 =
// 200. A result of 0 means no count, and update() then never finishes the generation.
u32 tVirtualUsbAnalogOutput::total() const {
  return buffers_ == 0 ? 0 : firstBuffer_ + (buffers_ - 1) * eachBuffer_;
}

u32 tVirtualUsbAnalogOutput::update() {
  bool fromFIFO = true;
  // A single waiting code on any channel makes this a code update: only channels with a waiting
  // code change, and the FIFO keeps its samples.
  for (const tChannel& channel : channels_) fromFIFO = fromFIFO && !channel.hasPending;
  if (fromFIFO) {
    // Only a software update gets this answer, since generate() checks the hold and the FIFO
    // before it calls. Nothing is popped and the update is not counted, so it can be asked for
    // again once samples have come.
    if (held_ || fifo_.size() < list_.size()) return kRanDry;
    for (const u32 channel : list_) {
      drive(channels_[channel], fifo_.front());
      fifo_.pop_front();
    }
  } else {
    for (tChannel& channel : channels_) {
      if (!channel.hasPending) continue;
      drive(channel, channel.pending);
      channel.hasPending = false;
    }
  }
  ++updates_;
  // finished_ stays set until the next arm, so the end is reported once for each arm, even when
  // software updates go on past the total.
  if (total() != 0 && updates_ >= total() && !finished_) {
    finished_ = true;
    running_ = false;
    return kFinished;
  }
  return 0;
}

u32 tVirtualUsbAnalogOutput::generate() {
  // Every condition is checked again before each update, so a count set by holdAt() stops the loop
  // exactly there. Both events clear running_, and so one call answers at most one of them.
  while (running_ && hardwareTimed_ && !held_ && !finished_ && !stalled_ && updates_ < holdAt_) {
    if (underflowAt_ != 0 && updates_ >= underflowAt_) {
      underflowAt_ = 0;
      running_ = false;
      return kRanDry;
    }
    // Too few samples for a whole update is a wait, not an event: the loop ends and the next
    // arrival calls generate() again.
    if (fifo_.size() < list_.size()) return 0;
    if (const u32 raised = update(); raised != 0) return raised;
  }
  return 0;
}

// Called without lock_. Boards with an interrupt endpoint get an event, the others a bit in the
// summary word that stays until it is polled or cleared.
void tVirtualUsbAnalogOutput::raise(u32 events) {
  const bool interrupt = board_.hasInterruptEndpoint();
  if ((events & kFinished) != 0) {
    if (interrupt) {
      board_.raiseEvent(kTimingKey, 0, 1, 0);
    } else {
      board_.raiseSummary(kSummaryFinished);
    }
  }
  if ((events & kRanDry) != 0) {
    const u8 ranDry[] = {0, 1};
    if (interrupt) {
      board_.raiseEvent(kFIFOKey, 0, 1, 0, ranDry);
    } else {
      board_.raiseSummary(kSummaryRanDry);
    }
  }
}

// Where two conditions fail, the later reason replaces the earlier one. The request is refused
// before onTiming() has touched any state.
bool tVirtualUsbAnalogOutput::outOfOrder(u8 method, tUsbReply& reply) const {
  const char* why = nullptr;
  switch (method) {
    case kArm:
      if (!committed_) why = "the timing is not committed";
      if (started_) why = "the generation is started";
      break;
    case kStart:
      if (!armed_) why = "the timing is not armed";
      if (started_) why = "the generation is started already";
      break;
    // A generation that the board ended, or the module stopped on its end, may be stopped again.
    case kStop:
      if (!armed_) why = "the timing is not armed";
      break;
    case kSoftwareUpdate:
    case kRuntimeValue:
      if (!started_) why = "the generation is not started";
      break;
    case kDisarm:
      if (!armed_) why = "the timing is not armed";
      if (started_) why = "the generation is not stopped";
      break;
    case kUncommitTiming:
      if (!committed_) why = "the timing is not committed";
      if (armed_) why = "the timing is still armed";
      break;
    default:
      break;
  }
  if (why != nullptr) reply.refuse(kOutOfOrder, why);
  return why != nullptr;
}

void tVirtualUsbAnalogOutput::onTiming(const tUsbRequest& request, tUsbReply& reply) {
  u32 raised = 0;
  {
    std::lock_guard guard(lock_);
    const std::vector<u8>& a = request.arguments;
    if (outOfOrder(request.method, reply)) return;
    switch (request.method) {
      case kCommitTiming: {
        // Buffers less one, the list as a byte array, then the 22 settings bytes.
        const u32 length = big(a, 4, 2);
        for (u32 at = 6; at < 4 + length; ++at) {
          if (a[at] >= channels_.size()) return reply.reject("no analog output " + std::to_string(a[at]));
        }
        const u8* settings = a.data() + 4 + length;
        for (const std::size_t at : kSettingsFlags) {
          if (settings[at] > 1)
            return reply.reject("argument " + std::to_string(at + kFirstSettingsArgument) + " is " +
                                std::to_string(settings[at]) + ", neither 0 nor 1");
        }
        if (settings[kFourWayByte] > kFourWayLast)
          return reply.reject("argument " + std::to_string(kFourWayByte + kFirstSettingsArgument) + " is " +
                              std::to_string(settings[kFourWayByte]) + ", not 0 to 3");
        // A commit begins afresh, whatever the last generation left.
        committed_ = true;
        armed_ = started_ = running_ = false;
        // The request carries one less than the count, so 0 means one buffer. The value 0xFFFFFFFF
        // wraps to 0, for which total() answers 0: a generation without an end.
        buffers_ = big(a, 0, 4) + 1;
        list_.assign(a.begin() + 6, a.begin() + 4 + length);
        if (list_.empty()) {
          for (u32 c = 0; c < channels_.size(); ++c) list_.push_back(c);
        }
        hardwareTimed_ = settings[kSoftwareTimedByte] == 0;
        // Samples are dropped here and not at the arm, so those loaded between the commit and the
        // start are still there for the first updates.
        fifo_.clear();
        received_ = 0;
        break;
      }
      case kArm: {
        // Field 10 - 1, field 0 - 1, field 1 - 1, field 2, the FIFO channel.
        const u8 fifoChannel = a[16];
        if (fifoChannel != kNoFIFOChannel &&
            (fifoChannel < tVirtualUsbBoard::kFirstDataOut || fifoChannel > tVirtualUsbBoard::kLastDataOut))
          return reply.reject("no data endpoint " + std::to_string(fifoChannel));
        armed_ = true;
        // The first buffer's length is sent less one, the later buffers' length as it is; total()
        // and the counters rely on that difference.
        firstBuffer_ = big(a, 8, 4) + 1;
        eachBuffer_ = big(a, 12, 4);
        fifoChannel_ = fifoChannel;
        // The count starts afresh at the arm only. A stop followed by a start without a new arm
        // goes on from the updates already made.
        updates_ = 0;
        finished_ = false;
        // An end of the last generation that was not yet polled is not this one's.
        if (!board_.hasInterruptEndpoint()) board_.clearSummary(kSummaryFinished | kSummaryRanDry);
        break;
      }
      case kStart:
        // started_ lasts until the stop, while running_ also falls when the generation finishes or
        // runs dry; the stop is therefore still in order after either.
        started_ = running_ = true;
        // The flag is used up by one start. With a total of 200 the run breaks off after 100
        // updates; the minimum of 1 keeps the mark off 0, which stands for no underflow.
        if (std::exchange(underflow_, false) && hardwareTimed_) underflowAt_ = std::max<u32>(total() / 2, 1);
        raised = generate();
        break;
      case kStop:
        started_ = running_ = false;
        break;
      case kDisarm:
        armed_ = false;
        break;
      case kUncommitTiming:
        committed_ = armed_ = started_ = running_ = false;
        hardwareTimed_ = false;
        break;
      case kSoftwareUpdate:
        raised = update();
        break;
      case kCounters: {
        // Updates left in the current buffer and buffers left, as the firmware counts them down.
        // The first buffer is buffer 1; after it each buffer takes eachBuffer_ updates.
        const u32 done = updates_;
        u32 buffersLeft = buffers_ - 1, left = firstBuffer_ - done;
        // With 3 buffers of 100, 50 and 50 updates, 120 updates done are 20 into the second: 30
        // are left in it and 1 buffer after it, answered as 29 and 1. Before any update the answer
        // is 99 and 2.
        if (done >= firstBuffer_ && eachBuffer_ != 0) {
          const u32 later = done - firstBuffer_;
          buffersLeft = buffers_ - 2 - later / eachBuffer_;
          left = eachBuffer_ - later % eachBuffer_;
        }
        reply.u32Value(left == 0 ? 0 : left - 1).u32Value(buffersLeft).u8Value(finished_ ? 1 : 0);
        break;
      }
      default:
        break;
    }
  }
  // The inner scope has let lock_ go by now. The mutex is not recursive, so whatever the event
  // sets off on this thread may come back into this object without a deadlock.
  raise(raised);
}

void tVirtualUsbAnalogOutput::onFIFO(const tUsbRequest& request, tUsbReply& reply) {
  u32 raised = 0;
  {
    std::lock_guard guard(lock_);
    const std::vector<u8>& a = request.arguments;
    if (request.method == kHold) {
      if (a[0] > 1) return reply.reject("a hold of " + std::to_string(a[0]) + ", neither 0 nor 1");
      held_ = a[0] == 1;
      // Setting the hold makes generate() return at once; lifting it makes the updates that waited
      // meanwhile.
      raised = generate();
    } else if (request.method == kLoad && a.size() >= 2) {
      // The block arrives reversed: the last sample first, each most significant byte first.
      std::vector<u16> block;
      for (std::size_t at = 2; at + 1 < a.size(); at += 2) block.push_back(static_cast<u16>(big(a, at, 2)));
      // Inserting from the back restores the order in time: a block that arrives as s3, s2, s1 is
      // queued as s1, s2, s3, behind what the FIFO already holds.
      fifo_.insert(fifo_.end(), block.rbegin(), block.rend());
      raised = generate();
    }
  }
  raise(raised);
}

// The endpoint carries the samples as the host holds them, least significant byte first. Only the
// endpoint the arm named feeds the FIFO.
void tVirtualUsbAnalogOutput::onSamples(u32 endpoint, std::span<const u8> transfer) {
  u32 raised = 0;
  {
    std::lock_guard guard(lock_);
    if (endpoint != fifoChannel_) return;
    received_ += transfer.size();
    // The bytes 0x34, 0x12 become 0x1234, the opposite byte order to a block loaded by request.
    for (std::size_t at = 0; at + 1 < transfer.size(); at += 2)
      fifo_.push_back(static_cast<u16>(transfer[at] | (transfer[at + 1] << 8)));
    raised = generate();
  }
  raise(raised);
}

std::vector<std::vector<i32>> tVirtualUsbAnalogOutput::outputs() {
  std::lock_guard guard(lock_);
  std::vector<std::vector<i32>> out;
  for (const tChannel& channel : channels_) out.push_back(channel.seen);
  return out;
}

std::vector<u8> tVirtualUsbAnalogOutput::programming(u32 channel) {
  std::lock_guard guard(lock_);
  // Empty both for a channel the board does not have and for one never programmed.
  return channel < channels_.size() ? channels_[channel].programming : std::vector<u8>{};
}

bool tVirtualUsbAnalogOutput::committed(u32 channel) {
  std::lock_guard guard(lock_);
  return channel < channels_.size() && channels_[channel].committed;
}

u32 tVirtualUsbAnalogOutput::updates() {
  std::lock_guard guard(lock_);
  return updates_;
}

bool tVirtualUsbAnalogOutput::running() {
  std::lock_guard guard(lock_);
  return running_;
}

u32 tVirtualUsbAnalogOutput::fifoChannel() {
  std::lock_guard guard(lock_);
  return fifoChannel_;
}

u64 tVirtualUsbAnalogOutput::bytesReceived() {
  std::lock_guard guard(lock_);
  return received_;
}

void tVirtualUsbAnalogOutput::injectUnderflow() {
  std::lock_guard guard(lock_);
  underflow_ = true;
}

// The change and the updates it allows happen under one hold of lock_, so no request or transfer
// comes between them.
template <typename tChange>
void tVirtualUsbAnalogOutput::changeClock(tChange change) {
  u32 raised = 0;
  {
    std::lock_guard guard(lock_);
    change();
    raised = generate();
  }
  raise(raised);
}

void tVirtualUsbAnalogOutput::stall(bool stalled) {
  changeClock([&] { stalled_ = stalled; });
}

void tVirtualUsbAnalogOutput::holdAt(u32 updates) {
  changeClock([&] { holdAt_ = updates; });
}

u32 tVirtualUsbAnalogOutput::fifoSamples() {
  std::lock_guard guard(lock_);
  return static_cast<u32>(fifo_.size());
}

bool tVirtualUsbAnalogOutput::held() {
  std::lock_guard guard(lock_);
  return held_;
}

}  // namespace nSim
