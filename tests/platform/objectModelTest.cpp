/*
 * Checks the object model and what it rests on: statuses that merge by severity, casts between
 * interfaces, creation of classes by name, byte streams that carry objects, and containers that
 * remember a refused allocation. A small class with two interfaces serves as the sample, and a
 * local tClassImplementation makes it known by name for the length of a test. tAllocationControl
 * is shared by the whole process, so a test that arms a failure must not leave it armed for the
 * next.
 */
#include <gtest/gtest.h>

#include "platform/ertrc/newObject.h"
#include "platform/ertrc/tStatusDescription.h"
#include "platform/obmod/tByteStream.h"
#include "platform/obmod/tGUID.h"

namespace {

using nERTRC100::tStatus2;
using namespace nOBMOD100;

class iShape : public tClassHead<iShape, "test::iShape"> {
 public:
  virtual int corners() const = 0;
};

class iNamed : public tClassHead<iNamed, "test::iNamed"> {
 public:
  virtual const char* name() const = 0;
};

// The sample class. Its bases after the name are the interfaces that cast can find, and its body
// in a stream is the single u32 `side`.
class tSquare : public tClassHead<tSquare, "test::tSquare", iShape, iNamed, iExternalizable> {
 public:
  int corners() const override { return 4; }
  const char* name() const override { return "square"; }
  void writeExternal(iObjectWriter& writer, i32& status) const override { writer.writeU32(side, status); }
  void readExternal(iObjectReader& reader, i32& status) override { side = reader.readU32(status); }
  u32 side = 0;
};

TEST(StatusTest, MergeRuleKeepsTheFirstErrorAndLetsErrorsReplaceWarnings) {
  struct tCase {
    i32 present, incoming, expected;
  } cases[] = {{0, 5, 5}, {5, 7, 5}, {5, -1, -1}, {-1, -2, -1}, {-1, 5, -1}, {0, 0, 0}, {3, 0, 3}};
  for (const tCase& each : cases) {
    tStatus2 status(each.present);
    status.raise(each.incoming);
    EXPECT_EQ(status.getCode(), each.expected) << each.present << " + " << each.incoming;
    tStatus2 merged(each.present);
    merged.merge(tStatus2(each.incoming));
    EXPECT_EQ(merged.getCode(), each.expected);
  }
}

TEST(StatusTest, RaiseRecordsWhereAndSharesItsDescription) {
  tStatus2 status;
  nERTRC100::tStatusDescription description;
  ASSERT_TRUE(description.addItem(2, "PFI3"));
  status.raise(-200645, description);
  EXPECT_STREQ(status.getComponent(), "acqrtk");
  EXPECT_NE(std::string(status.getFile()).find("objectModelTest.cpp"), std::string::npos);
  tStatus2 copy = status;
  // The two pointers are compared, not the texts: copying a status shares the description instead
  // of duplicating it.
  EXPECT_EQ(copy.getDescription(), status.getDescription());
  EXPECT_EQ(copy.getDescription()->findItem(2), "PFI3");
}

TEST(StatusTest, SuccessAllocatesNothing) {
  // Counts attempts rather than live blocks, so an allocation that was made and freed again would
  // show as well.
  const u64 before = nKOSVA::tAllocationControl::attempts();
  tStatus2 status;
  tStatus2 copy = status;
  copy.merge(status);
  EXPECT_EQ(nKOSVA::tAllocationControl::attempts(), before);
}

TEST(ObjectModelTest, CastsFindEveryInterfaceAndRefuseOthers) {
  tStatus2 status;
  tSquare* square = nERTRC100::newObject<tSquare>(status);
  ASSERT_NE(square, nullptr);
  tObject* object = square;
  EXPECT_EQ(cast<tSquare>(object), square);
  ASSERT_NE(cast<iShape>(object), nullptr);
  EXPECT_EQ(cast<iShape>(object)->corners(), 4);
  // Casts sideways, from one interface to another that is no base of it; the lookup goes through
  // the object's own class.
  EXPECT_STREQ(cast<iNamed>(cast<iShape>(object))->name(), "square");
  EXPECT_NE(cast<iExternalizable>(object), nullptr);
  EXPECT_EQ(cast<tObject>(object), object);
  EXPECT_EQ(cast<tGUID>(object), nullptr);
  EXPECT_EQ(cast<iCloneable>(object), nullptr);
  delete square;
}

TEST(ObjectModelTest, RegisteredClassesAreCreatedByNameAndBindTheirHandleOnce) {
  // The registration lasts as long as this local. A later test expects the same class to be
  // unknown, so it must not outlive its test.
  tClassImplementation registration(tSquare::className(), &tSquare::newInstance, tSquare::deleter(),
                                    tSquare::classID());
  i32 status = 0;
  tObject* object = tClass::forName("test::tSquare", status).newInstance(status);
  ASSERT_EQ(status, 0);
  ASSERT_NE(cast<tSquare>(object), nullptr);
  // getTObjectClass gives the handle bound so far and looks nothing up, so it is invalid here.
  // getClass finds the class by name and binds it, after which both give the same handle.
  EXPECT_FALSE(object->getTObjectClass(status).isValid());
  const tClass bound = object->getClass(status);
  EXPECT_EQ(bound.getName(), "test::tSquare");
  EXPECT_EQ(object->getTObjectClass(status), bound);
  bound.deleteInstance(object, status);
  EXPECT_EQ(status, 0);
}

TEST(ObjectModelTest, AbstractAndUnknownClassesFail) {
  tClassImplementation registration(iShape::className(), &iShape::newInstance, iShape::deleter(),
                                    iShape::classID());
  i32 status = 0;
  EXPECT_EQ(tClass::forName("test::iShape", status).newInstance(status), nullptr);
  EXPECT_EQ(status, -88306);
  // With an error already in the status the call still gives null, but the earlier code stays:
  // -88306 does not replace -50352.
  status = -50352;
  EXPECT_EQ(tClass::forName("test::iShape", status).newInstance(status), nullptr);
  EXPECT_EQ(status, -50352);
  status = 0;
  EXPECT_FALSE(tClass::forName("test::tCircle", status).isValid());
  EXPECT_EQ(status, -88300);
}

TEST(ByteStreamTest, ValuesAreLittleEndianAndPacked) {
  tByteStreamWriter writer;
  i32 status = 0;
  writer.writeU8(0x01, status);
  writer.writeI16(-2, status);
  writer.writeU32(0x04030201, status);
  writer.writeU64(0x0807060504030201, status);
  const u8 bytes[] = {0xAA, 0xBB};
  writer.writeByteVector(bytes, status);
  const u16 words[] = {0x1234};
  writer.writeU16Vector(words, status);
  // The i16 follows the first byte at offset 1 without padding, and -2 becomes FE FF. A vector is
  // a four-byte count of elements and then the elements: 02 00 00 00 AA BB for two bytes, 01 00 00
  // 00 34 12 for one u16.
  const u8 expected[] = {0x01, 0xFE, 0xFF, 0x01, 0x02, 0x03, 0x04, 1,    2, 3, 4, 5,    6,   7,
                         8,    0x02, 0,    0,    0,    0xAA, 0xBB, 0x01, 0, 0, 0, 0x34, 0x12};
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(std::equal(writer.getBytes().begin(), writer.getBytes().end(), std::begin(expected),
                         std::end(expected)));
}

TEST(ByteStreamTest, AnObjectIsItsNameAndItsBodyAndAnEmptyNameIsNull) {
  tClassImplementation registration(tSquare::className(), &tSquare::newInstance, tSquare::deleter(),
                                    tSquare::classID());
  // The name's length of 13 comes first as a four-byte word, then the name, then the body with
  // side 9. The last four zero bytes are a second object whose name is empty. That makes 4 + 13 +
  // 4 + 4 = 25 bytes, all of them read at the end.
  const u8 stream[] = {13,  0,   0,   0,   't', 'e', 's', 't', ':', ':', 't', 'S', 'q',
                       'u', 'a', 'r', 'e', 9,   0,   0,   0,   0,   0,   0,   0};
  tByteStreamReader reader(stream);
  i32 status = 0;
  tObject* object = reader.readObject(status);
  ASSERT_EQ(status, 0);
  ASSERT_NE(cast<tSquare>(object), nullptr);
  EXPECT_EQ(cast<tSquare>(object)->side, 9u);
  EXPECT_EQ(reader.readObject(status), nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(reader.getRemaining(), 0u);
  deleteObject(object);
}

TEST(ByteStreamTest, DeletingAnObjectOfAClassNotRegisteredStillFreesIt) {
  const u64 before = nKOSVA::tAllocationControl::liveBlocks();
  i32 status = 0;
  tObject* object = tSquare::newInstance(status);
  ASSERT_NE(object, nullptr);
  // Looking up the class of an unregistered object gives an invalid handle but no error, so
  // deleteObject has to free the object without a registration.
  EXPECT_FALSE(object->getClass(status).isValid());
  EXPECT_EQ(status, 0);
  deleteObject(object);
  EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), before);
}

