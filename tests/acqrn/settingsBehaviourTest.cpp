// What the settings classes do beyond their forms: status handling, copying, allocation failures and
// the classes that keep a stored status.
#include <gtest/gtest.h>

#include "platform/kosva/memory.h"
#include "platform/obmod/tByteStream.h"
#include "source/acqrn/ai/tAIImmediateTransferSettings.h"
#include "source/acqrn/ao/tAO_DACSettings.h"
#include "source/acqrn/ao/tAO_DACTransferSettings.h"
#include "source/acqrn/ao/tAO_FIFOSettings.h"
#include "source/acqrn/aoRefactor/tAORefactorDACSettings.h"
#include "source/acqrn/saldor/tDMMSettings.h"
#include "source/acqrn/saldor/tFGenSettings.h"
#include "source/acqrn/saldor/tVPSSettings.h"
#include "source/acqrn/saldor/tVPSTransferSettings.h"
#include "source/acqrn/tEmptySettings.h"
#include "source/package/staticConstruction.h"
#include "tests/support/byteSequence.h"

namespace {

using namespace nACQRT100;
using nKOSVA::tAllocationControl;
using nOBMOD100::tByteStreamReader;
using nOBMOD100::tByteStreamWriter;
using nTest::tByteSequence;

// Checks single settings classes on hand-built byte forms, mostly for what happens after something
// fails. The fixture's helpers write an object to bytes, read it from a form and clone it, each
// reporting through an integer status in which negative values are errors and positive ones
// warnings. tAllocationControl refuses a chosen allocation, counted from the moment it is armed,
// so a test arms it right before the step under test and resets it before looking at the result.
// Classes that store a failure must then refuse later writes and clones with the injection already
// off.
tByteSequence seq() { return {}; }
// The default identifier takes 24 bytes: four words of GUID, the count of an empty name and the
// number.
tByteSequence id() { return seq().words({0, 0, 0, 0, 0, 0}); }
tByteSequence namedID(const char* name) { return seq().words({0, 0, 0, 0}).text(name).word(0); }

class SettingsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { callStaticConstructors(); }
  static void TearDownTestSuite() { callStaticDestructors(); }
  // Also runs after a failed ASSERT, so an allocation failure still armed cannot reach the next
  // test.
  void TearDown() override { tAllocationControl::reset(); }

  // The status goes in as well as out: a caller can start with an error or a warning and see what
  // becomes of it.
  template <class T>
  static std::vector<u8> written(const T& settings, i32& status) {
    tByteStreamWriter writer;
    settings.writeExternal(writer, status);
    return {writer.getBytes().begin(), writer.getBytes().end()};
  }
  // Starts from status 0 and does not check that the form was used up; a test that cares must
  // compare the values.
  template <class T>
  static i32 read(T& settings, const tByteSequence& form) {
    tByteStreamReader reader(form.span());
    i32 status = 0;
    settings.readExternal(reader, status);
    return status;
  }
  // The caller owns the clone and frees it with deleteObject.
  template <class T>
  static T* cloneOf(const T& settings, i32& status) {
    return nOBMOD100::cast<T>(settings.clone(status));
  }
  // A stored failure: writing writes nothing and cloning creates nothing, both with -50352.
  template <class T>
  static void expectWriteAndCloneRefused(const T& settings) {
    i32 status = 0;
    EXPECT_TRUE(written(settings, status).empty());
    EXPECT_EQ(status, -50352);
    // Cleared so that the clone has to report the stored failure itself; otherwise the code left
    // by the write would pass for it.
    status = 0;
    EXPECT_EQ(settings.clone(status), nullptr);
    EXPECT_EQ(status, -50352);
  }
};

TEST_F(SettingsTest, AnErrorWritesNothingAndAWarningSurvivesUntilAnErrorReplacesIt) {
  tAO_DACSettings settings;
  i32 status = -5;
  EXPECT_TRUE(written(settings, status).empty());
  EXPECT_EQ(status, -5);
  status = 7;
  // 52 bytes: six configuration words, the 24 of a default identifier and the 4 of the runtime
  // primitive id.
  EXPECT_EQ(written(settings, status).size(), 6 * 4 + 24 + 4u);
  EXPECT_EQ(status, 7);
  // Eight bytes cover two of the six configuration words. The second lands in outputMode, and the
  // read fails at the third, so polarity keeps its 1. The status enters as the warning 7 and
  // leaves as the error.
  const tByteSequence two = seq().words({1, 2});
  tByteStreamReader truncated(two.span());
  settings.readExternal(truncated, status);
  EXPECT_EQ(status, -50150);
  EXPECT_EQ(settings.config.outputMode, 2) << "values read before the error stay";
  EXPECT_EQ(settings.config.polarity, 1) << "the rest keep theirs";
}

