#include "simulator/usb/tVirtualUsbAnalogInput.h"

#include <algorithm>

namespace nSim {

namespace {

constexpr u8 kAppend = 10;
constexpr u8 kBegin = 11;
constexpr u8 kEnd = 12;
constexpr u8 kArm = 9;
constexpr u8 kRead = 10;
constexpr u32 kSourceMask = 0x3F;
// The read's arguments: u32 whole scans, u32 extra samples, u32 time-out, u16 samples per reply, u8 unit.
constexpr std::size_t kReadArguments = 15;

u32 getBig(const std::vector<u8>& bytes, std::size_t at, u32 width) {
  u32 value = 0;
  for (u32 i = 0; i < width; ++i) value = (value << 8) | bytes[at + i];
  return value;
}

}  // namespace

tVirtualUsbAnalogInput::tVirtualUsbAnalogInput(tVirtualUsbBoard& board, u32 sampleWidth)
    : sampleWidth_(sampleWidth) {
  for (const u8 method : {kAppend, kBegin, kEnd})
    board.onMethod(kFrontEndKey, method,
                   [this](const tUsbRequest& request, tUsbReply& reply) { frontEnd(request, reply); });
  for (const u8 method : {kArm, kRead})
    board.onMethod(kTapKey, method,
                   [this](const tUsbRequest& request, tUsbReply& reply) { tap(request, reply); });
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
  for (u64 i = 0; i < count; ++i, ++cursor_) {
    const u32 value = sampleFor(list_[cursor_ % list_.size()] & kSourceMask,
                                static_cast<u32>(cursor_ / list_.size()), sampleWidth_);
    for (u32 b = sampleWidth_; b-- > 0;) bytes.push_back(static_cast<u8>(value >> (8 * b)));
  }
  reply.u16Value(static_cast<u32>(count)).byteArray(bytes);
}

}  // namespace nSim
