// The EEPROM map: fields inside the image, the dirty set, device addresses, its external form, and
// copies that own their fields.
#include <algorithm>

#include "source/general/tEEPROMMap.h"
#include "tests/general/generalFixture.h"

namespace {

using namespace nGENPX4ACQRT100;
using nERTRC100::tStatus2;
using nKOSVA::tAllocationControl;
using nTest::kFieldClass;
using nTest::kMapClass;
using nTest::tByteSequence;

class EEPROMMapTest : public nTest::GeneralTest {
 protected:
  static std::vector<u32> sorted(const nKOSVA::tVector<u32>& ids) {
    std::vector<u32> values(ids.begin(), ids.end());
    std::sort(values.begin(), values.end());
    return values;
  }
  static std::vector<u32> dirtyIds(const tEEPROMMap& map) {
    nKOSVA::tVector<u32> ids;
    tStatus2 status;
    map.getDirtyFieldIds(ids, status);
    EXPECT_TRUE(status.isSuccess());
    return sorted(ids);
  }
  static std::vector<u32> fieldIds(const tEEPROMMap& map) {
    nKOSVA::tVector<u32> ids;
    tStatus2 status;
    map.getFieldIds(ids, status);
    return sorted(ids);
  }
  // A map of 16 bytes at 0x100 with field 1 (two bytes at 8, stride 4, elements 0 to 2).
  static void fill(tEEPROMMap& map) {
    tStatus2 status;
    map.allocateImage(16, 0x100, status);
    map.addField(1, 2, 8, status, 0, 0, 1, 4);
    ASSERT_TRUE(status.isSuccess());
  }
};

TEST_F(EEPROMMapTest, AFieldMustEndInsideTheImage) {
  tEEPROMMap map;
  tStatus2 status;
  map.allocateImage(16, 0, status);
  map.addField(1, 1, 12, status);
  EXPECT_TRUE(status.isSuccess());
  map.addField(2, 1, 13, status);
  EXPECT_EQ(status.getCode(), -228930);
  EXPECT_EQ(status.getLine(), 910);
  status = tStatus2();
  map.addField(1, 3, 0, status);
  EXPECT_EQ(status.getCode(), -228935);
  EXPECT_EQ(status.getLine(), 886);
  status = tStatus2();
  // 0xFFFFFFF0 + 4 * 4 + 4 wraps to 4 in 32 bits.
  map.addField(3, 1, 0xFFFFFFF0, status, 0, 0, 4, 4);
  EXPECT_EQ(status.getCode(), -228930);
  status = tStatus2();
  map.addField(4, 9, 0, status);
  EXPECT_EQ(status.getCode(), -228914);
  EXPECT_EQ(fieldIds(map), (std::vector<u32>{1}));
}

TEST_F(EEPROMMapTest, WritesThatChangeBytesMakeTheFieldDirty) {
  tEEPROMMap map;
  fill(map);
  EXPECT_EQ(dirtyIds(map), (std::vector<u32>{1}));
  tStatus2 status;
  map.clearDirty(1, status);
  EXPECT_TRUE(dirtyIds(map).empty());
  const u8 zero[2] = {0, 0};
  map.writeField(1, zero, status, 1);
  EXPECT_TRUE(dirtyIds(map).empty());
  const u8 value[2] = {0xA5, 0x5A};
  map.writeField(1, value, status, 1);
  EXPECT_EQ(dirtyIds(map), (std::vector<u32>{1}));
  EXPECT_EQ(map.getImage(status)[12], 0xA5);
  u8 back[2] = {};
  map.readField(1, back, status, 1);
  EXPECT_EQ(back[1], 0x5A);
  EXPECT_TRUE(status.isSuccess());
  map.clearDirty(1, status);
  map.clearDirty(1, status);
  EXPECT_TRUE(status.isSuccess());
  map.clearDirty(9, status);
  EXPECT_EQ(status.getCode(), -228934);
  EXPECT_EQ(status.getLine(), 615);
  status = tStatus2();
  map.writeField(1, value, status, 2);
  EXPECT_EQ(status.getCode(), -228918);
  status = tStatus2();
  map.markAllDirty(status);
  EXPECT_EQ(dirtyIds(map), (std::vector<u32>{1}));
  map.clearAllDirty(status);
  EXPECT_TRUE(dirtyIds(map).empty());
  map.markDirty(1, status);
  EXPECT_EQ(dirtyIds(map), (std::vector<u32>{1}));
}

TEST_F(EEPROMMapTest, AbsoluteAddressesAddTheBaseAddress) {
  tEEPROMMap map;
  tStatus2 status;
  map.allocateImage(32, 0x100, status);
  map.addField(5, 1, 8, status, 0, 0, 2, 4);
  EXPECT_EQ(map.getAbsoluteAddress(5, status, 2), 0x110U);
  EXPECT_EQ(map.getBaseAddress(status), 0x100U);
  EXPECT_EQ(map.getImageSize(status), 32U);
  EXPECT_EQ(map.getField(5, status)->getStride(), 4U);
  tStatus2 failed(-3);
  EXPECT_EQ(map.getAbsoluteAddress(5, failed, 2), 0U);
  EXPECT_EQ(map.getImage(failed), nullptr);
}

TEST_F(EEPROMMapTest, AFieldLeftOutsideASmallerImageIsNeitherReadNorWritten) {
  tEEPROMMap map;
  fill(map);
  tStatus2 status;
  map.allocateImage(4, 0, status);
  u8 bytes[2] = {1, 2};
  map.writeField(1, bytes, status, 0);
  EXPECT_EQ(status.getCode(), -228930);
  status = tStatus2();
  map.readField(1, bytes, status, 0);
  EXPECT_EQ(status.getCode(), -228930);
  status = tStatus2();
  tAllocationControl::failFrom(1);
  map.allocateImage(64, 0, status);
  tAllocationControl::reset();
  EXPECT_EQ(status.getCode(), -228932);
  EXPECT_EQ(status.getLine(), 149);
  status = tStatus2();
  EXPECT_EQ(map.getImageSize(status), 0U);
  map.readField(1, bytes, status, 0);
  EXPECT_EQ(status.getCode(), -228930);
}

// Base 0x100, four image bytes, field 2 (one byte at offset 3), field 2 dirty.
tByteSequence mapForm() {
  return tByteSequence()
      .words({0x100, 4})
      .bytes({0xA, 0xB, 0xC, 0xD})
      .text(nTest::kMapClass)
      .words({1, 2})
      .text(nTest::kFieldClass)
      .words({3, 3, 1, 0, 0, 1})
      .words({1, 2});
}

TEST_F(EEPROMMapTest, AMapSurvivesStreamingAndCloningWithItsDirtySet) {
  tEEPROMMap map;
  tStatus2 status;
  map.allocateImage(4, 0x100, status);
  const u8 image[4] = {0xA, 0xB, 0xC, 0xD};
  map.setImage(image, status);
  map.addField(2, 3, 3, status);
  ASSERT_TRUE(status.isSuccess());
  EXPECT_EQ(written(map), mapForm().vector());

  tEEPROMMap back;
  ASSERT_EQ(read(back, mapForm()), 0);
  EXPECT_EQ(written(back), mapForm().vector());
  EXPECT_EQ(dirtyIds(back), (std::vector<u32>{2}));
  u8 value = 0;
  back.readField(2, &value, status);
  EXPECT_EQ(value, 0xD);

  i32 code = 0;
  auto* copy = nOBMOD100::cast<tEEPROMMap>(back.clone(code));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(written(*copy), mapForm().vector());
  // The copy's dirty set names its own fields: cleaning the copy leaves the source dirty.
  EXPECT_NE(copy->getField(2, status), back.getField(2, status));
  copy->clearDirty(2, status);
  EXPECT_TRUE(dirtyIds(*copy).empty());
  EXPECT_EQ(dirtyIds(back), (std::vector<u32>{2}));
  nOBMOD100::deleteObject(copy);

  tEEPROMMap clean;
  const auto noDirty = tByteSequence().words({0, 1}).byte(7).text(kMapClass).word(0).word(0);
  ASSERT_EQ(read(clean, noDirty), 0);
  EXPECT_TRUE(dirtyIds(clean).empty());
}

TEST_F(EEPROMMapTest, AReadWhoseFieldMapIsMissingLeavesEmptyMaps) {
  tEEPROMMap map;
  fill(map);
  EXPECT_EQ(read(map, tByteSequence().words({0, 2}).bytes({1, 2}).then(plain())),
            nERTRC100::kStatusWrongClass);
  EXPECT_TRUE(fieldIds(map).empty());
  EXPECT_TRUE(dirtyIds(map).empty());
  tStatus2 status;
  map.markAllDirty(status);
  u8 value = 0;
  map.readField(1, &value, status);
  EXPECT_EQ(status.getCode(), -228934);
}

TEST_F(EEPROMMapTest, StreamedFieldsAndDirtyIdsAreCheckedWhenUsed) {
  tEEPROMMap map;
  // Field 2 lies at offset 0x40 of a two-byte image, and dirty id 9 names no field.
  const auto form = tByteSequence()
                        .words({0, 2})
                        .bytes({1, 2})
                        .text(kMapClass)
                        .words({1, 2})
                        .text(kFieldClass)
                        .words({3, 0x40, 1, 0, 0, 1})
                        .words({2, 2, 9});
  ASSERT_EQ(read(map, form), 0);
  tStatus2 status;
  u8 value = 0;
  map.readField(2, &value, status);
  EXPECT_EQ(status.getCode(), -228930);
  status = tStatus2();
  map.writeField(9, &value, status);
  EXPECT_EQ(status.getCode(), nERTRC100::kStatusWrongClass);
}

// A stream may hold a field whose elements have no bytes, over an image of none: reading and writing
// one moves nothing and marks nothing dirty.
TEST_F(EEPROMMapTest, AnElementOfNoBytesIsReadAndWrittenAsNothing) {
  tEEPROMMap map;
  const auto form = tByteSequence()
                        .words({0, 0})
                        .text(kMapClass)
                        .words({1, 3})
                        .text(kFieldClass)
                        .words({6, 0, 0, 0, 0, 0})
                        .word(0);
  ASSERT_EQ(read(map, form), 0);
  tStatus2 status;
  u8 value = 0x5A;
  map.readField(3, &value, status);
  map.writeField(3, &value, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(value, 0x5A);
  EXPECT_TRUE(dirtyIds(map).empty());
}

TEST_F(EEPROMMapTest, TruncatedAndHugeFormsEndInAnErrorWithoutALargeAllocation) {
  expectEveryPrefixFails<tEEPROMMap>(mapForm());
  tEEPROMMap map;
  EXPECT_EQ(read(map, tByteSequence().words({0, 0xFFFFFFFF, 0})), -228932);
  tStatus2 status;
  EXPECT_EQ(map.getImageSize(status), 0U);
  auto huge = mapForm();
  const auto hugeDirty = tByteSequence()
                             .words({0x100, 4})
                             .bytes({0xA, 0xB, 0xC, 0xD})
                             .text(kMapClass)
                             .word(0)
                             .words({0xFFFFFFFF, 2});
  EXPECT_EQ(read(map, hugeDirty), nERTRC100::kStatusAllocationFailed);
}

TEST_F(EEPROMMapTest, CopyingAMapToItselfChangesNothingAndAFailedCopyIsReported) {
  tEEPROMMap map;
  fill(map);
  auto& alias = map;
  map = alias;
  EXPECT_EQ(fieldIds(map), (std::vector<u32>{1}));
  EXPECT_EQ(dirtyIds(map), (std::vector<u32>{1}));

  for (u64 n = 1; n < 40; ++n) {
    tAllocationControl::failNth(n);
    i32 code = 0;
    tObject* copy = map.clone(code);
    tAllocationControl::reset();
    if (code == 0) {
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(written(*nOBMOD100::cast<tEEPROMMap>(copy)), written(map)) << n;
    } else {
      EXPECT_EQ(code, nERTRC100::kStatusAllocationFailed) << n;
    }
    nOBMOD100::deleteObject(copy);
  }
}

}  // namespace
