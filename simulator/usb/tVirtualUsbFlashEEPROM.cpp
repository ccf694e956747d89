/*
 * Keeps the flash's contents in a byte vector of fixed size and serves the firmware's read and
 * write requests from it, with ranges checked first. Reads are refused until a start request has
 * come. Tests fill, inspect and shorten reads through the remaining methods, under the same lock
 * as the requests.
 */
#include "simulator/usb/tVirtualUsbFlashEEPROM.h"

#include <algorithm>
#include <span>
#include <string>
#include <utility>

#include "platform/ertrc/statusCodes.h"

namespace nSim {

namespace {

constexpr u8 kRead = 8, kWrite = 9, kWriteEnd = 10, kProbe = 11, kStart = 12;
constexpr i32 kOutOfRange = nERTRC100::kStatusInvalidRequest;
constexpr i32 kNotStarted = nERTRC100::kStatusInvalidRequest;

// Big-endian, and 0 when the bytes are absent, so onRequest can decode an address and a count even
// for methods without arguments.
u32 big(const std::vector<u8>& bytes, std::size_t at, u32 width) {
  u32 value = 0;
  for (u32 i = 0; i < width && at + i < bytes.size(); ++i) value = (value << 8) | bytes[at + i];
  return value;
}

}  // namespace

// Bytes that have not been loaded or written read as 0xFF.
tVirtualUsbFlashEEPROM::tVirtualUsbFlashEEPROM(tVirtualUsbBoard& board, u32 size) : bytes_(size, 0xFF) {
  board.onMethods(
      kFlashEEPROMKey,
      {{kRead, {kU32, kU32}}, {kWrite, {kU32, kU32, kU8Array}}, {kWriteEnd, {}}, {kProbe, {}}, {kStart, {}}},
      [this](const tUsbRequest& request, tUsbReply& reply) { onRequest(request, reply); });
}

void tVirtualUsbFlashEEPROM::onRequest(const tUsbRequest& request, tUsbReply& reply) {
  std::lock_guard guard(lock_);
  const std::vector<u8>& a = request.arguments;
  const u32 address = big(a, 0, 4);
  const u32 count = big(a, 4, 4);
  switch (request.method) {
    case kRead: {
      if (starts_ == 0) return reply.refuse(kNotStarted, "the flash is not started");
      // The sum is taken in 64 bits: address 0xFFFFFFFF with count 2 would wrap to 1 in 32 bits
      // and pass.
      if (u64(address) + count > bytes_.size())
        return reply.refuse(kOutOfRange,
                            "a read past the flash's " + std::to_string(bytes_.size()) + " bytes");
      // Shortens one read and clears itself: count 16 with shorten_ 4 answers 12 bytes, and with
      // 20 it answers none. A refused read returns earlier and leaves it set.
      const u32 answered = count - std::min(count, std::exchange(shorten_, 0));
      reply.byteArray(std::span<const u8>(bytes_.data() + address, answered));
      break;
    }
    case kWrite: {
      // After the address and the count: the array's length field, then the bytes.
      constexpr std::size_t kBytesAt = 10;
      if (u64(address) + count > bytes_.size())
        return reply.refuse(kOutOfRange,
                            "a write past the flash's " + std::to_string(bytes_.size()) + " bytes");
      // The bytes start after 4 + 4 + 2, so 14 argument bytes hold 4 to write, and the count must
      // say 4.
      if (a.size() - kBytesAt != count)
        return reply.reject("a count of " + std::to_string(count) + " bytes with " +
                            std::to_string(a.size() - kBytesAt) + " bytes to write");
      // Reached only after both checks, so a refused write changes nothing.
      std::copy(a.begin() + kBytesAt, a.end(), bytes_.begin() + address);
      break;
    }
    // Nothing is left to do, since each write stores its bytes at once.
    case kWriteEnd:
      break;
    case kStart:
      ++starts_;
      break;
    default:
      break;
  }
}

void tVirtualUsbFlashEEPROM::load(std::span<const u8> bytes) {
  std::lock_guard guard(lock_);
  // Bytes beyond the flash's size are dropped, and a shorter load leaves the rest as it was.
  std::copy_n(bytes.begin(), std::min(bytes.size(), bytes_.size()), bytes_.begin());
}

std::vector<u8> tVirtualUsbFlashEEPROM::bytes() {
  std::lock_guard guard(lock_);
  return bytes_;
}

u32 tVirtualUsbFlashEEPROM::starts() {
  std::lock_guard guard(lock_);
  return starts_;
}

void tVirtualUsbFlashEEPROM::shortenNextRead(u32 bytes) {
  std::lock_guard guard(lock_);
  shorten_ = bytes;
}

}  // namespace nSim
