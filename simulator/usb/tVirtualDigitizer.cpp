/*
 * Simulates a digitizer on top of the register file: register writes start a run, set the sample
 * counts and drive a handshake, while separate board methods serve the state, two EEPROM regions
 * and the sample data. A run makes a record available, state polls count its busy time down, and
 * serveData gives samples once that count is 0. The setters change what later requests see, some
 * of them for one request only. State shared between these paths is guarded by lock_.
 */
#include "simulator/usb/tVirtualDigitizer.h"

#include <algorithm>
#include <utility>

#include "platform/ertrc/statusCodes.h"

namespace nSim {

namespace {
constexpr u32 kRunControl = 0x04;
constexpr u32 kPostCount = 0x08;
constexpr u32 kPreCount = 0x0C;
constexpr u32 kHandshake = 0x4C;
constexpr u32 kSensor = 0x10C;
constexpr u32 kSensorBit = 1u << 29;

// Reads the bytes at `at` and `at + 1` without a bounds check, so the caller needs both to exist.
u32 bigEndian16(const std::vector<u8>& bytes, std::size_t at) {
  return (u32{bytes[at]} << 8) | bytes[at + 1];
}
}  // namespace

tVirtualDigitizer::tVirtualDigitizer(tVirtualUsbBoard& board) {
  for (u32 address = 0; address < kFirstRegionSize; ++address) first_.push_back(storedByte(0, address));
  for (u32 address = 0; address < kSecondRegionSize; ++address) second_.push_back(storedByte(1, address));
  file_.serve(board);
  // The register file calls both hooks while holding its own lock, and they then take lock_. Code
  // that holds lock_ must therefore not call into file_, or two threads could wait for each other.
  file_.setReadSide([this](u32 address, u32) { return readSide(address); });
  file_.setWriteObserver([this](u32 address, u32 value) { written(address, value); });
  board.onMethod(kDigitizerKey, kStateMethod, {},
                 [this](const tUsbRequest&, tUsbReply& reply) { serveState(reply); });
  // Each of the two regions: read (address, count), write (address, bytes).
  board.onMethods(kEEPROMKey,
                  {{0, {kU16, kU16}}, {1, {kU16, kU8Array}}, {2, {kU16, kU16}}, {3, {kU16, kU8Array}}},
                  [this](const tUsbRequest& request, tUsbReply& reply) { serveEEPROM(request, reply); });
  board.onMethod(kDataFetchKey, kDataFetchMethod, {kU16, kU16},
                 [this](const tUsbRequest& request, tUsbReply& reply) { serveData(request, reply); });
}

void tVirtualDigitizer::setBusyPolls(u32 polls) {
  std::scoped_lock guard(lock_);
  busyPolls_ = polls;
}
void tVirtualDigitizer::holdBusy(bool busyForever) {
  std::scoped_lock guard(lock_);
  busyForever_ = busyForever;
}
void tVirtualDigitizer::setErrorFlag(u8 error) {
  std::scoped_lock guard(lock_);
  error_ = error;
}
void tVirtualDigitizer::setHandshakeWrites(u32 writes) {
  std::scoped_lock guard(lock_);
  handshakeWrites_ = writes;
}
void tVirtualDigitizer::setTemperatureCode(u32 code) {
  std::scoped_lock guard(lock_);
  temperature_ = code & 0x3FF;
}
void tVirtualDigitizer::discardRecord() {
  std::scoped_lock guard(lock_);
  // The state then reports no record and data requests return no samples until the next run
  // starts.
  acquired_ = false;
}
void tVirtualDigitizer::corruptNextWrite() {
  std::scoped_lock guard(lock_);
  corrupt_ = true;
}
void tVirtualDigitizer::shortenNextRead(u32 fewer) {
  std::scoped_lock guard(lock_);
  shorten_ = fewer;
}
void tVirtualDigitizer::overstateNextReply(u32 extra) {
  std::scoped_lock guard(lock_);
  overstate_ = extra;
}
void tVirtualDigitizer::onStatePoll(std::function<void()> poll) {
  std::scoped_lock guard(lock_);
  poll_ = std::move(poll);
}
u32 tVirtualDigitizer::statePolls() {
  std::scoped_lock guard(lock_);
  return statePolls_;
}
u32 tVirtualDigitizer::dataRequests() {
  std::scoped_lock guard(lock_);
  return dataRequests_;
}

std::optional<u32> tVirtualDigitizer::readSide(u32 address) {
  std::scoped_lock guard(lock_);
  if (address == kHandshake) return handshakeLeft_ != 0 ? 1 : 0;
  // The 10-bit code sits in bits 21 to 30, so code 1 reads as 0x00200000. While bit 29 of the last
  // word written is set, the register reads all ones instead.
  if (address == kSensor) return (sensorWord_ & kSensorBit) != 0 ? 0xFFFFFFFF : temperature_ << 21;
  return std::nullopt;
}

void tVirtualDigitizer::written(u32 address, u32 value) {
  std::scoped_lock guard(lock_);
  switch (address) {
    case kRunControl:
      if ((value & 1) != 0) {
        acquired_ = true;
        // The busy count is copied at the start, so setBusyPolls affects the next run and not the
        // current one.
        pollsLeft_ = busyPolls_;
      } else {
        // Stopping ends the countdown but keeps acquired_, so an existing record can be fetched at
        // once.
        pollsLeft_ = 0;
      }
      break;
    case kPostCount:
    case kPreCount:
      (address == kPostCount ? pendingPost_ : pendingPre_) = value;
      // Writing either count restarts the handshake. With handshakeWrites_ at 2, the register
      // reads 1 until bit 0 has been written twice, and only then do both pending counts take
      // effect; with 0 they do so immediately.
      handshakeLeft_ = handshakeWrites_;
      if (handshakeLeft_ == 0) takeCounts();
      break;
    case kHandshake:
      if ((value & 1) != 0 && handshakeLeft_ != 0 && --handshakeLeft_ == 0) takeCounts();
      break;
    case kSensor:
      sensorWord_ = value;
      break;
    default:
      break;
  }
}

// Called with lock_ already held.
void tVirtualDigitizer::takeCounts() {
  postWord_ = pendingPost_;
  preWord_ = pendingPre_;
}

void tVirtualDigitizer::serveState(tUsbReply& reply) {
  std::function<void()> poll;
  {
    std::scoped_lock guard(lock_);
    ++statePolls_;
    // Busy is decided before the countdown: with two busy polls the answers are 1, 1, 0.
    const bool busy = busyForever_ || pollsLeft_ != 0;
    if (pollsLeft_ != 0) --pollsLeft_;
    reply.u8Value(busy ? 1 : 0).u8Value(error_).u32Value(acquired_ ? 1 : 0);
    poll = poll_;
  }
  // The callback runs on a copy after the lock is released, so it may call the setters, which take
  // lock_ themselves.
  if (poll) poll();
}

void tVirtualDigitizer::serveEEPROM(const tUsbRequest& request, tUsbReply& reply) {
  const std::vector<u8>& arguments = request.arguments;
  std::scoped_lock guard(lock_);
  // Methods 0 and 1 serve the second region, 2 and 3 the first; the odd ones write.
  std::vector<u8>& bytes = request.method <= 1 ? second_ : first_;
  const bool write = request.method == 1 || request.method == 3;
  const u32 address = bigEndian16(arguments, 0);
  if (!write) {
    const u32 count = bigEndian16(arguments, 2);
    if (address + count > bytes.size()) return reply.reject("a read past the region's end");
    // A read of 16 bytes shortened by 4 returns 12, and a larger cut than the count returns none.
    // The exchange uses the cut up, while a read rejected above leaves it pending.
    const u32 given = count - std::min(count, std::exchange(shorten_, 0));
    reply.byteArray(std::span<const u8>(bytes).subspan(address, given));
    return;
  }
  const u32 length = bigEndian16(arguments, 2);
  if (address + length - 2 > bytes.size()) return reply.reject("a write past the region's end");
  std::copy(arguments.begin() + 4, arguments.end(), bytes.begin() + address);
  // The length includes its own two bytes, so length 6 at address 0x10 fills 0x10 to 0x13, and the
  // inverted byte is the last, 0x13.
  if (std::exchange(corrupt_, false) && length > 2) bytes[address + length - 3] ^= 0xFF;
}

// Samples [N - offset, N - offset + count) of the record, as many of them as it holds.
void tVirtualDigitizer::serveData(const tUsbRequest& request, tUsbReply& reply) {
  const std::vector<u8>& arguments = request.arguments;
  std::scoped_lock guard(lock_);
  ++dataRequests_;
  const u32 count = bigEndian16(arguments, 0);
  const u32 offset = bigEndian16(arguments, 2);
  // Each count word stands for one sample more than its value: 99 and 19 make 120 samples.
  const u32 samples = acquired_ && pollsLeft_ == 0 && !busyForever_ ? postWord_ + 1 + preWord_ + 1 : 0;
  const u32 first = offset <= samples ? samples - offset : samples;
  // Of 120 samples, offset 30 starts at 90, so a request for 50 gets 30. An offset beyond the
  // record gets none.
  const u32 returned = std::min(count, samples - first);
  std::vector<u8> bytes;
  for (u32 i = 0; i < returned; ++i) {
    const u16 sample = waveform(first + i);
    bytes.push_back(static_cast<u8>(sample >> 8));
    bytes.push_back(static_cast<u8>(sample));
  }
  // Only the count word is overstated; the byte array keeps its true length, so the two disagree
  // for one reply.
  reply.u16Value(returned + std::exchange(overstate_, 0)).byteArray(bytes);
}

}  // namespace nSim