TEST_F(SettingsTest, CastsAnswerTheClassItselfItsBasesAndNothingElse) {
  i32 status = 0;
  nOBMOD100::tObject* object =
      nOBMOD100::tClass::forName("nACQRT100::tAO_DACSettings", status).newInstance(status);
  auto* settings = nOBMOD100::cast<tAO_DACSettings>(object);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(nOBMOD100::cast<nRSLAY100::tPrimitiveSettings>(object), settings);
  EXPECT_NE(nOBMOD100::cast<nOBMOD100::iCloneable>(object), nullptr);
  // Both are settings classes, but a sibling is no base, so the cast gives null.
  EXPECT_EQ(nOBMOD100::cast<tAO_FIFOSettings>(object), nullptr);
  nOBMOD100::deleteObject(object);
}

TEST_F(SettingsTest, AFailedListStopsTheReadAndEveryLaterWriteAndClone) {
  tAO_FIFOSettings settings;
  settings.setRuntimePrimitiveID(9);
  // The 2 after 9, 10, 11 is the count of the list and 3, 4 are its elements. The identifier and
  // the runtime id 5 come after it, so a read that stops at the list leaves the name empty and the
  // id at 9.
  tByteSequence form = seq().words({1, 2, 3, 4, 5, 6, 7}).quad(8).words({9, 10, 11, 2, 3, 4});
  form.then(namedID("AO_FIFO")).word(5);
  tAllocationControl::failNth(1);
  EXPECT_EQ(read(settings, form), -50352);
  EXPECT_EQ(settings.dmaChannelKey, 11u);
  EXPECT_TRUE(settings.identifier.getText().empty());
  EXPECT_EQ(settings.getRuntimePrimitiveID(), 9u);
  // With the injection off, the refusals below can come only from what the object stored.
  tAllocationControl::reset();
  i32 status = 0;
  EXPECT_TRUE(written(settings, status).empty());
  EXPECT_EQ(status, -50352);
  status = 0;
  const u64 live = tAllocationControl::liveBlocks();
  EXPECT_EQ(settings.clone(status), nullptr);
  EXPECT_EQ(status, -50352);
  EXPECT_EQ(tAllocationControl::liveBlocks(), live);
}

TEST_F(SettingsTest, ACloneWhoseCopyCannotAllocateIsRefusedAndFreed) {
  tAO_FIFOSettings settings;
  ASSERT_TRUE(settings.channels.pushBack(1));
  const u64 live = tAllocationControl::liveBlocks();
  // The first allocation is the clone itself and the second its copy of the one-element list, so a
  // half-made clone exists that has to be freed.
  tAllocationControl::failNth(2);
  i32 status = 0;
  EXPECT_EQ(settings.clone(status), nullptr);
  EXPECT_EQ(status, -50352);
  EXPECT_EQ(tAllocationControl::liveBlocks(), live);
}

TEST_F(SettingsTest, AssignmentCopiesTheFormCountsTheKeysAndLeavesASelfAssignmentAlone) {
  tAO_DACTransferSettings source;
  for (u32 key : {4u, 5u, 6u}) ASSERT_TRUE(source.dacSupervisorKeys.pushBack(key));
  source.timingControllerKey = 2;
  source.setRuntimePrimitiveID(3);
  tAO_DACTransferSettings target;
  target = source;
  // The test sets no channelCount; the 3 comes from the three keys, in assignment and copy
  // construction alike.
  EXPECT_EQ(target.channelCount, 3u);
  EXPECT_EQ(target.dacSupervisorKeys, source.dacSupervisorKeys);
  EXPECT_EQ(target.getRuntimePrimitiveID(), 3u);
  EXPECT_EQ(tAO_DACTransferSettings(source).channelCount, 3u);
  // The alias keeps compilers from warning about a plain self-assignment. An assignment that
  // emptied its list before copying would lose the three keys here.
  auto& same = target;
  target = same;
  EXPECT_EQ(target.dacSupervisorKeys.size(), 3u);
  EXPECT_EQ(target.timingControllerKey, 2u);
}

