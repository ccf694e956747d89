#pragma once
// The bytes of one fuzz input, taken from the front in the object stream's order (little-endian). A
// value that runs past the end reads the bytes that are there and zeros after them, so that every input
// means something. A name is a text ended by a zero byte.
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "platform/kosva/kosvaTypes.h"

namespace nFuzz {

class tFuzzInput {
 public:
  explicit tFuzzInput(std::span<const u8> bytes) : bytes_(bytes) {}

  bool empty() const { return bytes_.empty(); }
  u8 takeU8() { return static_cast<u8>(takeWord(1)); }
  u16 takeU16() { return static_cast<u16>(takeWord(2)); }
  u32 takeU32() { return static_cast<u32>(takeWord(4)); }
  // At most `count` bytes, fewer where the input ends.
  std::span<const u8> take(std::size_t count) {
    const std::span<const u8> taken = bytes_.first(count < bytes_.size() ? count : bytes_.size());
    bytes_ = bytes_.subspan(taken.size());
    return taken;
  }
  std::span<const u8> rest() { return take(bytes_.size()); }
  // The bytes up to the next zero byte, which is taken too, or to the end.
  std::string_view takeName() {
    std::size_t length = 0;
    while (length < bytes_.size() && bytes_[length] != 0) ++length;
    const std::span<const u8> name = take(length);
    take(1);
    return {reinterpret_cast<const char*>(name.data()), name.size()};
  }

 private:
  u64 takeWord(u32 width) {
    u64 value = 0;
    const std::span<const u8> taken = take(width);
    for (std::size_t i = 0; i < taken.size(); ++i) value |= u64{taken[i]} << (8 * i);
    return value;
  }

  std::span<const u8> bytes_;
};

// The head of an input that begins with `name`, in the form tFuzzInput::takeName() takes.
inline std::vector<u8> named(std::string_view name) {
  std::vector<u8> bytes(name.begin(), name.end());
  bytes.push_back(0);
  return bytes;
}

// One control request of an input: the code, whether each block is given at all, the size of the block
// the answer goes to, and the request's block, which holds the bytes that follow.
struct tControlRecord {
  static constexpr u8 kNoRequestBlock = 1, kNoAnswerBlock = 2;

  u32 code = 0;
  u8 blocks = 0;  // kNoRequestBlock, kNoAnswerBlock
  u16 answerSize = 0;
  std::span<const u8> request;

  // Takes the next record: u32 code, u8 blocks, u16 answer size, u16 request size, the request's bytes.
  static tControlRecord take(tFuzzInput& input) {
    tControlRecord record;
    record.code = input.takeU32();
    record.blocks = input.takeU8();
    record.answerSize = input.takeU16();
    record.request = input.take(input.takeU16());
    return record;
  }
  // Appends a record in the form take() reads.
  static void put(std::vector<u8>& bytes, u32 code, u8 blocks, u16 answerSize, std::span<const u8> request) {
    const auto word = [&bytes](u64 value, u32 width) {
      for (u32 i = 0; i < width; ++i) bytes.push_back(static_cast<u8>(value >> (8 * i)));
    };
    word(code, 4);
    word(blocks, 1);
    word(answerSize, 2);
    word(request.size(), 2);
    bytes.insert(bytes.end(), request.begin(), request.end());
  }
};

}  // namespace nFuzz
