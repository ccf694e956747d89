// The EEPROM field descriptor: how define derives size and stride, element offsets, comparison and
// its external form.
#include "source/general/tEEPROMField.h"
#include "tests/general/generalFixture.h"

namespace {

using namespace nGENPX4ACQRT100;

class EEPROMFieldTest : public nTest::GeneralTest {};

struct tDefineCase {
  u32 type, size, stride;
  i32 code;
  u32 wantSize, wantStride;
};

TEST_F(EEPROMFieldTest, DefineDerivesSizeAndStrideFromTheType) {
  const tDefineCase cases[] = {
      {2, 0, 0, 0, 2, 2},         {2, 2, 0, 0, 2, 2},        {2, 4, 0, -228915, 2, 0},
      {1, 0, 0, 0, 4, 4},         {3, 0, 0, 0, 1, 1},        {4, 0, 8, 0, 4, 8},
      {5, 0, 0, 0, 4, 4},         {7, 0, 0, 0, 16, 16},      {6, 10, 0, 0, 10, 10},
      {6, 10, 8, -228919, 10, 8}, {6, 0, 0, -228910, 99, 0}, {8, 0, 0, -228914, 99, 0},
      {0, 4, 4, -228914, 99, 4},  {1, 0, 2, -228919, 4, 2},
  };
  for (const tDefineCase& each : cases) {
    tEEPROMField field;
    nERTRC100::tStatus2 status;
    field.define(6, 0, status, 0, 99);  // a size word to keep
    field.define(each.type, 0x20, status, 0xAB, each.size, 3, each.stride);
    EXPECT_EQ(status.getCode(), each.code) << each.type << "/" << each.size << "/" << each.stride;
    EXPECT_EQ(field.getSize(), each.wantSize) << each.type << "/" << each.size;
    EXPECT_EQ(field.getStride(), each.wantStride) << each.type << "/" << each.stride;
    EXPECT_EQ(field.getType(), each.type);
    EXPECT_EQ(field.getAuxWord(), 0xABU);
    EXPECT_EQ(field.getLastIndex(), 3U);
    if (each.code != 0) {
      EXPECT_STREQ(status.getFile(), "tEEPROMField");
      EXPECT_STREQ(status.getComponent(), "acqrtk");
    }
  }
}

TEST_F(EEPROMFieldTest, AnErrorStatusStillStoresTheWordsAndRaisesNothing) {
  tEEPROMField field;
  nERTRC100::tStatus2 status(-7);
  field.define(6, 4, status, 1, 0, 2, 0);
  EXPECT_EQ(status.getCode(), -7);
  EXPECT_EQ(field.getOffset(status, 0), 4U);
}

TEST_F(EEPROMFieldTest, ElementsLieAtOffsetPlusStrideTimesIndexUpToTheLastOne) {
  nERTRC100::tStatus2 status;
  const tEEPROMField field(2, 8, status, 0, 0, 2, 4);
  ASSERT_TRUE(status.isSuccess());
  EXPECT_EQ(field.getOffset(status, 2), 16U);
  u8 image[20] = {};
  const u8 value[2] = {0x12, 0x34};
  field.writeElement(image, value, status, 2);
  EXPECT_EQ(image[16], 0x12);
  EXPECT_EQ(image[17], 0x34);
  u8 back[2] = {};
  field.readElement(image, back, status, 2);
  EXPECT_EQ(back[1], 0x34);
  EXPECT_TRUE(status.isSuccess());
  field.writeElement(image, value, status, 3);
  EXPECT_EQ(status.getCode(), -228918);
  EXPECT_EQ(status.getLine(), 432);
  EXPECT_EQ(field.getOffset(status, 3), 0U);
  const tEEPROMField single(3, 5, status = nERTRC100::tStatus2());
  EXPECT_EQ(single.getOffset(status, 0), 5U);
  single.getOffset(status, 1);
  EXPECT_EQ(status.getCode(), -228918);
}

TEST_F(EEPROMFieldTest, FieldsAreEqualWhenTheirWordsAndBytesAre) {
  nERTRC100::tStatus2 status;
  const tEEPROMField a(2, 0, status, 0, 0, 1, 2);
  const tEEPROMField b(2, 0, status, 0, 0, 1, 2);
  const tEEPROMField other(2, 0, status, 1, 0, 1, 2);
  const u8 one[4] = {1, 2, 3, 4};
  const u8 same[4] = {1, 2, 3, 4};
  const u8 differs[4] = {1, 2, 3, 5};
  EXPECT_EQ(a.isEqual(one, b, same, status), 1U);
  EXPECT_EQ(a.isEqual(one, b, differs, status), 0U);
  EXPECT_EQ(a.isEqual(one, other, same, status), 0U);
  nERTRC100::tStatus2 failed(-1);
  EXPECT_EQ(a.isEqual(one, b, same, failed), 0U);
}

TEST_F(EEPROMFieldTest, TheFormIsTheSixWordsAndReadingTakesThemUnchecked) {
  nERTRC100::tStatus2 status;
  const tEEPROMField field(4, 0x10, status, 0x77, 0, 5, 8);
  EXPECT_EQ(written(field), seq().words({4, 0x10, 4, 0x77, 5, 8}).vector());
  tEEPROMField back;
  EXPECT_EQ(read(back, seq().words({9, 1, 3, 2, 1, 1})), 0);
  EXPECT_EQ(back.getType(), 9U);
  EXPECT_EQ(back.getSize(), 3U);
  EXPECT_EQ(back.getStride(), 1U);
  EXPECT_EQ(read(back, seq().words({9, 1})), nERTRC100::kStatusInvalidRequest);
  i32 code = 0;
  auto* copy = nOBMOD100::cast<tEEPROMField>(field.clone(code));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(written(*copy), written(field));
  nOBMOD100::deleteObject(copy);
}

}  // namespace