TEST_F(SettingsTest, NarrowItemsTravelAsTheirKind) {
  tAIImmediateTransferSettings immediate;
  // The field is wider than its item: four bytes travel, so 0x123456789 goes out as 0x23456789,
  // lowest byte first, and the leading 1 is gone after reading back.
  immediate.primitiveConfig = 0x123456789;
  i32 status = 0;
  const std::vector<u8> form = written(immediate, status);
  EXPECT_EQ(std::vector<u8>(form.begin(), form.begin() + 4), (std::vector<u8>{0x89, 0x67, 0x45, 0x23}));
  tByteStreamReader reader(form);
  immediate.readExternal(reader, status);
  EXPECT_EQ(immediate.primitiveConfig, 0x23456789u);

  tFGenSettings generator;
  // This item is one byte at offset 10, after 2 + 4 + 2 + 2 bytes. 0x1FF is cut to 0xFF, and the 0
  // at offset 11 shows that nothing spills into the next item.
  generator.config.argument6 = 0x1FF;
  const std::vector<u8> generated = written(generator, status);
  EXPECT_EQ(generated[10], 0xFF);
  EXPECT_EQ(generated[11], 0x00);
  tByteStreamReader back(generated);
  generator.readExternal(back, status);
  EXPECT_EQ(generator.config.argument6, 0xFFu);
  EXPECT_EQ(status, 0);
}

TEST_F(SettingsTest, TheFourWordBlockGoesMostSignificantFirstAndStaysWhenTheReadFailsBeforeIt) {
  tAIImmediateTransferSettings settings;
  settings.timeIncrement = {0x0000000300000004, 0x0000000100000002};
  i32 status = 0;
  const std::vector<u8> form = written(settings, status);
  // Sixteen words precede the block, hence offset 64. The second initializer goes out first, upper
  // half before lower, which gives 1, 2, 3, 4.
  EXPECT_EQ(std::vector<u8>(form.begin() + 64, form.begin() + 80), seq().words({1, 2, 3, 4}).vector());
  tAIImmediateTransferSettings other;
  // 70 bytes end six bytes into the block. Its first word is complete, yet the value must stay at
  // its default and not be half filled.
  tByteStreamReader reader(std::span<const u8>(form).first(70));
  other.readExternal(reader, status);
  EXPECT_EQ(status, -50150);
  EXPECT_EQ(other.timeIncrement, tFixedPoint128{});
}

tByteSequence oneDAC() { return seq().word(1).words({1, 1, 1, 1, 1, 1}).then(id()).words({0, 0, 0, 0}); }

// Two records of six configuration words and an identifier follow the count, then three words and
// the runtime id. The caller picks the first identifier, because one with a name makes the read
// allocate more than one without.
tByteSequence dacGroup(const tByteSequence& firstIdentifier) {
  return seq()
      .word(2)
      .words({1, 2, 0, 4, 5, 8})
      .then(firstIdentifier)
      .words({7, 1, 1, 10, 6, 9})
      .then(id())
      .words({13, 14, 15, 0});
}

TEST_F(SettingsTest, AGroupOfDACsReplacesItsRecordsWhenRead) {
  tAORefactorDACSettings settings;
  EXPECT_EQ(read(settings, dacGroup(namedID("AO_DAC0"))), 0);
  ASSERT_EQ(settings.channels.size(), 2u);
  EXPECT_EQ(settings.channels[0].identifier.getText(), "AO_DAC0");
  EXPECT_EQ(settings.channels[1].config.referenceCode, 9);
  // The second form holds one record, so a read that appended would end with three.
  EXPECT_EQ(read(settings, oneDAC()), 0);
  EXPECT_EQ(settings.channels.size(), 1u);
}

