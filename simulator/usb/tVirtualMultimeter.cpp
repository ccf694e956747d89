/*
 * Serves the multimeter's action bits and data memory from board handlers, with a thread of its
 * own for reads that cannot be answered yet. A read that finds no reading is parked in waiting_
 * and its reply marked held; serve() later answers it through the board. A condition variable ties
 * the sides together: changes that can end a wait are made under the lock and then notified. A
 * reading needs the function written, the configure bit set and then the measure bit set.
 */
#include "simulator/usb/tVirtualMultimeter.h"

#include <string>
#include <utility>

#include "platform/ertrc/statusCodes.h"
#include "platform/kosva/tClock.h"

namespace nSim {

namespace {

constexpr u8 kReset = 9, kPrepare = 10, kSet = 12, kWaitFor = 13;
constexpr u8 kRead = 10, kWrite = 11;
constexpr u32 kMeasureBit = 1, kConfigureBit = 2;
// The multimeter's cartridge has these two action bits and no other.
constexpr u32 kActionBits = kMeasureBit | kConfigureBit;
constexpr u32 kReadingWord = 0, kFunctionWord = 4;
constexpr u32 kEndless = 0xFFFFFFFF;
constexpr u64 kNsPerMs = 1000000;

u32 wordAt(const std::vector<u8>& bytes, std::size_t at, u32 width) {
  u32 value = 0;
  for (u32 i = 0; i < width; ++i) value = value << 8 | (at + i < bytes.size() ? bytes[at + i] : 0);
  return value;
}

void u32Array(tUsbReply& reply, std::initializer_list<u32> values) {
  // The length is 4 bytes a word plus 2: one reading is announced as 6, none as 2. A write must
  // announce its single word as 6 in the same way.
  reply.u32Value(static_cast<u32>(4 * values.size() + 2));
  for (u32 value : values) reply.u32Value(value);
}

}  // namespace

tVirtualMultimeter::tVirtualMultimeter(tVirtualUsbBoard& board) : board_(board) {
  board.onMethods(kActionBitKey,
                  {{kReset, {kU32}}, {kPrepare, {kU32}}, {kSet, {kU32}}, {kWaitFor, {kU32, kU32}}},
                  [this](const tUsbRequest& r, tUsbReply& reply) { onActionBit(r, reply); });
  board.onMethods(kDataMemoryKey, {{kRead, {kU16, kU16}}, {kWrite, {kU16, kU16, kU32Array}}},
                  [this](const tUsbRequest& r, tUsbReply& reply) { onDataMemory(r, reply); });
  // Started last, when the members the thread uses are initialised and the handlers are in place.
  server_ = std::thread([this] { serve(); });
}

tVirtualMultimeter::~tVirtualMultimeter() {
  {
    // Set under the lock so that serve() cannot miss it between testing its condition and going to
    // sleep. The block releases the lock before the join, as the thread needs it to leave its
    // wait.
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  server_.join();
}

void tVirtualMultimeter::onActionBit(const tUsbRequest& request, tUsbReply& reply) {
  const u32 bits = wordAt(request.arguments, 0, 4);
  // Unknown bits reject the whole request before any state changes, even when known bits are set
  // beside them.
  if ((bits & ~kActionBits) != 0)
    return reply.reject("action bits " + std::to_string(bits) + ", the cartridge has bits 1 and 2");
  std::lock_guard guard(lock_);
  switch (request.method) {
    case kReset:
      ++resets_;
      // A reset does all that a prepare does and also ends the configuration.
      configured_ = false;
      [[fallthrough]];
    case kPrepare:
      bits_ &= ~bits;
      // Drops a parked read whichever bits were named; the notification below wakes serve(), which
      // then finds nothing to answer.
      waiting_.reset();
      break;
    case kSet:
      bits_ |= bits;
      // The function must be written before this bit is set. With function 0 the bit leaves the
      // multimeter unconfigured, even if it was configured before.
      if ((bits & kConfigureBit) != 0) configured_ = function_ != 0;
      break;
    default:
      // A wait request does not block here; it leaves its window for serve() to apply to a read
      // that parks.
      if ((bits & kMeasureBit) != 0) window_ = wordAt(request.arguments, 4, 4);
      break;
  }
  changed_.notify_all();
}

void tVirtualMultimeter::onDataMemory(const tUsbRequest& request, tUsbReply& reply) {
  const u32 address = wordAt(request.arguments, 0, 2);
  const u32 count = wordAt(request.arguments, 2, 2);
  std::unique_lock lock(lock_);
  if (request.method == kWrite) {
    const u32 length = wordAt(request.arguments, 4, 4);
    // The one accepted write is 12 bytes long: address 2, count 2, array length 4 and the word 4.
    if (address != kFunctionWord || count != 1 || length != 6 || request.arguments.size() != 12) {
      return reply.refuse(nERTRC100::kStatusInvalidRequest,
                          "a write of " + std::to_string(count) + " words at word " +
                              std::to_string(address) +
                              ", where the multimeter takes its function as 1 word at word 4");
    }
    function_ = wordAt(request.arguments, 8, 4);
    return;
  }
  if (address != kReadingWord || count != 1) {
    return reply.refuse(nERTRC100::kStatusInvalidRequest,
                        "a read of " + std::to_string(count) + " words at word " + std::to_string(address) +
                            ", where the multimeter's reading is 1 word at word 0");
  }
  if (!configured_) return reply.refuse(nERTRC100::kStatusInvalidRequest, "the multimeter is not configured");
  if ((bits_ & kMeasureBit) == 0)
    return reply.refuse(nERTRC100::kStatusInvalidRequest, "no measurement was asked for");
  // The flag is used up by the first read that gets this far; refused reads above leave it set.
  // The measure bit is cleared as after a real reading.
  if (std::exchange(emptyNext_, false)) {
    bits_ &= ~kMeasureBit;
    u32Array(reply, {});
    return;
  }
  if (readings_.empty()) {
    // The request is copied because serve() needs it to address the answer after this handler has
    // returned.
    waiting_ = request;
    reply.held = true;
    changed_.notify_all();
    return;
  }
  const u32 ms = measuringMs_;
  // Sleeping without the lock lets test calls and other requests through while the measuring time
  // passes.
  lock.unlock();
  nKOSVA::clock().sleepNs(u64{ms} * kNsPerMs);
  lock.lock();
  measure(reply);
}

// Needs lock_ held and a reading in the queue. Clearing the measure bit makes the next read need a
// new start.
void tVirtualMultimeter::measure(tUsbReply& reply) {
  bits_ &= ~kMeasureBit;
  const u32 reading = readings_.front();
  readings_.pop_front();
  u32Array(reply, {reading});
}

// Answers the read that waits: with a reading once one is supplied, or with the firmware's time-out
// once its window has passed on the platform clock. A reset drops it unanswered.
void tVirtualMultimeter::serve() {
  std::unique_lock lock(lock_);
  // Captures nothing and takes the meter as a pointer, so the endless wait and the platform
  // clock's wait share one condition. It also holds when the read was dropped, so a reset ends the
  // wait early.
  const auto answerable = [](const void* self) {
    const auto* meter = static_cast<const tVirtualMultimeter*>(self);
    return meter->stopping_ || !meter->waiting_ || !meter->readings_.empty();
  };
  while (true) {
    // Ends: the destructor sets stopping_.
    changed_.wait(lock, [this] { return stopping_ || waiting_.has_value(); });
    if (stopping_) return;
    // The endless value is kept apart, since as a number of milliseconds it would be a finite wait
    // of about 49 days.
    if (window_ == kEndless) {
      changed_.wait(lock, [&] { return answerable(this); });
    } else {
      nKOSVA::clock().waitFor(changed_, lock, u64{window_} * kNsPerMs, answerable, this);
    }
    if (stopping_) return;
    // A reset or prepare dropped the read during the wait, so no answer is due.
    if (!waiting_) continue;
    const tUsbRequest request = *waiting_;
    waiting_.reset();
    tUsbReply reply;
    // The read is still parked and no reading came, so the wait ended by its window running out.
    if (readings_.empty()) {
      reply.status = kFirmwareTimedOut;
    } else {
      measure(reply);
    }
    // The answer goes out without the lock; waiting_ is already cleared, so a new read can park
    // meanwhile.
    lock.unlock();
    board_.answer(request, reply);
    lock.lock();
  }
}

void tVirtualMultimeter::supply(std::initializer_list<u32> readings) {
  {
    std::lock_guard guard(lock_);
    readings_.insert(readings_.end(), readings);
  }
  changed_.notify_all();
}

// Leaves a parked read waiting; it can still be answered by a later supply.
void tVirtualMultimeter::discardReadings() {
  std::lock_guard guard(lock_);
  readings_.clear();
}

void tVirtualMultimeter::setMeasuringTimeMs(u32 ms) {
  std::lock_guard guard(lock_);
  measuringMs_ = ms;
}

void tVirtualMultimeter::answerEmptyNext() {
  std::lock_guard guard(lock_);
  emptyNext_ = true;
}

bool tVirtualMultimeter::waitUntilWaiting() {
  std::unique_lock lock(lock_);
  // Runs on real time, not the platform clock, so it ends even when a test holds that clock still.
  return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return waiting_.has_value(); });
}

u32 tVirtualMultimeter::function() {
  std::lock_guard guard(lock_);
  return function_;
}

std::string tVirtualMultimeter::leftOver() {
  std::lock_guard guard(lock_);
  return configured_ ? "the multimeter is still configured" : "";
}

bool tVirtualMultimeter::configured() {
  std::lock_guard guard(lock_);
  return configured_;
}

u32 tVirtualMultimeter::resets() {
  std::lock_guard guard(lock_);
  return resets_;
}

bool tVirtualMultimeter::waiting() {
  std::lock_guard guard(lock_);
  return waiting_.has_value();
}

u32 tVirtualMultimeter::window() {
  std::lock_guard guard(lock_);
  return window_;
}

}  // namespace nSim
