#pragma once
// Turning the byte order of samples over, as boards that send their samples most significant byte
// first need. The common widths swap a whole word at a time, which the compiler vectorizes; the
// buffers keep whatever alignment their callers give them.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/kosva/kosvaTypes.h"

namespace nACQPM {

namespace nSampleByteOrder {

template <class Word>
Word swapped(Word word) {
  if constexpr (sizeof(Word) == 2) return __builtin_bswap16(word);
  if constexpr (sizeof(Word) == 4) return __builtin_bswap32(word);
  if constexpr (sizeof(Word) == 8) return __builtin_bswap64(word);
}

template <class Word>
void swapOne(const u8* from, u8* to) {
  Word word;
  std::memcpy(&word, from, sizeof word);
  word = swapped(word);
  std::memcpy(to, &word, sizeof word);
}

// Calls `swapAt` with the offset of each of `count` words. A block is a loop of a fixed count, unrolled
// whole, which the compiler turns into a few vector swaps where the words alias only themselves; the
// words after the last whole block go one by one.
template <class Word, class SwapAt>
void inBlocks(std::size_t count, SwapAt swapAt) {
  constexpr std::size_t kBlock = 64 / sizeof(Word);
  std::size_t i = 0;
  for (; i + kBlock <= count; i += kBlock) {
#pragma GCC unroll 64
    for (std::size_t j = 0; j < kBlock; ++j) swapAt((i + j) * sizeof(Word));
  }
  for (; i < count; ++i) swapAt(i * sizeof(Word));
}

// The buffers of a copy must not overlap for the compiler to take them a block at a time.
template <class Word>
void swapCopied(const u8* __restrict from, u8* __restrict to, std::size_t count) {
  inBlocks<Word>(count, [from, to](std::size_t at) { swapOne<Word>(from + at, to + at); });
}

template <class Word>
void swapWords(const u8* from, u8* to, std::size_t count) {
  if (from != to) return swapCopied<Word>(from, to, count);
  inBlocks<Word>(count, [to](std::size_t at) { swapOne<Word>(to + at, to + at); });
}

}  // namespace nSampleByteOrder

// Writes to `to` each whole sample of `sampleWidth` bytes among the first `byteCount` bytes of `from`,
// its bytes in reverse order; a tail shorter than a sample is not written, and width 0 writes
// nothing. `to` may be `from` itself, but no other overlap. Answers the bytes written.
inline std::size_t reverseSampleBytes(const u8* from, u8* to, std::size_t byteCount, u32 sampleWidth) {
  if (sampleWidth == 0) return 0;
  const std::size_t count = byteCount / sampleWidth;
  switch (sampleWidth) {
    case 1:
      if (to != from) std::memcpy(to, from, count);
      break;
    case 2:
      nSampleByteOrder::swapWords<u16>(from, to, count);
      break;
    case 4:
      nSampleByteOrder::swapWords<u32>(from, to, count);
      break;
    case 8:
      nSampleByteOrder::swapWords<u64>(from, to, count);
      break;
    default:
      for (std::size_t at = 0; at < count * sampleWidth; at += sampleWidth) {
        if (to == from) {
          std::reverse(to + at, to + at + sampleWidth);
        } else {
          std::reverse_copy(from + at, from + at + sampleWidth, to + at);
        }
      }
  }
  return count * sampleWidth;
}

}  // namespace nACQPM
