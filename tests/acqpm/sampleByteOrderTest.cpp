// Samples turned over byte by byte: every width the transfers pass, whole samples only, in place and
// into another buffer, at any alignment and over lengths long enough for the vectorized loops.
#include <gtest/gtest.h>

#include <vector>

#include "source/acqpm/sampleByteOrder.h"

namespace {

using nACQPM::reverseSampleBytes;

TEST(SampleByteOrder, EachWholeSampleIsReversedAndATailIsLeft) {
  struct tCase {
    u32 width;
    std::vector<u8> in;
    std::vector<u8> out;
  };
  const tCase cases[] = {
      {1, {1, 2, 3}, {1, 2, 3}},
      {2, {1, 2, 3, 4, 5}, {2, 1, 4, 3, 5}},
      {3, {1, 2, 3, 4, 5, 6, 7}, {3, 2, 1, 6, 5, 4, 7}},
      {4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {4, 3, 2, 1, 8, 7, 6, 5, 9, 10}},
      {8, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {8, 7, 6, 5, 4, 3, 2, 1, 9}},
      {4, {1, 2, 3}, {1, 2, 3}},
      {0, {1, 2}, {1, 2}},
  };
  for (const tCase& c : cases) {
    std::vector<u8> inPlace = c.in;
    const std::size_t whole = c.width == 0 ? 0 : c.in.size() / c.width * c.width;
    EXPECT_EQ(reverseSampleBytes(inPlace.data(), inPlace.data(), inPlace.size(), c.width), whole) << c.width;
    EXPECT_EQ(inPlace, c.out) << c.width;
    // Into another buffer, the bytes past the whole samples stay as they were there.
    std::vector<u8> copy(c.in.size(), 0xEE);
    reverseSampleBytes(c.in.data(), copy.data(), c.in.size(), c.width);
    for (std::size_t i = 0; i < c.in.size(); ++i)
      EXPECT_EQ(copy[i], i < whole ? c.out[i] : 0xEE) << c.width << " " << i;
  }
}

TEST(SampleByteOrder, LongUnalignedBuffersComeOutAsByteByByte) {
  for (const u32 width : {2u, 4u, 8u}) {
    for (const std::size_t length : {std::size_t{1000}, std::size_t{1027}}) {
      for (const std::size_t offset : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
        std::vector<u8> block(length + offset + 1);
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<u8>(i * 37 + 11);
        const std::vector<u8> before = block;
        reverseSampleBytes(block.data() + offset, block.data() + offset, length, width);
        const std::size_t whole = length / width * width;
        for (std::size_t i = 0; i < block.size(); ++i) {
          std::size_t from = i;
          if (i >= offset && i - offset < whole) {
            const std::size_t at = i - offset;
            from = offset + at / width * width + (width - 1 - at % width);
          }
          ASSERT_EQ(block[i], before[from]) << width << " " << length << " " << offset << " " << i;
        }
      }
    }
  }
}

}  // namespace
