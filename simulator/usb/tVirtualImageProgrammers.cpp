/*
 * Plays the device side of three image downloads and keeps what arrived for a test to compare.
 * Requests come through handlers on the board, while the FPGA and timing images come as bulk data
 * through the controller's sink, so receive() relies on timingAccepting_, set by the timing
 * requests, to tell which image a piece belongs to. Flash pages travel inside requests instead,
 * after a start request has erased the flash. Handlers, sink and test calls share one lock.
 */
#include "simulator/usb/tVirtualImageProgrammers.h"

#include <algorithm>
#include <string>

#include "platform/ertrc/statusCodes.h"

namespace nSim {

namespace {

constexpr u32 kImageEndpoint = 6;
constexpr i32 kConfigurationComplete = 255;
constexpr u32 kPageSize = 256;
constexpr i32 kNotProgramming = nERTRC100::kStatusInvalidRequest;

// Reads a big-endian number; bytes past the end count as 0, so a short argument list gives a value
// and no overrun. The bytes 00 00 01 02 give 258.
u32 big(const std::vector<u8>& bytes, std::size_t at, u32 width) {
  u32 value = 0;
  for (u32 i = 0; i < width; ++i) value = (value << 8) | (at + i < bytes.size() ? bytes[at + i] : 0);
  return value;
}

}  // namespace

// Bit by bit, most significant first: the board's own form, apart from the module's table.
u16 tVirtualImageProgrammers::flashCrc(std::span<const u8> bytes) {
  // The register's starting value, which is also the answer for an empty span.
  u16 crc = 0x1D0F;
  for (const u8 byte : bytes) {
    for (int bit = 7; bit >= 0; --bit) {
      // Compares the bit about to be shifted out with the message bit; the polynomial is applied
      // when they differ. From 0x1D0F a message bit 0 gives 0x3A1E, and a message bit 1 gives
      // 0x3A1E ^ 0x1021 = 0x2A3F.
      const bool top = ((crc >> 15) & 1) != ((byte >> bit) & 1);
      crc = static_cast<u16>(crc << 1);
      if (top) crc ^= 0x1021;
    }
  }
  return crc;
}

tVirtualImageProgrammers::tVirtualImageProgrammers(tVirtualUsbBoard& board, tVirtualUsbController& controller)
    : board_(board), controller_(controller), flash_(kFlashSize, 0xFF) {
  controller_.setBulkSink([this](u32 endpoint, std::span<const u8> data) { receive(endpoint, data); });
  board_.onMethod(kFpgaProgrammerKey, 8, {}, [this](const tUsbRequest&, tUsbReply& reply) {
    std::lock_guard guard(lock_);
    ++readinessPolls_;
    // The index stops at the last answer: {1, 1, 0} answers 1, 1, 0, 0 and so on. The list is
    // never empty, since setReadiness ignores an empty one, so size() - 1 cannot wrap.
    reply.u8Value(readiness_[std::min(readinessNext_, readiness_.size() - 1)]);
    ++readinessNext_;
  });
  board_.onMethod(kFpgaProgrammerKey, 9, {}, [this](const tUsbRequest&, tUsbReply& reply) {
    std::lock_guard guard(lock_);
    // With busyPolls_ 2 the first two polls answer 0 and the third gives the outcome. The count
    // runs from construction; setCompletion moves the limit and does not restart it.
    if (completionPolls_++ < busyPolls_) {
      reply.u8Value(0);
    } else if (completes_) {
      // Success is reported in the reply's status and carries no byte, unlike the busy and failed
      // answers.
      reply.status = kConfigurationComplete;
    } else {
      reply.u8Value(finalByte_);
    }
  });
  board_.onMethod(kStreamingKey, 8, {kU32}, [this](const tUsbRequest& request, tUsbReply&) {
    std::lock_guard guard(lock_);
    // Announcements to other instances are accepted and not recorded.
    if (request.instance == 2) announced_ = big(request.arguments, 0, 4);
  });
  board_.onMethod(kTimingProgrammerKey, 8, {}, [this](const tUsbRequest&, tUsbReply& reply) {
    std::lock_guard guard(lock_);
    // Only a start answered 0 turns the bulk data towards the timing image; after any other answer
    // the pieces go to the bitstream.
    timingAccepting_ = timingStartAnswer_ == 0;
    reply.u8Value(timingStartAnswer_);
  });
  board_.onMethod(kTimingProgrammerKey, 9, {}, [this](const tUsbRequest&, tUsbReply&) {
    std::lock_guard guard(lock_);
    timingAccepting_ = false;
    timingEnded_ = true;
  });
  board_.onMethod(kFlashProgrammerKey, 8, {}, [this](const tUsbRequest&, tUsbReply&) {
    std::lock_guard guard(lock_);
    // A start erases the whole flash, so pages from an earlier download do not survive a second
    // one.
    std::fill(flash_.begin(), flash_.end(), u8{0xFF});
    flashStarted_ = true;
  });
  board_.onMethod(kFlashProgrammerKey, 16, {kU32, kU8Array},
                  [this](const tUsbRequest& request, tUsbReply& reply) {
                    std::lock_guard guard(lock_);
                    const u32 offset = big(request.arguments, 0, 4);
                    // The array's 16-bit length counts its own two bytes: 258 announces a page of
                    // 256. A length below 2 wraps to a huge number, which the page limit then
                    // rejects.
                    const u32 length = big(request.arguments, 4, 2) - 2;
                    if (!flashStarted_)
                      return reply.refuse(kNotProgramming, "the flash is not being programmed");
                    if (length > kPageSize)
                      return reply.reject("a page of " + std::to_string(length) + " bytes");
                    // Added in 64 bits, because offset 0xFFFFFF80 plus 256 would wrap to 128 in 32
                    // bits and pass the check.
                    if (u64(offset) + length > flash_.size())
                      return reply.reject("a page past the flash's end");
                    for (u32 i = 0; i < length; ++i) {
                      u8 byte = request.arguments[6 + i];
                      // The flip happens on the way into the flash, so the CRC answered by method
                      // 9 is taken over the damaged byte. The offset stays listed and spoils later
                      // writes too.
                      if (std::find(corrupt_.begin(), corrupt_.end(), offset + i) != corrupt_.end())
                        byte ^= 1;
                      flash_[offset + i] = byte;
                    }
                  });
  board_.onMethod(kFlashProgrammerKey, 9, {kU32}, [this](const tUsbRequest& request, tUsbReply& reply) {
    std::lock_guard guard(lock_);
    // A length beyond the flash is cut to its size, keeping the span inside the buffer.
    const u32 length = std::min<u32>(big(request.arguments, 0, 4), kFlashSize);
    reply.u16Value(flashCrc(std::span<const u8>(flash_.data(), length)));
  });
}

// The sink captures this object, so it is taken off the controller before the members go.
tVirtualImageProgrammers::~tVirtualImageProgrammers() { controller_.setBulkSink(nullptr); }

void tVirtualImageProgrammers::receive(u32 endpoint, std::span<const u8> data) {
  if (endpoint != kImageEndpoint) return;
  std::lock_guard guard(lock_);
  // Recorded per transfer, whichever image it belongs to, so a test can check how the sender split
  // its data.
  pieces_.push_back(static_cast<u32>(data.size()));
  std::vector<u8>& into = timingAccepting_ ? timing_ : bitstream_;
  into.insert(into.end(), data.begin(), data.end());
}

void tVirtualImageProgrammers::setReadiness(std::vector<u8> answers) {
  std::lock_guard guard(lock_);
  // An empty list keeps the earlier answers but still restarts them from the first.
  if (!answers.empty()) readiness_ = std::move(answers);
  readinessNext_ = 0;
}

void tVirtualImageProgrammers::setCompletion(u32 busyPolls, bool completes, u8 finalByte) {
  std::lock_guard guard(lock_);
  busyPolls_ = busyPolls;
  completes_ = completes;
  finalByte_ = finalByte;
}

std::vector<u8> tVirtualImageProgrammers::bitstream() {
  std::lock_guard guard(lock_);
  return bitstream_;
}
u32 tVirtualImageProgrammers::readinessPolls() {
  std::lock_guard guard(lock_);
  return readinessPolls_;
}
u32 tVirtualImageProgrammers::completionPolls() {
  std::lock_guard guard(lock_);
  return completionPolls_;
}
void tVirtualImageProgrammers::setTimingStartAnswer(u8 answer) {
  std::lock_guard guard(lock_);
  timingStartAnswer_ = answer;
}
std::vector<u8> tVirtualImageProgrammers::timingImage() {
  std::lock_guard guard(lock_);
  return timing_;
}
u32 tVirtualImageProgrammers::announcedLength() {
  std::lock_guard guard(lock_);
  return announced_;
}
bool tVirtualImageProgrammers::timingEnded() {
  std::lock_guard guard(lock_);
  return timingEnded_;
}
void tVirtualImageProgrammers::corruptFlash(u32 offset) {
  std::lock_guard guard(lock_);
  corrupt_.push_back(offset);
}
std::vector<u8> tVirtualImageProgrammers::flash(u32 offset, u32 length) {
  std::lock_guard guard(lock_);
  // Both ends are clamped: offset 0xFFFF8 with length 16 gives the last 8 bytes, and an offset
  // past the end gives none.
  const auto begin =
      flash_.begin() + std::min<std::ptrdiff_t>(offset, static_cast<std::ptrdiff_t>(flash_.size()));
  return {begin, begin + std::min<std::ptrdiff_t>(length, flash_.end() - begin)};
}
bool tVirtualImageProgrammers::flashStarted() {
  std::lock_guard guard(lock_);
  return flashStarted_;
}
std::vector<u32> tVirtualImageProgrammers::pieces() {
  std::lock_guard guard(lock_);
  return pieces_;
}

}  // namespace nSim
