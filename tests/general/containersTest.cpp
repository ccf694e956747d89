// The cloneable externalizable vector and hash map: their forms, what a reader keeps and deletes,
// shallow and deep copies.
#include "source/general/tCloneableExternalizableHashMap.h"
#include "source/general/tCloneableExternalizableVector.h"
#include "source/general/tEEPROMField.h"
#include "source/general/tEEPROMMap.h"
#include "tests/general/generalFixture.h"

namespace {

using namespace nGENPX4ACQRT100;
using nKOSVA::tAllocationControl;
using nTest::kFieldClass;
using nTest::tByteSequence;

class ContainersTest : public nTest::GeneralTest {
 protected:
  static tByteSequence field(u32 offset) { return object(kFieldClass, seq().words({3, offset, 1, 0, 0, 1})); }
  static u32 offsetOf(const iCloneableExternalizable* value) {
    nERTRC100::tStatus2 status;
    return nOBMOD100::cast<tEEPROMField>(value)->getOffset(status);
  }
};

TEST_F(ContainersTest, AVectorWritesItsCountAndEachElementAsAnObject) {
  tCloneableExternalizableVector vector;
  EXPECT_EQ(written(vector), seq().word(0).vector());
  tEEPROMField first;
  nERTRC100::tStatus2 status;
  first.define(3, 9, status);
  vector.pushBack(&first);
  vector.pushBack(nullptr);
  EXPECT_EQ(written(vector), seq().word(2).then(field(9)).word(0).vector());
}

TEST_F(ContainersTest, AVectorReaderAppendsAndSkipsNull) {
  tCloneableExternalizableVector vector;
  tEEPROMField held;
  vector.pushBack(&held);
  EXPECT_EQ(read(vector, seq().word(2).then(field(4)).word(0)), 0);
  ASSERT_EQ(vector.size(), 2U);
  EXPECT_EQ(vector[0], &held);
  EXPECT_EQ(offsetOf(vector[1]), 4U);
  nOBMOD100::deleteObject(vector[1]);
}

TEST_F(ContainersTest, AHashMapWritesCountKeysAndValues) {
  tCloneableExternalizableHashMap map;
  EXPECT_EQ(written(map), seq().word(0).vector());
  tEEPROMField value;
  nERTRC100::tStatus2 status;
  value.define(3, 2, status);
  map.insert(0x11223344, &value);
  EXPECT_EQ(written(map), seq().word(1).word(0x11223344).then(field(2)).vector());
}

TEST_F(ContainersTest, AHashMapReaderKeepsTheFirstValueOfAKeyAndSkipsNullObjects) {
  tCloneableExternalizableHashMap map;
  const auto form = seq().word(3).word(5).then(field(1)).word(6).word(0).word(5).then(field(2));
  EXPECT_EQ(read(map, form), 0);
  ASSERT_EQ(map.size(), 1U);
  EXPECT_EQ(offsetOf(*map.find(5)), 1U);
  EXPECT_FALSE(map.contains(6));
  map.clearAndDestroy(0);
  EXPECT_TRUE(map.empty());
}

// A read that fails part way, at a wrong-class object or at the end of the stream, deletes what it
// read and leaves what the container held: the stream's reader drops such a container without its
// contents, and the sanitizer sees no leak.
TEST_F(ContainersTest, AFailedReadDeletesWhatItReadAndKeepsWhatWasHeld) {
  const struct {
    tByteSequence form;
    i32 code = 0;
  } cases[] = {
      {seq().word(3).word(1).then(field(1)).word(1).then(field(2)).word(2).then(plain()),
       nERTRC100::kStatusWrongClass},
      {seq().word(0xFFFFFFFF).word(1).then(field(1)).word(2), nERTRC100::kStatusInvalidRequest},
  };
  for (const auto& c : cases) {
    tEEPROMField held;
    tCloneableExternalizableHashMap map;
    map.insert(9, &held);
    EXPECT_EQ(read(map, c.form), c.code);
    ASSERT_EQ(map.size(), 1U);
    EXPECT_EQ(*map.find(9), &held);
  }
  const tByteSequence stream = object(nTest::kMapClass, cases[0].form);
  nOBMOD100::tByteStreamReader reader(stream.span());
  i32 code = 0;
  EXPECT_EQ(reader.readObject(code), nullptr);
  EXPECT_EQ(code, nERTRC100::kStatusWrongClass);
  const tByteSequence vectorForms[] = {seq().word(3).then(field(4)).word(0).then(plain()),
                                       seq().word(0xFFFFFFFF).then(field(1))};
  for (const tByteSequence& form : vectorForms) {
    tEEPROMField held;
    tCloneableExternalizableVector vector;
    vector.pushBack(&held);
    EXPECT_NE(read(vector, form), 0);
    ASSERT_EQ(vector.size(), 1U);
    EXPECT_EQ(vector[0], &held);
  }
}

TEST_F(ContainersTest, ACloneSharesTheValuesAndADeepCloneHasItsOwn) {
  tCloneableExternalizableHashMap map;
  nERTRC100::tStatus2 status;
  auto* value = new (std::nothrow) tEEPROMField(3, 6, status);
  map.insert(1, value);
  map.insert(2, nullptr);
  i32 code = 0;
  auto* shallow = nOBMOD100::cast<tCloneableExternalizableHashMap>(map.clone(code));
  ASSERT_NE(shallow, nullptr);
  EXPECT_EQ(*shallow->find(1), value);
  auto* deep = map.deepClone(0);
  ASSERT_NE(deep, nullptr);
  ASSERT_EQ(deep->size(), 2U);
  EXPECT_NE(*deep->find(1), value);
  EXPECT_EQ(offsetOf(*deep->find(1)), 6U);
  EXPECT_EQ(*deep->find(2), nullptr);
  EXPECT_TRUE(map.isCompleteCopy(deep));
  EXPECT_EQ(map.deepClone(-1), nullptr);
  deep->clearAndDestroy(0);
  delete deep;
  delete shallow;
  map.clearAndDestroy(-1);  // an error status destroys nothing
  EXPECT_EQ(map.size(), 2U);
  map.clearAndDestroy(0);
}

TEST_F(ContainersTest, ADeepCloneWhoseValueCannotBeClonedIsIncomplete) {
  tCloneableExternalizableHashMap map;
  tEEPROMField value;
  map.insert(1, &value);
  tAllocationControl::failFrom(2);
  auto* deep = map.deepClone(0);
  tAllocationControl::reset();
  ASSERT_NE(deep, nullptr);
  EXPECT_FALSE(map.isCompleteCopy(deep));
  deep->clearAndDestroy(0);
  delete deep;
}

// A value whose clone comes back holding an error, as a map that ran out of memory while being
// copied, is no clone: the deep clone counts as incomplete rather than carry the broken copy.
TEST_F(ContainersTest, ADeepCloneTakesNoCloneThatReportsAnError) {
  tEEPROMMap value;
  nERTRC100::tStatus2 status;
  value.allocateImage(4, 0, status);
  value.addField(1, 3, 2, status);
  ASSERT_TRUE(status.isSuccess());
  tCloneableExternalizableHashMap map;
  map.insert(1, &value);
  for (u64 n = 1; n < 30; ++n) {
    tAllocationControl::failNth(n);
    auto* deep = map.deepClone(0);
    tAllocationControl::reset();
    if (map.isCompleteCopy(deep)) {
      const auto* copy = nOBMOD100::cast<tEEPROMMap>(*deep->find(1));
      ASSERT_NE(copy, nullptr);
      EXPECT_TRUE(copy->getConstructionStatus().isSuccess()) << n;
      EXPECT_EQ(written(*copy), written(value)) << n;
    }
    if (deep != nullptr) deep->clearAndDestroy(0);
    delete deep;
  }
}

TEST_F(ContainersTest, AssigningAContainerToItselfKeepsItsContents) {
  tCloneableExternalizableHashMap map;
  tEEPROMField value;
  map.insert(1, &value);
  auto& alias = map;
  map = alias;
  ASSERT_EQ(map.size(), 1U);
  EXPECT_EQ(*map.find(1), &value);
}

TEST_F(ContainersTest, AFailedGrowthStaysReportedByTheReader) {
  tCloneableExternalizableVector vector;
  vector.setAllocationFailed();
  EXPECT_EQ(read(vector, seq().word(0)), nERTRC100::kStatusAllocationFailed);
}

}  // namespace
