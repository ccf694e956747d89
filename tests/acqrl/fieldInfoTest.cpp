/*
 * Checks the constant tables that turn a register index and a field id into a mask and a shift,
 * and the validators that replace undefined source codes. A lookup selects the register's entry
 * first and then asks it for the field; a packed descriptor does both in one call. Refused lookups
 * give all ones together with an error in the status. The validators work differently: they answer
 * with a fallback code and leave the status alone.
 */
#include <gtest/gtest.h>

#include "source/acqrl/fieldInfoTables.h"
#include "source/acqrl/tZarvo.h"
#include "source/acqrl/tZarvoEnum.h"

namespace {

using nACQRT100::kZarvoFieldInfo;
using nACQRT100::tZarvoEnum;
using nERTRC100::tStatus2;

// One expected lookup. The status applies to the mask call and to the shift call alike, as both
// refuse the same ids.
struct tLookup {
  u32 index;
  u32 fieldId;
  u32 mask;
  u32 shift;
  i32 status;
};

// Field 0 is the whole register. An id inside the table that has no field, such as 2 in register
// 5, gives mask 0 without an error, while an id past the end, such as 9, gives all ones and
// -50003.
TEST(ZarvoFieldInfo, MasksAndShiftsByFieldId) {
  const tLookup cases[] = {
      {5, 0, 0x0000FFFF, 0, 0},
      {5, 6, 0xC0, 6, 0},
      {5, 2, 0, 0, 0},
      {5, 9, 0xFFFFFFFF, 0xFFFFFFFF, -50003},
      {67, 0, 0xFFFFFFFF, 0, 0},
      {67, 32, 0x80000000, 31, 0},
      {67, 33, 0xFFFFFFFF, 0xFFFFFFFF, -50003},
      {63, 0, 0xFF, 0, 0},
      {63, 4, 0xF8, 3, 0},
      {63, 1, 0x01, 0, 0},
      {16, 4, 0x20, 5, 0},
      {39, 8, 0x80, 7, 0},
      {96, 1, 0x1F, 0, 0},
      {105, 8, 0x3000, 12, 0},
      {91, 1, 0x1F, 0, 0},
      {91, 2, 0xFFFFFFFF, 0xFFFFFFFF, -50003},
  };
  for (const tLookup& c : cases) {
    // Each call gets its own status, because a lookup that starts with an error returns all ones
    // and would hide the result of the second call.
    tStatus2 maskStatus, shiftStatus;
    // Not every index has an entry, so has() is asked before at() is used.
    ASSERT_TRUE(kZarvoFieldInfo.has(c.index)) << c.index;
    EXPECT_EQ(kZarvoFieldInfo.at(c.index).getFieldMask(c.fieldId, &maskStatus), c.mask)
        << c.index << "/" << c.fieldId;
    EXPECT_EQ(kZarvoFieldInfo.at(c.index).getFieldShift(c.fieldId, &shiftStatus), c.shift) << c.index;
    EXPECT_EQ(maskStatus.getCode(), c.status);
    EXPECT_EQ(shiftStatus.getCode(), c.status);
  }
  u32 registers = 0;
  // Adds 1 for each index that has an entry: 32 of the 173 indexes do.
  for (u32 i = 0; i < 173; ++i) registers += kZarvoFieldInfo.has(i);
  EXPECT_EQ(registers, 32u);
  for (u32 i = 165; i <= 172; ++i) {
    EXPECT_EQ(kZarvoFieldInfo.at(i).getFieldMask(1), 1u);
    EXPECT_EQ(kZarvoFieldInfo.at(i).getFieldShift(1), 0u);
  }
  // An earlier error wins over a valid lookup: field 0 of register 5 would give 0xFFFF, but the
  // answer is all ones and the code stays -1.
  tStatus2 failed(-1);
  EXPECT_EQ(kZarvoFieldInfo.at(5).getFieldMask(0, &failed), 0xFFFFFFFFu);
  EXPECT_EQ(kZarvoFieldInfo.at(5).getFieldShift(0, &failed), 0xFFFFFFFFu);
  EXPECT_EQ(failed.getCode(), -1);
}

// The five top bits hold the low part of the field id, bit 26 adds 32 and bit 25 adds 64. So
// 0x28000017 is field 5 of register 23, and field 32 of register 67 packs to 0x04000043.
TEST(ZarvoFieldInfo, DescriptorsCarryTheFieldIdInTheirHighBits) {
  EXPECT_EQ(nACQRT100::fieldIdOf(0x28000017), 5u);
  EXPECT_EQ(nACQRT100::fieldIdOf(0xF8000000 | 0x04000000 | 0x02000000), 127u);
  EXPECT_EQ(nACQRT100::fieldIdOf(0x04000000), 32u);
  EXPECT_EQ(nACQRT100::fieldIdOf(0x02000000), 64u);
  EXPECT_EQ(nACQRT100::fieldDescriptor(67, 32), 0x04000043u);
  EXPECT_EQ(nACQRT100::fieldDescriptor(23, 5), 0x28000017u);

  tStatus2 status;
  EXPECT_EQ(kZarvoFieldInfo.maskOf(0x04000043, &status), 0x80000000u);
  EXPECT_EQ(kZarvoFieldInfo.maskOf(0x30000000 | 5, &status), 0xC0u);
  EXPECT_EQ(status.getCode(), 0);
  // Index 173 is one past the last register, and index 0 below has no fields. Both are refused
  // with the same -50003 as an unknown field.
  EXPECT_EQ(kZarvoFieldInfo.maskOf(0x08000000 | 173, &status), 0xFFFFFFFFu);
  EXPECT_EQ(status.getCode(), -50003);
  tStatus2 noFields;
  EXPECT_EQ(kZarvoFieldInfo.maskOf(0x08000000 | 0, &noFields), 0xFFFFFFFFu);
  EXPECT_EQ(noFields.getCode(), -50003);
}

// Several of these masks lie above bit 15, such as 0x70000000, so an entry cut to 16 bits would
// lose them.
TEST(DeviceFieldInfo, ChassisCartridgeAndLabStationTablesAreThirtyTwoBitsWide) {
  EXPECT_EQ(nACQRT100::kMorwickFieldInfo.at(1).getFieldMask(7), 0x3F000000u);
  EXPECT_EQ(nACQRT100::kMorwickFieldInfo.at(2).getFieldMask(0), 0xFFFFFFFFu);
  EXPECT_EQ(nACQRT100::kMorwickCartridgeFieldInfo.at(2).getFieldShift(10), 27u);
  EXPECT_EQ(nACQRT100::kMorwickCartridgeFieldInfo.at(6).getFieldMask(2), 0u);
  EXPECT_EQ(nACQRT100::kSaldor2FieldInfo.at(1).getFieldMask(6), 0x03800000u);
  EXPECT_EQ(nACQRT100::kMorwick2CartridgeFieldInfo.at(41).getFieldMask(14), 0x70000000u);
  EXPECT_EQ(nACQRT100::kMorwick2CartridgeFieldInfo.at(53).getFieldMask(1), 0xFFFFu);
  EXPECT_EQ(nACQRT100::kMorwick2CartridgeFieldInfo.at(56).getFieldMask(1), 0xFFFFFFFFu);
  EXPECT_EQ(nACQRT100::kMorwick2CartridgeFieldInfo.at(59).getFieldShift(5), 4u);
  tStatus2 status;
  EXPECT_EQ(nACQRT100::kMorwick2CartridgeFieldInfo.at(0).getFieldMask(2, &status), 0xFFFFFFFFu);
  EXPECT_EQ(status.getCode(), -50003);
}

// The fallback depends on the validator: convert and update sources fall back to 28, the others
// here to 0. Code 18 thus becomes 0 as a clock source but 28 as a convert source.
TEST(ZarvoEnum, UndefinedCodesBecomeTheFallback) {
  using tValidator = u32 (*)(u32, tStatus2*);
  struct tCase {
    tValidator validate;
    u32 code;
    u32 expected;
  };
  const tCase cases[] = {
      {tZarvoEnum::validateClockSource, 18, 0},      {tZarvoEnum::validateClockSource, 19, 0},
      {tZarvoEnum::validateClockSource, 28, 0},      {tZarvoEnum::validateClockSource, 29, 0},
      {tZarvoEnum::validateClockSource, 17, 17},     {tZarvoEnum::validateClockSource, 20, 20},
      {tZarvoEnum::validateClockSource, 31, 31},     {tZarvoEnum::validateConvertSource, 0, 28},
      {tZarvoEnum::validateConvertSource, 18, 28},   {tZarvoEnum::validateConvertSource, 28, 28},
      {tZarvoEnum::validateConvertSource, 29, 29},   {tZarvoEnum::validateConvertSource, 32, 28},
      {tZarvoEnum::validateUpdateSource, 0, 28},     {tZarvoEnum::validateUpdateSource, 1, 1},
      {tZarvoEnum::validateUpdateSource, 18, 28},    {tZarvoEnum::validateAITimingSource, 31, 31},
      {tZarvoEnum::validateAITimingSource, 32, 0},   {tZarvoEnum::validateAITimingSource, 0xFFFFFFFF, 0},
      {tZarvoEnum::validateTriggerSource, 27, 27},   {tZarvoEnum::validateTriggerSource, 28, 0},
      {tZarvoEnum::validateTriggerSource, 30, 30},   {tZarvoEnum::validateAOTriggerSource, 18, 0},
      {tZarvoEnum::validateAOTriggerSource, 28, 0},  {tZarvoEnum::validateAOTriggerSource, 29, 0},
      {tZarvoEnum::validateAOTriggerSource, 19, 19},
  };
  // Starting from an error shows that the validators neither stop at it nor replace it.
  tStatus2 status(-3);
  for (const tCase& c : cases) EXPECT_EQ(c.validate(c.code, &status), c.expected) << c.code;
  EXPECT_EQ(status.getCode(), -3);
  // These 32 codes all pass unchanged, and a null status is accepted.
  for (u32 code = 0; code < 32; ++code) EXPECT_EQ(tZarvoEnum::validateAITimingSource(code, nullptr), code);
}

}  // namespace
