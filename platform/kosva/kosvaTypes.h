#pragma once
// Fixed-width integer names used throughout the platform and the module.
#include <cstddef>
#include <cstdint>

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i8 = std::int8_t;
using i16 = std::int16_t;
using i32 = std::int32_t;
using i64 = std::int64_t;

// A counted wide string as the kernel passes it: lengths in bytes, no NUL needed.
struct tUnicodeString {
  u16 length;
  u16 maximumLength;
  char16_t* buffer;
};

// Packs a four-character tag with its first character in the most significant byte.
constexpr u32 fourCharTag(const char (&text)[5]) {
  return (u32(u8(text[0])) << 24) | (u32(u8(text[1])) << 16) | (u32(u8(text[2])) << 8) | u32(u8(text[3]));
}
