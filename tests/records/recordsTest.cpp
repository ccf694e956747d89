/*
 * Tests the records that describe acquisition settings: how they compare, the exact bytes they
 * write, and how they read them back. Expected streams are put together value by value and
 * compared with what a record writes, so the order of fields is fixed here. Hostile or cut-off
 * input and failing allocations must end in a negative status, and a list whose allocation failed
 * refuses further use.
 */
#include <gtest/gtest.h>

#include "platform/kosva/memory.h"
#include "platform/obmod/tByteStream.h"
#include "source/records/tAIChannelList.h"
#include "source/records/tAITimingConfig.h"
#include "source/records/tOutputTimingConfig.h"
#include "tests/support/byteSequence.h"

namespace {

using namespace nACQRT100;
using nKOSVA::tAllocationControl;
using nOBMOD100::tByteStreamReader;
using nOBMOD100::tByteStreamWriter;
using nTest::tByteSequence;

// The status is left to the caller, and the bytes are returned even after an error, so a test can
// see that nothing was written.
template <class T>
std::vector<u8> written(const T& record, i32& status) {
  tByteStreamWriter writer;
  record.writeExternal(writer, status);
  return {writer.getBytes().begin(), writer.getBytes().end()};
}

// Starts from a clean status and returns the final one. left receives the unread byte count, so a
// test can tell that the record used up its input.
template <class T>
i32 readFrom(T& record, const tByteSequence& form, u64* left = nullptr) {
  tByteStreamReader reader(form.span());
  i32 status = 0;
  record.readExternal(reader, status);
  if (left != nullptr) *left = reader.getRemaining();
  return status;
}

TEST(EngineeringValueTest, AlignsExponentsInStepsOfAThousand) {
  // A value is mantissa, exponent and unit. Exponents can be aligned only if they differ by a
  // multiple of 3 and the scaled mantissa still fits: 3000000 times 1000 does not fit 32 bits.
  // With -50150 the returned bool may still be true, so the status has to be checked first. A zero
  // mantissa aligns with any exponent listed here.
  struct tCase {
    tEngineeringValue a, b;
    bool equal = false;
    i32 code = 0;
  } cases[] = {
      {{5, 0, 1}, {5, 0, 2}, false, 0},
      {{1, 6, 1}, {1000000, 0, 1}, true, 0},
      {{5, 3, 1}, {5000, 0, 1}, true, 0},
      {{1, 2, 1}, {1, 0, 1}, true, -50150},
      {{1, 3, 1}, {1, 2, 1}, true, -50150},
      {{3000000, 3, 1}, {7, 0, 1}, false, -50150},
      {{1, 32767, 1}, {1, -32768, 1}, true, -50150},
      {{0, 30000, 1}, {0, 0, 1}, true, 0},
  };
  for (const tCase& each : cases) {
    tStatus2 status;
    EXPECT_EQ(each.a.equalTo(each.b, status), each.equal) << each.a.mantissa << "e" << each.a.exponent;
    EXPECT_EQ(status.getCode(), each.code) << each.a.mantissa << "e" << each.a.exponent;
  }
  tStatus2 failed(-1);
  // The values are equal, but an earlier error makes the result false and is kept.
  EXPECT_FALSE((tEngineeringValue{5, 3, 1}.equalTo({5000, 0, 1}, failed)));
  EXPECT_EQ(failed.getCode(), -1);
}

TEST(EngineeringValueTest, RangesNeedBothEndsAndBothPresent) {
  // Both ends match after scaling: -10000 and 10000 at exponent -3 are -10 and 10.
  const tEngineeringRange volts{{-10, 0, 1}, {10, 0, 1}};
  const tEngineeringRange millivolts{{-10000, -3, 1}, {10000, -3, 1}};
  tStatus2 status;
  EXPECT_TRUE(tEngineeringRange::equalTo(&volts, &millivolts, status));
  // A missing range is unequal to a present one, and this is no error.
  EXPECT_FALSE(tEngineeringRange::equalTo(&volts, nullptr, status));
  EXPECT_TRUE(status.isSuccess());
}

// Each engineering value takes a word for the mantissa and two halves for exponent and unit. The
// final 0 is the count of the empty list.
tByteSequence defaultChannelRecord() {
  tByteSequence form;
  form.words({0, 0, 0}).word(static_cast<u32>(-10)).half(0).half(1).word(10).half(0).half(1);
  return form.words({0, 257, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0}).word(0).half(0).half(1).words({42, 0, 0});
}

TEST(AIChannelRecordTest, ComparesValuesThatCannotBeAlignedAsUnequal) {
  tAIChannelRecord a;
  tAIChannelRecord b;
  EXPECT_TRUE(a == b);
  // The mantissas are the same but the exponents differ by 3, and 5000000 times 1000 overflows.
  // The comparison has to take the failed alignment as unequal.
  a.value = {5000000, -6, 1};
  b.value = {5000000, -9, 1};
  EXPECT_FALSE(a == b);
  // 5000 at exponent -3 and 5000000 at -6 are both 5.
  b.value = {5000, -3, 1};
  EXPECT_TRUE(a == b);
  // Exponents 1 and 0 are not a multiple of 3 apart, so this cannot be aligned either.
  b.range.high = {10, 1, 1};
  EXPECT_FALSE(a == b);
  b.range.high = a.range.high;
  ASSERT_TRUE(b.list.pushBack(3));
  EXPECT_FALSE(a == b);
}

TEST(AIChannelRecordTest, WritesItsFieldsInOrderAndReadsThemBack) {
  i32 status = 0;
  EXPECT_EQ(written(tAIChannelRecord{}, status), defaultChannelRecord().vector());
  tByteSequence form;
  // Every field gets a different number, so two fields swapped in reading or writing would show.
  form.words({1, 2, 3, 4})
      .half(5)
      .half(6)
      .word(7)
      .half(8)
      .half(9)
      .words({10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
  form.words({20, 21, 22}).half(23).half(24).words({25, 26}).words({2, 0xAAAA, 0xBBBB});
  tAIChannelRecord record;
  // Starts at 1, so the 0 checked below must come from the reader.
  u64 left = 1;
  EXPECT_EQ(readFrom(record, form, &left), 0);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(record.inputCode, 11);
  EXPECT_EQ(record.value.unit, 24);
  EXPECT_EQ(written(record, status), form.vector());
  EXPECT_EQ(status, 0);
}

TEST(AITimingConfigTest, DefaultsAreItsOwnFormAndTheBlock) {
  tAITimingConfig timing;
  i32 status = 0;
  tByteSequence form;
  form.quad(0).words({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0}).half(0);
  EXPECT_EQ(written(timing, status), form.vector());
  tByteStreamWriter blockWriter;
  timing.writeBlock(blockWriter, status);
  ASSERT_EQ(blockWriter.getBytes().size(), 96u);
  // Words are four bytes, so word 15 starts at byte 60 and word 23 at byte 92.
  EXPECT_EQ(blockWriter.getBytes()[60], 1) << "word 15";
  EXPECT_EQ(blockWriter.getBytes()[92], 0xFF) << "word 23";
  tByteSequence block;
  block.words({7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  tByteStreamReader reader(block.span());
  timing.readBlock(reader, status);
  EXPECT_EQ(status, 0);
  // The words land in stream order, without rearrangement.
  EXPECT_EQ(timing.block.words[0], 7);
  EXPECT_EQ(timing.block.words[23], 16);
}

TEST(OutputTimingConfigTest, ReadingReplacesTheListAndRefusesCountsTheStreamCannotHold) {
  tOutputTimingConfig timing;
  // Old entries that must be gone after reading; appending would give three channels.
  ASSERT_TRUE(timing.channels.pushBack(9));
  ASSERT_TRUE(timing.channels.pushBack(9));
  tByteSequence head;
  head.words({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});
  tByteSequence tail;
  tail.words({19, 20, 21, 22}).quad(23).words({24, 25, 26, 27});
  tByteSequence form = head;
  form.words({1, 0x33}).then(tail);
  EXPECT_EQ(readFrom(timing, form), 0);
  ASSERT_EQ(timing.channels.size(), 1u);
  EXPECT_EQ(timing.channels[0], 0x33u);
  EXPECT_EQ(timing.item27, 27u);

  tByteSequence huge = head;
  // The count claims far more entries than the bytes that follow, so it has to be refused before
  // memory is requested.
  huge.word(0xFFFFFFFF).then(tail);
  tAllocationControl::reset();
  EXPECT_EQ(readFrom(timing, huge), -50352);
  EXPECT_EQ(tAllocationControl::attempts(), 0u);
  EXPECT_EQ(timing.startArgument, 19u) << "items after a refused count stay unread";
  // Refusing a count does not mark the list as failed, unlike an allocation that really fails.
  EXPECT_FALSE(timing.channels.allocationFailed());
}

TEST(AIChannelListTest, AnEmptyListIsACountAndFourValues) {
  tAIChannelList list;
  tByteSequence form;
  form.words({0, 0xFFFFFFFE, 40, 3, 4});
  EXPECT_EQ(readFrom(list, form), 0);
  EXPECT_EQ(list.settlingTime, 40u);
  i32 status = 0;
  EXPECT_EQ(written(list, status), form.vector());
}

TEST(AIChannelListTest, RecordsStartFromTheListDefaultsAndHugeCountsFailQuickly) {
  tAIChannelList list;
  tByteSequence form;
  form.word(2).then(defaultChannelRecord()).then(defaultChannelRecord()).words({0, 0, 0, 0});
  EXPECT_EQ(readFrom(list, form), 0);
  ASSERT_EQ(list.channels.size(), 2u);
  EXPECT_TRUE(list.channels[1] == tAIChannelRecord{});

  tByteSequence huge;
  // Announces 0x10000000 records and supplies one.
  huge.word(0x10000000).then(defaultChannelRecord()).words({0, 0, 0, 0});
  tAllocationControl::reset();
  EXPECT_EQ(readFrom(list, huge), -50352);
  // At most one allocation may be tried before the missing input is noticed.
  EXPECT_LT(tAllocationControl::attempts(), 2u);
}

TEST(AIChannelListTest, EveryTruncationEndsInAnError) {
  tByteSequence form;
  form.word(1).then(defaultChannelRecord());
  std::vector<u8> bytes = form.vector();
  bytes.insert(bytes.end(), {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // Stops one byte short of the full form, the only length that would be complete.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    tAIChannelList list;
    tByteStreamReader reader(std::span<const u8>(bytes.data(), length));
    i32 status = 0;
    list.readExternal(reader, status);
    EXPECT_LT(status, 0) << length;
  }
}

TEST(AIChannelListTest, AFailedAllocationSticksAndStopsLaterWrites) {
  tAIChannelList list;
  tByteSequence form;
  form.word(1).then(defaultChannelRecord()).words({0, 0, 0, 0});
  tAllocationControl::reset();
  // Makes the list's first allocation fail.
  tAllocationControl::failNth(1);
  EXPECT_EQ(readFrom(list, form), -50352);
  tAllocationControl::reset();
  EXPECT_TRUE(list.channels.allocationFailed());
  i32 status = 0;
  // Not even the count is written once the list has failed.
  EXPECT_TRUE(written(list, status).empty());
  EXPECT_EQ(status, -50352);
  // The allocator works again and the input is good, yet the list keeps its failure.
  EXPECT_EQ(readFrom(list, form), -50352);
}

}  // namespace
