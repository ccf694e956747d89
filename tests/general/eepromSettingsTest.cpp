// The library's EEPROM settings and the general settings they build on: forms, copies and the
// update that code 257 makes.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/general/tEEPROMField.h"
#include "source/general/tEEPROMSettings.h"
#include "tests/general/generalFixture.h"

namespace {

using namespace nGENPX4ACQRT100;
using nERTRC100::tStatus2;
using nKOSVA::tAllocationControl;
using nTest::kFieldClass;
using nTest::kMapClass;
using nTest::tByteSequence;

class EEPROMSettingsTest : public nTest::GeneralTest {
 protected:
  static tByteSequence identifierForm() {
    return seq()
        .text("nRSLAY100::tGeneralIdentifier")
        .word(0x01020304)
        .half(0x0506)
        .half(0x0708)
        .bytes({9, 10, 11, 12, 13, 14, 15, 16})
        .text("dev")
        .word(5);
  }
  static tByteSequence fieldForm(u32 offset) {
    return seq().text(kFieldClass).words({3, offset, 1, 0, 0, 1});
  }
  static nRSLAY100::tGeneralIdentifier identifier() {
    tStatus2 status;
    return {{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}}, "dev", 5, status};
  }
  // Runtime id 7, the identifier, a map with field 42 and the words 11, 12, 13.
  static tByteSequence fullForm() {
    return seq()
        .words({7, 1})
        .then(identifierForm())
        .word(1)
        .text(kMapClass)
        .words({1, 42})
        .then(fieldForm(6))
        .words({11, 12, 13});
  }
  static u32 offsetIn(const tEEPROMSettings& settings, u32 key) {
    tStatus2 status;
    return nOBMOD100::cast<tEEPROMField>(*settings.getContents()->find(key))->getOffset(status);
  }
};

TEST_F(EEPROMSettingsTest, ANewObjectWritesNoIdentifierAnEmptyMapAndItsDefaultWords) {
  const tEEPROMSettings settings;
  EXPECT_EQ(written(settings), seq().words({0, 0, 1}).text(kMapClass).word(0).words({0, 0, 1}).vector());
  const tGeneralPrimitiveSettings general;
  EXPECT_EQ(written(general), seq().words({0, 0}).vector());
}

TEST_F(EEPROMSettingsTest, TheFullFormReadsBackAndClonesWithItsOwnContents) {
  const auto form = fullForm();
  tEEPROMSettings settings;
  ASSERT_EQ(read(settings, form), 0);
  EXPECT_EQ(settings.getRuntimePrimitiveID(), 7U);
  const auto expected = identifier();
  EXPECT_EQ(settings.getResourceIdentifier()->equalTo(&expected), 1U);
  EXPECT_EQ(offsetIn(settings, 42), 6U);
  EXPECT_EQ(settings.thirdWord, 13U);
  EXPECT_EQ(written(settings), form.vector());
  i32 code = 0;
  auto* copy = nOBMOD100::cast<tEEPROMSettings>(settings.clone(code));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(written(*copy), form.vector());
  EXPECT_NE(*copy->getContents()->find(42), *settings.getContents()->find(42));
  nOBMOD100::deleteObject(copy);
  tGeneralPrimitiveSettings general;
  ASSERT_EQ(read(general, seq().word(7).word(1).then(identifierForm())), 0);
  EXPECT_EQ(written(general), seq().word(7).word(1).then(identifierForm()).vector());
}

TEST_F(EEPROMSettingsTest, ObjectsOfTheWrongClassAreDeleted) {
  tEEPROMSettings settings;
  // An identifier slot holding something else leaves none, without an error.
  EXPECT_EQ(read(settings, seq().word(0).word(1).then(plain()).word(0).words({1, 2, 3})), 0);
  EXPECT_EQ(settings.getResourceIdentifier(), nullptr);
  EXPECT_EQ(settings.getContents(), nullptr);
  EXPECT_EQ(read(settings, seq().word(0).word(0).word(1).then(plain()).words({1, 2, 3})),
            nERTRC100::kStatusWrongClass);
  EXPECT_EQ(settings.getContents(), nullptr);
}

TEST_F(EEPROMSettingsTest, UpdateFromTakesContentsAndWordsButNotTheIdentifier) {
  tEEPROMSettings held;
  const auto named = identifier();
  held.setResourceIdentifier(&named);
  tEEPROMSettings update;
  ASSERT_EQ(
      read(update,
           seq().word(9).word(0).word(1).text(kMapClass).words({1, 3}).then(fieldForm(2)).words({4, 5, 6})),
      0);
  tStatus2 status;
  held.updateFrom(update, status);
  EXPECT_TRUE(status.isSuccess());
  EXPECT_NE(held.getResourceIdentifier(), nullptr);
  EXPECT_EQ(held.getRuntimePrimitiveID(), 0U);
  EXPECT_EQ(held.firstWord, 4U);
  EXPECT_EQ(held.thirdWord, 6U);
  EXPECT_EQ(offsetIn(held, 3), 2U);
  EXPECT_NE(*held.getContents()->find(3), *update.getContents()->find(3));
  held.updateFrom(held, status);
  EXPECT_EQ(offsetIn(held, 3), 2U);
  const tGeneralPrimitiveSettings general;
  held.updateFrom(general, status);
  EXPECT_EQ(status.getCode(), nERTRC100::kStatusWrongClass);
  EXPECT_EQ(held.firstWord, 4U);
  auto& alias = held;
  held = alias;
  EXPECT_EQ(offsetIn(held, 3), 2U);
  tGeneralPrimitiveSettings& asGeneral = held;
  asGeneral = static_cast<const tGeneralPrimitiveSettings&>(alias);
  ASSERT_NE(held.getResourceIdentifier(), nullptr);
  EXPECT_EQ(held.getResourceIdentifier()->equalTo(&named), 1U);
}

TEST_F(EEPROMSettingsTest, AFailedCopyOfTheContentsChangesNothing) {
  tEEPROMSettings held;
  held.firstWord = 1;
  tEEPROMSettings update;
  ASSERT_EQ(
      read(update,
           seq().word(0).word(0).word(1).text(kMapClass).words({1, 3}).then(fieldForm(2)).words({4, 5, 6})),
      0);
  for (u64 n = 1; n < 8; ++n) {
    tAllocationControl::failNth(n);
    tStatus2 status;
    held.updateFrom(update, status);
    tAllocationControl::reset();
    if (status.isFatal()) {
      EXPECT_EQ(status.getCode(), nERTRC100::kStatusAllocationFailed) << n;
      EXPECT_EQ(held.firstWord, 1U) << n;
      EXPECT_TRUE(held.getContents()->empty()) << n;
    } else {
      EXPECT_EQ(offsetIn(held, 3), 2U) << n;
      held.firstWord = 1;
      held.setContents(new (std::nothrow) tCloneableExternalizableHashMap());
    }
  }
}

TEST_F(EEPROMSettingsTest, TruncatedFormsEndInAnError) {
  expectEveryPrefixFails<tEEPROMSettings>(fullForm());
}

}  // namespace
