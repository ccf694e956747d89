/*
 * Checks identifiers that wrap a primitive's data record: equality, hash, stream form and cloning.
 * The written() helper turns an identifier into bytes, which the tests compare with word sequences
 * built by hand, and the module's static construction brackets the suite.
 */
#include <gtest/gtest.h>

#include "platform/obmod/tByteStream.h"
#include "source/acqrn/modrak/tPrimDataIdentifier.h"
#include "source/package/staticConstruction.h"
#include "tests/support/byteSequence.h"

namespace {

using namespace nACQRT100;
using nTest::tByteSequence;
using tSPIIdentifier = tPrimDataIdentifier<nACQPM::tModrakCartridgeSPIPrimData>;
using tProcessorIdentifier = tPrimDataIdentifier<nACQPM::tModrakCartridgeProcessorPrimData>;
using tMiscIdentifier = tPrimDataIdentifier<nACQPM::tModrakCartridgeMiscPrimData>;

class PrimDataIdentifierTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { callStaticConstructors(); }
  static void TearDownTestSuite() { callStaticDestructors(); }
};

template <class T>
std::vector<u8> written(const T& identifier, i32& status) {
  nOBMOD100::tByteStreamWriter writer;
  identifier.writeExternal(writer, status);
  return {writer.getBytes().begin(), writer.getBytes().end()};
}

TEST_F(PrimDataIdentifierTest, EqualsOnlyTheSameRecordOfTheSameType) {
  tSPIIdentifier a;
  tSPIIdentifier b;
  EXPECT_EQ(a.equalTo(&b), 1u);
  // One changed item is enough to break equality.
  b.record.item5 = 1;
  EXPECT_EQ(a.equalTo(&b), 0u);
  const tMiscIdentifier misc;
  // A different record type and a null pointer both compare unequal rather than failing.
  EXPECT_EQ(a.equalTo(&misc), 0u);
  EXPECT_EQ(a.equalTo(nullptr), 0u);
  EXPECT_EQ(a.hash(), 0u);
  i32 status = 0;
  EXPECT_EQ(written(a, status), tByteSequence().words({0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0}).vector());
}

TEST_F(PrimDataIdentifierTest, TheProcessorIdentifierStreamsTheRecordsItemsAndClones) {
  // The leading 2 counts the program's entries, 0xA and 0xB; 7, 8 and 1 are the remaining items.
  const tByteSequence form = tByteSequence().words({2, 0xA, 0xB, 7, 8, 1});
  nOBMOD100::tByteStreamReader reader(form.span());
  tProcessorIdentifier identifier;
  // An entry is put in beforehand to show that reading replaces the program: the size ends at 2,
  // not 3.
  ASSERT_TRUE(identifier.record.program.pushBack(1));
  i32 status = 0;
  identifier.readExternal(reader, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(identifier.record.program.size(), 2u);
  EXPECT_EQ(written(identifier, status), form.vector());
  auto* copy = nOBMOD100::cast<tProcessorIdentifier>(identifier.clone(status));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->equalTo(&identifier), 1u);
  EXPECT_EQ(copy->getClass(status).getName(),
            "nACQRT100::tPrimDataIdentifier<nACQPM::tModrakCartridgeProcessorPrimData>");
  // The clone belongs to the caller, who must delete it.
  nOBMOD100::deleteObject(copy);
}

}  // namespace