TEST(ByteStreamTest, ATruncatedStreamFailsOnceAndThenReadsNothing) {
  // The count claims 0xFFFFFFFF bytes where two are left. It must be checked against the remainder
  // before room is made for it. The error then sticks: the next read gives 0 and leaves the code
  // alone.
  const u8 stream[] = {0xFF, 0xFF, 0xFF, 0xFF, 1, 2};
  tByteStreamReader reader(stream);
  i32 status = 0;
  EXPECT_TRUE(reader.readByteVector(status).empty());
  EXPECT_EQ(status, -50150);
  EXPECT_EQ(reader.readU8(status), 0);
  EXPECT_EQ(status, -50150);
}

TEST(ByteStreamTest, GUIDsGoOutAsTheirWords) {
  tGUID guid(0x2599561A, 0xEF61, 0x44A2, {0x9E, 0x7C, 0x82, 0x04, 0x69, 0x45, 0xFC, 0xC2});
  char text[tGUID::kTextSize];
  guid.toString(text);
  EXPECT_STREQ(text, "{2599561A-EF61-44A2-9E7C-82046945FCC2}");
  tByteStreamWriter writer;
  i32 status = 0;
  guid.writeExternal(writer, status);
  // The first three fields go out with their low byte first, 2599561A as 1A 56 99 25, while the
  // last eight bytes keep their order. The text shows the fields high digit first. Nothing
  // precedes the 16 bytes, neither a name nor a length.
  const u8 expected[] = {0x1A, 0x56, 0x99, 0x25, 0x61, 0xEF, 0xA2, 0x44,
                         0x9E, 0x7C, 0x82, 0x04, 0x69, 0x45, 0xFC, 0xC2};
  ASSERT_EQ(writer.getBytes().size(), sizeof expected);
  EXPECT_TRUE(std::equal(writer.getBytes().begin(), writer.getBytes().end(), expected));
}

