// The USB digitizer's settings: their external forms, created by name, and the reader's refusals.
#include <gtest/gtest.h>

#include "platform/obmod/tByteStream.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/digitizer/tCounterKSettings.h"
#include "source/acqrn/digitizer/tGroupedKSettings.h"
#include "source/acqrn/digitizer/tOspKSettings.h"
#include "source/package/staticConstruction.h"
#include "tests/support/byteSequence.h"

namespace {

using namespace nOBMOD100;
using nDGZRT4ACQRT100::tCounterKSettings;
using nDGZRT4ACQRT100::tGroupedKSettings;
using nDGZRT4ACQRT100::tOspKSettings;
using nTest::tByteSequence;

class DigitizerSettings : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { nACQRT100::callStaticConstructors(); }
  static void TearDownTestSuite() { nACQRT100::callStaticDestructors(); }

  template <class T>
  static T* create(const char* name) {
    i32 status = 0;
    T* settings = cast<T>(tClass::forName(name, status).newInstance(status));
    EXPECT_EQ(0, status);
    return settings;
  }
  static std::vector<u8> written(const iExternalizable& object) {
    i32 status = 0;
    tByteStreamWriter writer;
    object.writeExternal(writer, status);
    EXPECT_EQ(0, status);
    return {writer.getBytes().begin(), writer.getBytes().end()};
  }
  // The words of a block as it travels: its length, then its bytes.
  static tByteSequence block(std::initializer_list<u64> words) {
    tByteSequence sequence;
    sequence.word(4 * words.size()).words(words);
    return sequence;
  }
};

// The offset in the stream of the first byte of each block, for the default form.
TEST_F(DigitizerSettings, TheGroupedFormIsTheBaseSevenBlocksTheGroupsAndTheIdentifierFlag) {
  tGroupedKSettings* settings = create<tGroupedKSettings>("nDGZRT4ACQRT100::tGroupedKSettings");
  ASSERT_NE(nullptr, settings);
  const std::vector<u8> form = written(*settings);
  ASSERT_EQ(4u + 7 * 4 + 968 + 12, form.size());
  auto wordAt = [&](std::size_t at) {
    return u32{form[at]} | u32{form[at + 1]} << 8 | u32{form[at + 2]} << 16 | u32{form[at + 3]} << 24;
  };
  std::size_t at = 4;
  for (u32 length : {240u, 72u, 160u, 12u, 224u, 52u, 208u}) {
    EXPECT_EQ(length, wordAt(at));
    at += 4 + length;
  }
  EXPECT_EQ(0u, wordAt(0));
  EXPECT_EQ(512u, wordAt(8 + 32));
  EXPECT_EQ(512u, wordAt(8 + 36));
  EXPECT_EQ(800u, wordAt(8 + 220));
  const std::size_t trigger = 8 + 240 + 4;
  EXPECT_EQ((std::vector<u32>{2048, 2048, 2, 1, 2}),
            (std::vector<u32>{wordAt(trigger), wordAt(trigger + 4), wordAt(trigger + 8), wordAt(trigger + 12),
                              wordAt(trigger + 16)}));
  const std::size_t acquisition = trigger + 72 + 4;
  EXPECT_EQ(1u, wordAt(acquisition + 20));
  EXPECT_EQ(10000000u, wordAt(acquisition + 64));
  const std::size_t sources = acquisition + 160 + 4 + 12 + 4;
  EXPECT_EQ(2u, wordAt(sources + std::size_t{2} * 16 + 8));
  EXPECT_EQ(3u, wordAt(sources + std::size_t{3} * 16 + 12));
  EXPECT_EQ(15u, wordAt(sources + 64 + std::size_t{20} * 7 + 12));
  EXPECT_EQ((std::vector<u32>{0, 1, 0}), (std::vector<u32>{wordAt(at), wordAt(at + 4), wordAt(at + 8)}));
  EXPECT_EQ(1020u, settings->packedSize());
  deleteObject(settings);
}

