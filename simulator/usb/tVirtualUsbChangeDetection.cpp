#include "simulator/usb/tVirtualUsbChangeDetection.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace nSim {

namespace {

constexpr u8 kEdgesA = 8, kEdgesB = 9, kStart = 10, kStop = 11;
constexpr u16 kChangeEvent = 1;

u32 big(const std::vector<u8>& bytes, std::size_t at, u32 width) {
  u32 value = 0;
  for (u32 i = 0; i < width && at + i < bytes.size(); ++i) value = (value << 8) | bytes[at + i];
  return value;
}

}  // namespace

tVirtualUsbChangeDetection::tVirtualUsbChangeDetection(tVirtualUsbBoard& board,
                                                       tVirtualUsbDigitalLines& lines, tLayout layout)
    : board_(board), lines_(lines), layout_(layout) {
  board.onMethods(
      kChangeDetectionKey,
      {{kEdgesA, {kU32, kU32}}, {kEdgesB, {kU32, kU32}}, {kStart, {kU32, kU32, kU8}}, {kStop, {}}},
      [this](const tUsbRequest& request, tUsbReply& reply) { onRequest(request, reply); });
}

void tVirtualUsbChangeDetection::onRequest(const tUsbRequest& request, tUsbReply& reply) {
  std::lock_guard guard(lock_);
  const std::vector<u8>& a = request.arguments;
  if (request.method == kStart && a[8] > 1) return reply.reject("no run kind " + std::to_string(a[8]));
  const u32 mask = big(a, 0, 4);
  const u32 value = big(a, 4, 4);
  switch (request.method) {
    case kEdgesA:
      rising_ = (rising_ & ~mask) | (value & mask);
      break;
    case kEdgesB:
      falling_ = (falling_ & ~mask) | (value & mask);
      break;
    case kStart:
      limit_ = u64(big(a, 0, 4)) << 32 | big(a, 4, 4);
      finite_ = big(a, 8, 1) != 0;
      reported_ = 0;
      running_ = true;
      // A change of the last run that was not yet polled is not this one's.
      board_.takeBackEvents(kChangeDetectionKey);
      break;
    case kStop:
      running_ = false;
      // What the host has not yet taken is taken back with the run.
      board_.takeBackEvents(kChangeDetectionKey);
      break;
    default:
      break;
  }
}

u32 tVirtualUsbChangeDetection::watched() {
  if (layout_ == tLayout::groups) return lines_.levels(0);
  const u32 input = lines_.levels(tVirtualUsbDigitalLines::kPyrrinInput);
  return (input & 0x0F) | ((input >> 4) & 0xF0);
}

void tVirtualUsbChangeDetection::drive(u32 levels) {
  const u32 before = watched();
  if (layout_ == tLayout::groups) {
    lines_.setExternal(0, levels);
  } else {
    lines_.setExternal(tVirtualUsbDigitalLines::kPyrrinInput, (levels & 0x0F) | ((levels & 0xF0) << 4));
  }
  const u32 after = watched();
  std::vector<u8> payload;
  // Raised under the lock, so that a stop or a start that takes back the run's events finds it.
  std::lock_guard guard(lock_);
  const u32 changed = ((~before & after) & rising_) | ((before & ~after) & falling_);
  if (!running_ || changed == 0 || (finite_ && reported_ >= limit_)) return;
  ++reported_;
  if (layout_ == tLayout::groups) {
    const u32 second = lines_.levels(1);
    payload = {u8(after), u8(after >> 8), u8(after >> 16), u8(after >> 24), u8(second), u8(second >> 8)};
  }
  payload.push_back(0);
  payload.resize(payload.size() - std::min<std::size_t>(std::exchange(shorten_, 0), payload.size()));
  board_.raiseEvent(kChangeDetectionKey, 0, kChangeEvent, 0, payload);
}

bool tVirtualUsbChangeDetection::isRunning() {
  std::lock_guard guard(lock_);
  return running_;
}

u64 tVirtualUsbChangeDetection::reported() {
  std::lock_guard guard(lock_);
  return reported_;
}

void tVirtualUsbChangeDetection::shortenNextEvent(u32 bytes) {
  std::lock_guard guard(lock_);
  shorten_ = bytes;
}

}  // namespace nSim