TEST_F(SettingsTest, AGroupOfDACsStoresAFailedIdentifierForEveryLaterOperation) {
  tAORefactorDACSettings settings;
  tAllocationControl::failNth(3);  // the vector, the stream's copy of the name, the identifier's
  EXPECT_EQ(read(settings, dacGroup(namedID("AO_DAC0"))), -50352);
  tAllocationControl::reset();
  ASSERT_TRUE(settings.channels[0].identifier.allocationFailed());
  const u64 attempts = tAllocationControl::attempts();
  expectWriteAndCloneRefused(settings);
  EXPECT_EQ(tAllocationControl::attempts(), attempts) << "nothing is created";
  // This form has no names and no refusal is armed, yet the read fails because of the stored
  // status.
  EXPECT_EQ(read(settings, dacGroup(id())), -50352);
}

TEST_F(SettingsTest, AGroupOfDACsStoresAFailedResize) {
  tAORefactorDACSettings settings;
  ASSERT_EQ(read(settings, oneDAC()), 0);
  tAllocationControl::failNth(1);
  EXPECT_EQ(read(settings, dacGroup(id())), -50352);
  tAllocationControl::reset();
  // The record from the first read is gone too: a failed resize leaves an empty list, not the old
  // one.
  EXPECT_TRUE(settings.channels.empty());
  i32 status = 0;
  EXPECT_TRUE(written(settings, status).empty());
  EXPECT_EQ(status, -50352);
}

TEST_F(SettingsTest, AGroupOfDACsCloneStartsWithoutItsSourcesStoredStatus) {
  tAORefactorDACSettings settings;
  ASSERT_EQ(read(settings, oneDAC()), 0);
  i32 status = 0;
  tAORefactorDACSettings* copy = cloneOf(settings, status);
  ASSERT_NE(copy, nullptr);
  tAllocationControl::failNth(1);
  // The source fails after the copy was made, so the copy must still write its own record with
  // status 0.
  EXPECT_EQ(read(settings, dacGroup(id())), -50352);
  tAllocationControl::reset();
  EXPECT_EQ(written(*copy, status), oneDAC().vector());
  EXPECT_EQ(status, 0);
  nOBMOD100::deleteObject(copy);
}

TEST_F(SettingsTest, APowerSupplyTransferKeepsExactlyTheReadElementsAndStoresAFailure) {
  tVPSTransferSettings settings;
  const tByteSequence three = seq().words({3, 7, 8, 9}).byte(4).word(1).word(0);
  ASSERT_EQ(read(settings, three), 0);
  i32 status = 0;
  const tVPSTransferSettings copied(settings);
  EXPECT_EQ(written(copied, status), three.vector());
  tVPSTransferSettings* before = cloneOf(settings, status);
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(read(settings, seq().words({1, 6}).byte(2).word(0).word(0)), 0);
  // One element replaces three; a leftover 8 or 9 would show in the size.
  ASSERT_EQ(settings.supplies.size(), 1u);
  EXPECT_EQ(settings.supplies[0], 6u);

  tAllocationControl::failNth(1);
  // Four elements are more than this list has held before, so the read has to allocate and meets
  // the refusal.
  EXPECT_EQ(read(settings, seq().words({4, 1, 2, 3, 4}).byte(4).word(1).word(0)), -50352);
  tAllocationControl::reset();
  EXPECT_TRUE(written(settings, status).empty());
  EXPECT_EQ(status, -50352);
  status = 0;
  EXPECT_EQ(written(*before, status), three.vector());
  EXPECT_EQ(status, 0);
  nOBMOD100::deleteObject(before);
}

// A count that the rest of the stream cannot hold stands for a list that could not be allocated: the
// classes that keep a stored status keep it, so nothing later works on the emptied list.
TEST_F(SettingsTest, ARefusedCountIsStoredForEveryLaterOperation) {
  // Fits classes whose form begins with the count: 0xFFFFFFFF elements are announced and three
  // words follow.
  const auto expectStored = [](auto& settings) {
    EXPECT_EQ(read(settings, seq().word(0xFFFFFFFF).words({1, 2, 3})), -50352);
    expectWriteAndCloneRefused(settings);
  };
  tAORefactorDACSettings group;
  expectStored(group);
  tVPSTransferSettings transfer;
  expectStored(transfer);
}

TEST_F(SettingsTest, EmptyRuntimeDataEqualsEveryOther) {
  const tEmptyRuntimeData a;
  const tEmptyRuntimeData b;
  EXPECT_EQ(a == b, 1u);
  EXPECT_EQ(a != b, 0u);
}

}  // namespace