TEST_F(DigitizerSettings, GroupsAndAnIdentifierTravelAndAreCloned) {
  tGroupedKSettings settings;
  i32 code = 0;
  nERTRC100::tStatus2 status;
  settings.setGroupCount(2, status);
  settings.config.groups[1].putU32(32, 1000);
  settings.config.horizontalBlock.putU32(36, 100);
  nRSLAY100::tStringIdentifier identifier;
  identifier.setText("scope", status);
  settings.identifier.set(&identifier);
  EXPECT_EQ(1188u, settings.packedSize());
  const std::vector<u8> form = written(settings);

  tGroupedKSettings read;
  tByteStreamReader reader(form);
  read.readExternal(reader, code);
  ASSERT_EQ(0, code);
  EXPECT_EQ(0u, reader.getRemaining());
  EXPECT_EQ(2u, read.groupCount());
  EXPECT_EQ(1000u, read.config.groups[1].daughtercardValue());
  EXPECT_EQ(100u, read.config.postTriggerSamples());
  EXPECT_EQ(1u, identifier.equalTo(read.identifier.get()));

  tObject* copy = read.clone(code);
  ASSERT_NE(nullptr, cast<tGroupedKSettings>(copy));
  EXPECT_EQ(form, written(*cast<tGroupedKSettings>(copy)));
  deleteObject(copy);

  const tGroupedKSettings& same = read;
  read = same;
  EXPECT_EQ(form, written(read));
}

TEST_F(DigitizerSettings, TheReaderRefusesAWrongBlockLengthAndAnImpossibleGroupCount) {
  tGroupedKSettings settings;
  std::vector<u8> form = written(settings);
  form[4] = 239;
  i32 code = 0;
  tByteStreamReader shortBlock(form);
  settings.readExternal(shortBlock, code);
  EXPECT_EQ(-50150, code);

  form = written(settings);
  const std::size_t groupCountAt = form.size() - 12;
  form[groupCountAt + 3] = 0x10;
  code = 0;
  tByteStreamReader huge(form);
  tGroupedKSettings other;
  other.readExternal(huge, code);
  EXPECT_EQ(-50352, code);
}

TEST_F(DigitizerSettings, TheCounterFormPutsTheSecondFieldFirst) {
  tCounterKSettings* settings = create<tCounterKSettings>("nDGZRT4ACQRT100::tCounterKSettings");
  ASSERT_NE(nullptr, settings);
  settings->config.fieldC.putU32(0, 7);
  const tByteSequence expected =
      tByteSequence().word(0).then(block({12500})).then(block({2})).then(block({7})).word(0);
  EXPECT_EQ(expected.vector(), written(*settings));
  tCounterKSettings read;
  i32 code = 0;
  tByteStreamReader reader(expected.span());
  read.readExternal(reader, code);
  EXPECT_EQ(0, code);
  EXPECT_EQ(settings->config, read.config);
  deleteObject(settings);
}

TEST_F(DigitizerSettings, TheOspFormCarriesItsListsBehindTheirCounts) {
  tOspKSettings* settings = create<tOspKSettings>("nDGZRT4ACQRT100::tOspKSettings");
  ASSERT_NE(nullptr, settings);
  nERTRC100::tStatus2 status;
  settings->setListCounts(1, 1, status);
  ASSERT_TRUE(settings->listA[0].values.resize(2));
  settings->listA[0].values[1].putU32(0, 9);
  ASSERT_TRUE(settings->vectorB.resize(1));
  EXPECT_EQ(16u + 24 + 8 + 36 + 4 + 192, settings->packedSize());

  tByteSequence expected;
  expected.word(0).words({1, 1, 1}).then(block({0, 0, 65535, 0})).word(2).then(block({0})).then(block({9}));
  expected.then(block({0, 0, 0, 0, 0, 0, 0, 0})).word(0).word(1).then(block({0})).word(0);
  expected.then(block({1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 0, 1, 1, 0}));
  expected.then(block({0, 0})).then(block({2, 5, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1})).word(0);
  EXPECT_EQ(expected.vector(), written(*settings));

  tOspKSettings read;
  i32 code = 0;
  tByteStreamReader reader(expected.span());
  read.readExternal(reader, code);
  EXPECT_EQ(0, code);
  EXPECT_EQ(expected.vector(), written(read));

  std::vector<u8> huge = expected.vector();
  huge[8] = 0xFF;
  huge[11] = 0x7F;
  code = 0;
  tByteStreamReader refused(huge);
  tOspKSettings other;
  other.readExternal(refused, code);
  EXPECT_EQ(-50352, code);
  deleteObject(settings);
}

}  // namespace
