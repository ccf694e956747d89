/*
 * Keeps the registers in a map and serves the board's read and write requests from it. serve
 * routes both methods to answer, which checks the request's form, then works on the map, the log
 * and the hooks under one lock. Tests use the same lock through set, get and the log calls, so
 * they see whole requests only. The object must live as long as the board may call its handlers.
 */
#include "simulator/usb/tUSBRegisterFile.h"

#include <utility>

#include "platform/ertrc/statusCodes.h"

namespace nSim {

bool tUSBRegisterFile::arrayOf(std::span<const u8> arguments, std::span<const u8>& content) {
  if (arguments.size() < 2) return false;
  // The length is big-endian and counts its own two bytes: 00 04 10 00 has length 4 and the
  // content 10 00.
  const u32 length = (u32{arguments[0]} << 8) | arguments[1];
  if (length < 2 || length != arguments.size()) return false;
  content = arguments.subspan(2);
  return true;
}

u32 tUSBRegisterFile::littleEndian(std::span<const u8> bytes) {
  u32 value = 0;
  // Starts at the last byte, the most significant: 34 12 gives 0x12, then 0x1234.
  for (std::size_t i = bytes.size(); i > 0; --i) value = (value << 8) | bytes[i - 1];
  return value;
}

i32 tUSBRegisterFile::answer(u8 method, std::span<const u8> arguments, std::vector<u8>& replyValues) {
  std::span<const u8> content;
  if (method != kMethodRead && method != kMethodWrite) return nERTRC100::kStatusUnsupported;
  if (!arrayOf(arguments, content)) return nERTRC100::kStatusInvalidRequest;
  std::scoped_lock guard(lock_);
  if (method == kMethodRead) {
    if (content.size() != kAddressWidth) return nERTRC100::kStatusInvalidRequest;
    const u32 address = littleEndian(content);
    const auto found = registers_.find(address);
    u32 value = found == registers_.end() ? 0 : found->second;
    // The hook's value replaces the stored one in the reply and the log, but not in the map, so
    // get still returns what was written.
    if (readSide_) value = readSide_(address, value).value_or(value);
    log_.push_back({false, address, value});
    // The reply array's length, 6: its own two bytes and the four of the register.
    replyValues = {0x00, 0x06};
    for (u32 i = 0; i < kDataWidth; ++i) replyValues.push_back(static_cast<u8>(value >> (8 * i)));
    return nERTRC100::kStatusSuccess;
  }
  constexpr u32 kRecord = kAddressWidth + kDataWidth;
  if (content.size() % kRecord != 0) return nERTRC100::kStatusInvalidRequest;
  // The countdown runs only while a failure is armed, and malformed requests do not reach it. With
  // ordinal 2, two writes pass and the third returns the code; the exchange disarms it, so the
  // failure happens once.
  if (failureCode_ != 0 && writesUntilFailure_-- == 0) return std::exchange(failureCode_, 0);
  writeSizes_.push_back(static_cast<u32>(content.size()));
  for (std::size_t at = 0; at < content.size(); at += kRecord) {
    const u32 address = littleEndian(content.subspan(at, kAddressWidth));
    const u32 value = littleEndian(content.subspan(at + kAddressWidth, kDataWidth));
    registers_[address] = value;
    log_.push_back({true, address, value});
    if (onWrite_) onWrite_(address, value);
  }
  return nERTRC100::kStatusSuccess;
}

void tUSBRegisterFile::serve(tVirtualUsbBoard& board) {
  for (const u8 method : {kMethodRead, kMethodWrite}) {
    board.onMethod(kClassKey, method, {kU8Array}, [this](const tUsbRequest& request, tUsbReply& reply) {
      reply.status = answer(request.method, request.arguments, reply.values);
    });
  }
}

void tUSBRegisterFile::set(u32 address, u32 value) {
  std::scoped_lock guard(lock_);
  registers_[address] = value;
}

u32 tUSBRegisterFile::get(u32 address) const {
  std::scoped_lock guard(lock_);
  const auto found = registers_.find(address);
  return found == registers_.end() ? 0 : found->second;
}

std::vector<tUSBRegisterFile::tAccess> tUSBRegisterFile::log() const {
  std::scoped_lock guard(lock_);
  return log_;
}

void tUSBRegisterFile::clearLog() {
  std::scoped_lock guard(lock_);
  log_.clear();
}

std::vector<u32> tUSBRegisterFile::writeRequestSizes() const {
  std::scoped_lock guard(lock_);
  return writeSizes_;
}

void tUSBRegisterFile::failWriteRequest(u32 ordinal, i32 code) {
  std::scoped_lock guard(lock_);
  writesUntilFailure_ = ordinal;
  failureCode_ = code;
}

void tUSBRegisterFile::setReadSide(std::function<std::optional<u32>(u32, u32)> readSide) {
  std::scoped_lock guard(lock_);
  readSide_ = std::move(readSide);
}

void tUSBRegisterFile::setWriteObserver(std::function<void(u32, u32)> onWrite) {
  std::scoped_lock guard(lock_);
  onWrite_ = std::move(onWrite);
}

}  // namespace nSim