TEST(AllocatorTest, TheNthAllocationFailsAndContainersKeepTheFailure) {
  nKOSVA::tVector<u32> values;
  nKOSVA::tAllocationControl::failNth(1);
  EXPECT_FALSE(values.pushBack(1));
  EXPECT_TRUE(values.allocationFailed());
  EXPECT_TRUE(values.empty());
  // failNth(1) refused one allocation and is spent, so this push succeeds. The failure mark stays
  // all the same, which lets a caller make many pushes and check once at the end.
  EXPECT_TRUE(values.pushBack(2));
  EXPECT_TRUE(values.allocationFailed());
  tStatus2 status;
  nKOSVA::tAllocationControl::failNth(1);
  EXPECT_EQ(nERTRC100::newObject<tSquare>(status), nullptr);
  EXPECT_EQ(status.getCode(), -50352);
  nKOSVA::tAllocationControl::reset();
}

// A copy replaces what the vector held, so it is as whole as its source: a vector whose earlier copy
// was refused is whole again after a copy that succeeds, and a copy of a failed vector has failed too.
TEST(AllocatorTest, ACopyIsAsWholeAsItsSource) {
  nKOSVA::tVector<u32> whole;
  ASSERT_TRUE(whole.pushBack(7));
  nKOSVA::tVector<u32> copy;
  nKOSVA::tAllocationControl::failNth(1);
  copy = whole;
  nKOSVA::tAllocationControl::reset();
  EXPECT_TRUE(copy.allocationFailed());
  EXPECT_TRUE(copy.empty());
  copy = whole;
  EXPECT_FALSE(copy.allocationFailed());
  ASSERT_EQ(copy.size(), 1u);
  EXPECT_EQ(copy[0], 7u);

  nKOSVA::tVector<u32> failed;
  // Marks the vector as failed without a real refusal, so the copies below have nothing to fail on
  // but the mark itself.
  failed.setAllocationFailed();
  copy = failed;
  EXPECT_TRUE(copy.allocationFailed());
  const nKOSVA::tVector<u32> constructed(failed);
  EXPECT_TRUE(constructed.allocationFailed());
}

}  // namespace
