/*
 * Checks an identifier that wraps a GUID: how it compares with other identifier classes, how it
 * hashes, its byte form, and how it is created by name and cloned. The stream form is a count
 * word, that many bytes to skip, and then the 16 bytes of the GUID. Writing puts out a count of 0,
 * while reading accepts other counts.
 */
#include <gtest/gtest.h>

#include "platform/obmod/tByteStream.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/package/staticConstruction.h"
#include "source/toolbox/tPolyio_GUIDIdentifier.h"
#include "tests/support/byteSequence.h"

namespace {

using nACQRT100::tPolyio_GUIDIdentifier;
using nOBMOD100::tGUID;
using nTest::tByteSequence;

const tGUID kDevice(0x2599561A, 0xEF61, 0x44A2, {0x9E, 0x7C, 0x82, 0x04, 0x69, 0x45, 0xFC, 0xC2});

class PolyioGUIDIdentifierTest : public ::testing::Test {
 protected:
  // Run once before the first test of the suite and matched by the destructors after the last one.
  static void SetUpTestSuite() { nACQRT100::callStaticConstructors(); }
  static void TearDownTestSuite() { nACQRT100::callStaticDestructors(); }
};

TEST_F(PolyioGUIDIdentifierTest, EqualsEveryIdentifierThatCarriesTheSameGUID) {
  const tPolyio_GUIDIdentifier device(kDevice);
  nERTRC100::tStatus2 status;
  // Carries a name and a number besides the GUID; equality ignores both. An identifier without a
  // GUID, such as the number below, compares unequal, as does null.
  const nRSLAY100::tGeneralIdentifier general(kDevice, "AI_ADC", 3, status);
  const nRSLAY100::tGUIDIdentifier bare(kDevice);
  const tPolyio_GUIDIdentifier same(kDevice);
  EXPECT_EQ(device.equalTo(&general), 1u);
  EXPECT_EQ(device.equalTo(&bare), 1u);
  EXPECT_EQ(device.equalTo(&same), 1u);
  EXPECT_EQ(device.equalTo(nullptr), 0u);
  const nRSLAY100::tNumberIdentifier number(3);
  const tPolyio_GUIDIdentifier zero;
  EXPECT_EQ(device.equalTo(&number), 0u);
  EXPECT_EQ(device.equalTo(&zero), 0u);
}

TEST_F(PolyioGUIDIdentifierTest, HashesTheXorOfTheFourWords) {
  // The words are 1, 2, 3 and 0, and 1 ^ 2 ^ 3 is 0. The 3 is the lowest byte of the third word,
  // so the bytes are taken in little-endian order.
  EXPECT_EQ(tPolyio_GUIDIdentifier(tGUID(1, 2, 0, {3, 0, 0, 0, 0, 0, 0, 0})).hash(), 0u);
  EXPECT_EQ(tPolyio_GUIDIdentifier(tGUID(1, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0})).hash(), 1u);
}

TEST_F(PolyioGUIDIdentifierTest, WritesAZeroCountAndSkipsTheCountedBytesWhenReading) {
  i32 status = 0;
  nOBMOD100::tByteStreamWriter writer;
  tPolyio_GUIDIdentifier().writeExternal(writer, status);
  // Five zero words: the count, then the four words of an empty GUID.
  EXPECT_EQ(std::vector<u8>(writer.getBytes().begin(), writer.getBytes().end()),
            tByteSequence().words({0, 0, 0, 0, 0}).vector());

  // The GUID starts at byte 7, after the 4-byte count and the 3 skipped bytes, so it is not
  // word-aligned.
  const tByteSequence form = tByteSequence()
                                 .word(3)
                                 .bytes({9, 9, 9})
                                 .word(0x2599561A)
                                 .half(0xEF61)
                                 .half(0x44A2)
                                 .bytes({0x9E, 0x7C, 0x82, 0x04, 0x69, 0x45, 0xFC, 0xC2});
  nOBMOD100::tByteStreamReader reader(form.span());
  tPolyio_GUIDIdentifier read;
  read.readExternal(reader, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(read.getGUID() == kDevice);
}

TEST_F(PolyioGUIDIdentifierTest, AHugeSkipCountStopsAtTheEndOfTheStream) {
  // The count far exceeds the 3 bytes that follow. The skip ends with the stream, the read of the
  // GUID then fails, and the identifier keeps its old value.
  const tByteSequence form = tByteSequence().word(0xFFFFFFFF).bytes({1, 2, 3});
  nOBMOD100::tByteStreamReader reader(form.span());
  tPolyio_GUIDIdentifier read(kDevice);
  i32 status = 0;
  read.readExternal(reader, status);
  EXPECT_EQ(status, -50150);
  EXPECT_TRUE(read.getGUID() == kDevice);
}

TEST_F(PolyioGUIDIdentifierTest, IsCreatedByNameAndClonedWithItsGUID) {
  i32 status = 0;
  nOBMOD100::tObject* object =
      nOBMOD100::tClass::forName("nACQRT100::tPolyio_GUIDIdentifier", status).newInstance(status);
  ASSERT_NE(nOBMOD100::cast<tPolyio_GUIDIdentifier>(object), nullptr);
  // The caller owns what newInstance and clone return, so both objects are deleted here.
  nOBMOD100::deleteObject(object);
  const tPolyio_GUIDIdentifier device(kDevice);
  auto* copy = nOBMOD100::cast<tPolyio_GUIDIdentifier>(device.clone(status));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->equalTo(&device), 1u);
  nOBMOD100::deleteObject(copy);
}

}  // namespace
