#pragma once
// Literal external forms for tests: values appended as the byte stream lays them out (little-endian,
// untagged), so that an expected form reads as the list of its items.
#include <initializer_list>
#include <span>
#include <vector>

#include "platform/kosva/kosvaTypes.h"

namespace nTest {

class tByteSequence {
 public:
  tByteSequence& byte(u64 value) { return put(value, 1); }
  tByteSequence& half(u64 value) { return put(value, 2); }
  tByteSequence& word(u64 value) { return put(value, 4); }
  tByteSequence& quad(u64 value) { return put(value, 8); }
  tByteSequence& words(std::initializer_list<u64> values) {
    for (u64 value : values) word(value);
    return *this;
  }
  tByteSequence& bytes(std::initializer_list<u64> values) {
    for (u64 value : values) byte(value);
    return *this;
  }
  tByteSequence& then(const tByteSequence& other) {
    bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
    return *this;
  }
  // A byte vector: its count and its bytes.
  tByteSequence& text(const char* characters) {
    std::vector<u8> content;
    for (const char* each = characters; *each != 0; ++each) content.push_back(static_cast<u8>(*each));
    word(content.size());
    bytes_.insert(bytes_.end(), content.begin(), content.end());
    return *this;
  }

  std::span<const u8> span() const { return bytes_; }
  const std::vector<u8>& vector() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }

 private:
  tByteSequence& put(u64 value, u32 width) {
    for (u32 i = 0; i < width; ++i) bytes_.push_back(static_cast<u8>(value >> (8 * i)));
    return *this;
  }
  std::vector<u8> bytes_;
};

}  // namespace nTest
