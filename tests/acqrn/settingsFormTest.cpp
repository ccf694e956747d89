// Every settings class against its external form: created by name, written at its defaults, read from a
// form with a distinct value in every item, written back and cloned.
#include <gtest/gtest.h>

#include <string>

#include "platform/kosva/memory.h"
#include "platform/obmod/tByteStream.h"
#include "platform/rslay/tPrimitiveSettings.h"
#include "source/acqrn/zarvo/tZarvoLineFilterSettings.h"
#include "source/package/staticConstruction.h"
#include "tests/support/byteSequence.h"

namespace {

using namespace nOBMOD100;
using nTest::tByteSequence;

// Holds one table row per settings class, with its name, the bytes of a new object and the bytes
// of a filled one, and runs the same checks over the rows. Small builders assemble those bytes
// from parts that forms share, such as the identifier and the runtime id. Objects are created by
// name and handled through a common base, so the table checks need no header of the tested class.
// They cover round trip and clone, truncated input and a failure at each allocation in turn. Two
// further tests, on entry order and oversized counts, bring their own input.
constexpr u64 kFF = 0xFFFFFFFF;

tByteSequence seq() { return {}; }
// A general identifier: GUID (u32, u16, u16, eight bytes), name (byte vector), number (u32).
tByteSequence id() { return seq().words({0, 0, 0, 0}).words({0, 0}); }
// GUID and name are the same in each sample, and the number tells identifiers apart.
// tAI_DMATransferSettings holds two, numbered 31 and 32, so reading them in one order and writing
// them in the other would show. The name is not empty, so reading it needs memory, which gives the
// allocation tests something to refuse.
tByteSequence id(u32 number) {
  return seq()
      .word(0x11223344)
      .half(0x5566)
      .half(0x7788)
      .bytes({1, 2, 3, 4, 5, 6, 7, 8})
      .text("AI_ADC")
      .word(number);
}
// The base part: the runtime primitive id.
tByteSequence base(u32 runtimeID = 0) { return seq().word(runtimeID); }
tByteSequence guid() { return seq().words({0, 0, 0, 0}); }
// Sixteen bytes like the default above it, 4 + 2 + 2 + 8, with a different value in each item so
// that a misplaced one shows.
tByteSequence guid(u32 first) { return seq().word(first).half(2).half(3).bytes({4, 5, 6, 7, 8, 9, 10, 11}); }

// One element of the channel list, 100 bytes long. The argument sets the first word and, with 0xA0
// added, the last: channelRecord(1) ends in 0xA1 and channelRecord(0) in 0xA0. The two records of
// a sample therefore differ at both ends, and an element read from a wrong offset does not pass
// for its neighbour.
tByteSequence channelRecord(u32 first) {
  tByteSequence form;
  // The masks turn negative numbers into the unsigned items of the form: -5000 becomes 0xFFFFEC78
  // in a word, and -3 becomes 0xFFFD in a half.
  form.words({first, 2, 3}).word(-5000 & kFF).half(-3 & 0xFFFF).half(1).word(5000).half(-3 & 0xFFFF).half(1);
  return form.words({274, 8, 1, 10, 11, 12, 13, 14, 15, 16, 17, 18})
      .word(7)
      .half(3)
      .half(1)
      .words({19, 20, 1, first + 0xA0});
}

// 98 bytes: a quad, 22 words and a half. The sample row for the same class spells out these items
// in the same order, so a change to one has to be made in both.
tByteSequence aiTimingDefaults() {
  return seq().quad(0).words({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0}).half(0);
}
// 24 words, written as signed numbers because many defaults are -1; the cast turns those into
// 0xFFFFFFFF. In the form a single word stands between the timing part and this block.
tByteSequence aiBlockDefaults() {
  tByteSequence block;
  for (i32 word : {0, -1, 0, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, 0, -1, 1, 0, -1, -1, -1, 0, -1, -1, -1}) {
    block.word(static_cast<u32>(word));
  }
  return block;
}
// The eighteenth word is the count of a list, 0 here. The sample has 3 in that place with 0, 1, 2
// behind it, so its run is 25 words long where this one has 22.
tByteSequence outputTimingDefaults() {
  return seq()
      .words({0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})
      .quad(0)
      .words({0, 0, 0, 0});
}

// A row gives the name the class is registered under, what a newly created object writes, and a
// filled form that must survive reading, writing and cloning unchanged.
struct tForm {
  const char* name = nullptr;
  tByteSequence defaults;
  tByteSequence sample;
};

// Samples mostly count upwards, so an item that is lost, cut short or written in another order
// than it was read changes the bytes. Lists are written as a count and its elements: in the
// tModrakCartridgeProcessorSettings sample, 3 announces 10, 11, 12, and 5, 6, 1 are the items
// after the list, which the default form shows as 0x3FFFF, 0, 0 after a count of 0. The runtime id
// closes a form, except in the two Zarvo rows, where it comes first. Each row uses its own number
// for it.
std::vector<tForm> forms() {
  return {
      {"nACQRT100::tAI_WFNSCSettings", seq().words({0, 1, 100, 1, 0}).then(id()).then(base()),
       seq().words({1, 0, 7, 0, 9}).then(id(1)).then(base(0x41))},
      {"nACQRT100::tAIImmediateTransferSettings",
       seq()
           .words({0, 1, 0, 100, 0, 0, 1, kFF, 4, 0, 0, 0, 0, 0, kFF, 0, 0, 0, 0, 0, 1, 0, 0, 0})
           .then(id())
           .then(base()),
       seq()
           .words({101, 102, 103, 104, 105,        106, 107, 108, 109, 110, 111, 112,
                   113, 114, 115, 116, 0x80000000, 118, 119, 120, 121, 122, 123, 124})
           .then(id(2))
           .then(base(2))},
      {"nACQRT100::tAIInterruptTransferSettings", seq().words({kFF, 0}).then(id()).then(base()),
       seq().words({3, 4}).then(id(3)).then(base(3))},
      {"nACQRT100::tAO_DACSettings", seq().words({0, 0, 1, 0, 0, 7}).then(id()).then(base()),
       seq().words({1, 2, 0, 4, 5, 8}).then(id(4)).then(base(4))},
      {"nACQRT100::tAO_DACTransferSettings", seq().words({0, 0, 0, kFF, 0}).then(base()),
       seq().words({1, 2, 3, 4, 2, 7, 8}).then(base(5))},
      {"nACQRT100::tAO_FIFOSettings",
       seq().words({0, 0, 0, 1, 0, 0, 1}).quad(0).words({0, 0, 0, 0}).then(id()).then(base()),
       seq()
           .words({1, 2, 3, 4, 5, 6, 7})
           .quad(0x1122334455667788)
           .words({9, 10, 11, 3, 0, 2, 1})
           .then(id(6))
           .then(base(6))},
      {"nACQRT100::tAOGroundRefSettings", seq().then(id()).word(0).then(base()),
       seq().then(id(7)).word(5).then(base(7))},
      {"nACQRT100::tAOTimingControllerSettings",
       seq()
           .words(
               {1, 0, 0, 0, 0, 50000, 0, 400, 400, 5, 0, 0, 0, 1, 1, 0, 2, 1, 0, 0, 0, 0, 0, 100, 0, 1, 0, 0})
           .then(id())
           .then(base()),
       seq()
           .words({1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014,
                   1015, 1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027, 1028})
           .then(id(8))
           .then(base(8))},
      {"nACQRT100::tCalPWMSettings", seq().then(id()).then(base()), seq().then(id(9)).then(base(9))},
      {"nACQRT100::tCDI_DMATransferSettings", seq().then(id()).words({kFF, kFF, 0}).then(id()).then(base()),
       seq().then(id(10)).words({1, 2, 3}).then(id(11)).then(base(10))},
      {"nACQRT100::tCDI_FIFOSettings", seq().words({0, 1}).then(id()).then(base()),
       seq().words({2, 0}).then(id(12)).then(base(11))},
      {"nACQRT100::tCDIImmediateTransferSettings",
       seq().words({kFF, 0, 3, 0, 0, 0, 0, 0, 0, 0}).then(id()).then(base()),
       seq().words({1, 2, 1, 4, 5, 6, 0x80000007, 8, 9, 10}).then(id(13)).then(base(12))},
      {"nACQRT100::tCDIInterruptTransferSettings", seq().words({kFF, 0, 0, 3, 0, 0}).then(id()).then(base()),
       seq().words({1, 2, 3, 1, 5, 6}).then(id(14)).then(base(13))},
      {"nACQRT100::tCDO_DMATransferSettings",
       seq().then(id()).words({kFF, kFF, 0, 0, 0}).then(id()).then(base()),
       seq().then(id(15)).words({1, 2, 1, 4, 5}).then(id(16)).then(base(14))},
      {"nACQRT100::tCDO_FIFOSettings", seq().words({0, 1}).then(id()).then(base()),
       seq().words({1, 0}).then(id(17)).then(base(15))},
      {"nACQRT100::tCDOImmediateTransferSettings", seq().words({kFF, 0, 3, 0, 0, 0}).then(id()).then(base()),
       seq().words({1, 2, 1, 4, 5, 6}).then(id(18)).then(base(16))},
      {"nACQRT100::tCDOInterruptTransferSettings",
       seq().words({kFF, 0, 0, 3, 0, 0, 0}).then(id()).then(base()),
       seq().words({1, 2, 3, 2, 5, 6, 7}).then(id(19)).then(base(17))},
      {"nACQRT100::tEEPROMSettings", seq().then(id()).word(kFF).then(base()),
       seq().then(id(20)).word(3).then(base(18))},
      {"nACQRT100::tZarvoFREQOUTPrimitiveSettings", seq().then(base()).then(id()).word(0).half(1),
       seq().then(base(19)).then(id(21)).word(1).half(9)},
      // The base first, then the identifier and the entries as (kind, line, filter).
      {"nACQRT100::tZarvoLineFilterSettings", seq().then(base()).then(id()).word(0),
       seq().then(base(90)).then(id(91)).words({2, 1, 3, 2, 0, 7, 1})},
      {"nACQRT100::tChangeDetectionSettings",
       seq().words({kFF, kFF, kFF}).then(id()).words({0, 0, 0, 0, 0}).quad(0).then(base()),
       seq().words({1, 2, 3}).then(id(22)).words({0xF0, 0x0F, 0, 64, 1}).quad(0x100000002).then(base(20))},
      {"nACQRT100::tAnalogTriggerSettings",
       seq().words({0, 0, 0, 0, 0, 0, kFF, kFF, kFF}).then(id()).then(base()),
       seq().words({1, 3, 0x1000, 0x2000, 5, 6, 7, 8, 9}).then(id(23)).then(base(21))},
      {"nACQRT100::tAORefactorDACSettings", seq().words({0, kFF, kFF, kFF}).then(base()),
       seq()
           .word(2)
           .words({1, 2, 0, 4, 5, 8})
           .then(id(24))
           .words({7, 1, 1, 10, 6, 9})
           .then(id(25))
           .words({13, 14, 15})
           .then(base(22))},
      {"nACQRT100::tVPSTransferSettings", seq().word(0).byte(0).word(0).then(base()),
       seq().words({2, 4, 5}).byte(2).word(1).then(base(23))},
      {"nACQRT100::tAIDeviceFIFOSettings", seq().words({0, 0, 1, 0, 0, kFF}).then(id()).then(base()),
       seq().words({1, 2, 3, 4, 5, 512}).then(id(26)).then(base(24))},
      {"nACQRT100::tAIScanningFrontEndSettings",
       seq().words({0, 0, 0, 0, 0}).then(id()).words({0, 1, kFF, kFF, kFF}).then(base()),
       seq()
           .word(2)
           .then(channelRecord(1))
           .then(channelRecord(0))
           .words({1, 2, 3, 4})
           .then(id(27))
           .words({5, 6, 7, 8, 9})
           .then(base(25))},
      {"nACQRT100::tAISubsystemSettings", seq().word(kFF).then(id()).word(1).then(base()),
       seq().word(3).then(id(28)).word(0).then(base(26))},
      {"nACQRT100::tAITimingControllerSettings",
       seq()
           .then(aiTimingDefaults())
           .word(0)
           .then(aiBlockDefaults())
           .then(id())
           .words({kFF, kFF, kFF, kFF, 1})
           .then(base()),
       seq()
           .quad(0x8000000000000001)
           .words({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22})
           .half(23)
           .word(1)
           .words({0x7FFF0000, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                   12,         13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23})
           .then(id(29))
           .words({5, 6, 7, 8, 9})
           .then(base(27))},
      {"nACQRT100::tAI_ADCSettings", seq().then(id()).word(kFF).then(base()),
       seq().then(id(30)).word(2).then(base(28))},
      {"nACQRT100::tAI_DMATransferSettings",
       seq().word(0).then(id()).then(id()).words({kFF, kFF, kFF, 0, 0, 0, 0}).then(base()),
       seq().word(1).then(id(31)).then(id(32)).words({2, 3, 4, 5, 6, 7, 8}).then(base(29))},
      {"nACQRT100::tAOImmedTransferSettings", seq().words({0, 0, 0, kFF, kFF}).text("").word(0).then(base()),
       seq()
           .words({2, 1, 0, 3, 4})
           .text("nACQRT100::tAOImmedTransferPrimitiveFactory")
           .word(1)
           .then(base(30))},
      {"nACQRT100::tAOInterruptTransferSettings",
       seq().quad(0).words({0, 0, 0, 0, 0, 0, 0, kFF, kFF}).text("").then(base()),
       seq()
           .quad(0x500000000)
           .words({2, 3, 4, 5, 6, 7, 8, 9, 10})
           .text("nACQRT100::tAOInterruptTransferPrimitiveFactory")
           .then(base(31))},
      {"nACQRT100::tAOWaitForNextSampleClockSettings", seq().words({100, 0, 1, kFF, 0}).then(base()),
       seq().words({1, 2, 0, 4, 5}).then(base(32))},
      {"nACQRT100::tOutputDMATransferSettings",
       seq().words({0, 0, 1, 0, kFF, kFF, kFF}).then(id()).word(kFF).then(base()),
       seq().words({1, 2, 3, 4, 5, 6, 7}).then(id(33)).word(8).then(base(33))},
      {"nACQRT100::tOutputTimingControllerSettings",
       seq().then(outputTimingDefaults()).then(id()).words({kFF, 0, 0, 0}).then(base()),
       seq()
           .words({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 3, 0, 1, 2, 19, 20, 21, 22})
           .quad(0x2300000023)
           .words({24, 25, 26, 27})
           .then(id(34))
           .words({1, 2, 3, 4})
           .then(base(34))},
      {"nACQRT100::tEmptySettings", seq().then(base()), seq().then(base(35))},
      {"nACQRT100::tRemoteChildDeviceDisablerSettings", seq().then(guid()).then(base()),
       seq().then(guid(36)).then(base(36))},
      {"nACQRT100::tRemotingCalibrationManagerSettings", seq().word(0).then(guid()).text("").then(base()),
       seq().word(1).then(guid(37)).text("calibration").then(base(37))},
      {"nACQRT100::tTEDSSettings", seq().words({kFF, kFF, kFF, kFF}).then(id()).then(base()),
       seq().words({1, 2, 3, 4}).then(id(38)).then(base(38))},
      {"nACQRT100::tModrakCartridgeMiscSettings",
       seq().words({0, 0, 0, 0, 10, 0}).then(id()).word(kFF).then(base()),
       seq().words({1, 2, 3, 4, 12, 6}).then(id(39)).word(7).then(base(39))},
      {"nACQRT100::tModrakCartridgeProcessorSettings",
       seq().words({0, 0x3FFFF, 0, 0}).then(id()).word(kFF).then(base()),
       seq().words({3, 10, 11, 12, 5, 6, 1}).then(id(40)).word(2).then(base(40))},
      {"nACQRT100::tModrakCartridgeSPISettings",
       seq().words({kFF, 0, kFF, 0, 0}).then(id()).words({0, 0, 1, kFF}).then(base()),
       seq()
           .words({2, 8, 1, 0x210, 1})
           .then(id(41))
           .words({5, 3})
           .half('P')
           .half('F')
           .half('I')
           .words({0, 9})
           .then(base(41))},
      {"nACQRT100::tDMMSettings", seq().word(0).then(id()).words({kFF, kFF, kFF, kFF}).then(base()),
       seq().word(1).then(id(42)).words({2, 3, 4, 5}).then(base(42))},
      {"nACQRT100::tFGenSettings",
       seq().half(0).word(0).half(0).half(0).byte(0).byte(0).half(0).then(id()).word(1).then(base()),
       seq().half(1).word(2).half(3).half(4).byte(5).byte(6).half(7).then(id(43)).word(0).then(base(43))},
      {"nACQRT100::tVPSSettings",
       seq().byte(0).word(1).word(0).half(0).word(0).byte(0).half(0).word(0).then(id()).word(1).then(base()),
       seq().byte(1).word(0).word(3).half(4).word(5).byte(6).half(7).word(8).then(id(44)).word(0).then(
           base(44))},
      {"nACQRT100::tVanticBatchSettings", seq().word(0).then(base()), seq().word(45).then(base(45))},
  };
}

// The tests look classes up by name, so the static constructors run once before the first test and
// the matching destructors after the last.
class SettingsFormTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { nACQRT100::callStaticConstructors(); }
  static void TearDownTestSuite() { nACQRT100::callStaticDestructors(); }
};

// Takes the interface and not a settings class, so the same helper serves objects made by name,
// clones and a local object. The bytes are copied out before the writer goes away.
std::vector<u8> written(const iExternalizable& object, i32& status) {
  tByteStreamWriter writer;
  object.writeExternal(writer, status);
  return {writer.getBytes().begin(), writer.getBytes().end()};
}

// The caller owns the object and frees it with deleteObject. The tests check the pointer for null
// before using it, which covers a name that leads to no settings object.
nRSLAY100::tPrimitiveSettings* create(const char* name, i32& status) {
  tObject* object = tClass::forName(name, status).newInstance(status);
  return cast<nRSLAY100::tPrimitiveSettings>(object);
}

TEST_F(SettingsFormTest, EveryClassWritesItsDefaultsAndReadsWritesAndClonesItsForm) {
  const std::vector<tForm> table = forms();
  // A row dropped from the table would otherwise go unnoticed, since the loop just runs shorter.
  // Adding a class means raising this number.
  EXPECT_EQ(table.size(), 46u);
  for (const tForm& form : table) {
    SCOPED_TRACE(form.name);
    i32 status = 0;
    nRSLAY100::tPrimitiveSettings* settings = create(form.name, status);
    ASSERT_NE(settings, nullptr);
    // Written before anything is read, so these are the values the constructor set. The sample is
    // then read into the same object and has to replace them.
    EXPECT_EQ(written(*settings, status), form.defaults.vector());

    tByteStreamReader reader(form.sample.span());
    settings->readExternal(reader, status);
    EXPECT_EQ(status, 0);
    // Status 0 alone would not show an item that the class does not read. Bytes left over do, and
    // the comparison of the written bytes then checks the values.
    EXPECT_EQ(reader.getRemaining(), 0u);
    EXPECT_EQ(written(*settings, status), form.sample.vector());

    tObject* copy = settings->clone(status);
    auto* cloned = cast<nRSLAY100::tPrimitiveSettings>(copy);
    ASSERT_NE(cloned, nullptr);
    EXPECT_NE(cloned, settings);
    // The clone is made through the base pointer, so its class is asked for by name: a copy of the
    // base part alone would fail here and in the bytes below.
    EXPECT_EQ(cloned->getClass(status).getName(), form.name);
    EXPECT_EQ(written(*cloned, status), form.sample.vector());
    EXPECT_EQ(status, 0);
    deleteObject(copy);
    deleteObject(settings);
  }
}

// A round trip cannot tell the three words of an entry apart: entries made by field name are written
// as kind, line, filter, and a form read back lands in the fields of those names.
TEST_F(SettingsFormTest, LineFilterEntriesGoOutAsKindLineFilterAndComeBackByName) {
  nACQRT100::tZarvoLineFilterSettings settings;
  settings.filterEntries.pushBack({.line = 3, .filter = 2, .kind = 1});
  settings.filterEntries.pushBack({.line = 7, .filter = 1, .kind = 0});
  i32 status = 0;
  EXPECT_EQ(written(settings, status), seq().then(base()).then(id()).words({2, 1, 3, 2, 0, 7, 1}).vector());

  nACQRT100::tZarvoLineFilterSettings read;
  // The count 2, then (0, 5, 3) and (1, 6, 0), each as kind, line, filter. No entry has two equal
  // words, so a word that lands in the wrong field is seen.
  const tByteSequence form = seq().then(base()).then(id()).words({2, 0, 5, 3, 1, 6, 0});
  tByteStreamReader reader(form.span());
  read.readExternal(reader, status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(read.filterEntries.size(), 2u);
  EXPECT_EQ(read.filterEntries[0].kind, 0u);
  EXPECT_EQ(read.filterEntries[0].line, 5u);
  EXPECT_EQ(read.filterEntries[0].filter, 3u);
  EXPECT_EQ(read.filterEntries[1].kind, 1u);
  EXPECT_EQ(read.filterEntries[1].line, 6u);
  EXPECT_EQ(read.filterEntries[1].filter, 0u);
}

TEST_F(SettingsFormTest, EveryTruncatedFormEndsInAnError) {
  for (const tForm& form : forms()) {
    SCOPED_TRACE(form.name);
    // Tries each proper prefix of the sample, the empty one included; the four bytes of
    // tEmptySettings give lengths 0 to 3. Since each of them must fail, no item at the end of a
    // form is optional.
    for (std::size_t length = 0; length < form.sample.size(); ++length) {
      i32 status = 0;
      // A new object for each length, because some classes store a failure and would refuse the
      // next read for that reason instead of the cut.
      nRSLAY100::tPrimitiveSettings* settings = create(form.name, status);
      ASSERT_NE(settings, nullptr);
      tByteStreamReader reader(form.sample.span().first(length));
      settings->readExternal(reader, status);
      // Any error will do, as the code depends on where the cut falls: a plain item that is
      // missing gives -50150, while a count larger than the rest of the stream can hold gives
      // -50352.
      EXPECT_LT(status, 0) << length;
      deleteObject(settings);
    }
  }
}

TEST_F(SettingsFormTest, AHugeCountIsRefusedBeforeAnythingIsAllocated) {
  // The head holds what precedes the list count, as zeros. It has to match the layout exactly: one
  // word too few, and 0xFFFFFFFF would be read as an ordinary item and not as the count.
  // tOutputTimingControllerSettings needs 17 words, since its count is the eighteenth.
  const struct {
    const char* name = nullptr;
    tByteSequence head;
  } lists[] = {
      {"nACQRT100::tAO_DACTransferSettings", seq().words({0, 0, 0, 0})},
      {"nACQRT100::tAO_FIFOSettings", seq().words({0, 0, 0, 0, 0, 0, 0}).quad(0).words({0, 0, 0})},
      {"nACQRT100::tAORefactorDACSettings", seq()},
      {"nACQRT100::tVPSTransferSettings", seq()},
      {"nACQRT100::tAIScanningFrontEndSettings", seq()},
      {"nACQRT100::tOutputTimingControllerSettings",
       seq().words({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"nACQRT100::tModrakCartridgeProcessorSettings", seq()},
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(list.name);
    i32 status = 0;
    nRSLAY100::tPrimitiveSettings* settings = create(list.name, status);
    ASSERT_NE(settings, nullptr);
    // The count announces 4294967295 elements while 32 bytes follow. Even at one word each they
    // would need almost 16 GiB, so the class has to compare the count with what is left before it
    // asks for memory.
    const tByteSequence form = seq().then(list.head).word(0xFFFFFFFF).words({1, 2, 3, 4, 5, 6, 7, 8});
    tByteStreamReader reader(form.span());
    // Creating the object allocates as well, so the counter starts again here and the 0 below
    // speaks for the read alone.
    nKOSVA::tAllocationControl::reset();
    settings->readExternal(reader, status);
    EXPECT_EQ(status, -50352);
    EXPECT_EQ(nKOSVA::tAllocationControl::attempts(), 0u);
    deleteObject(settings);
  }
}

// Failing each allocation in turn: reading reports -50352 or succeeds, and nothing leaks.
TEST_F(SettingsFormTest, EveryFailedAllocationWhileReadingIsReported) {
  for (const tForm& form : forms()) {
    SCOPED_TRACE(form.name);
    // The first success ends the loop, as the read then made fewer than n allocations; a class
    // that allocates nothing stops at n = 1. The bound of 100 keeps a class that goes on failing
    // from looping forever.
    for (u64 n = 1; n < 100; ++n) {
      // Counted before the object is created and compared after it is deleted, so the round as a
      // whole must leave nothing behind.
      const u64 live = nKOSVA::tAllocationControl::liveBlocks();
      i32 status = 0;
      nRSLAY100::tPrimitiveSettings* settings = create(form.name, status);
      ASSERT_NE(settings, nullptr);
      // Armed after create, so that n counts the allocations of reading and the object itself is
      // always there.
      nKOSVA::tAllocationControl::failNth(n);
      tByteStreamReader reader(form.sample.span());
      settings->readExternal(reader, status);
      nKOSVA::tAllocationControl::reset();
      deleteObject(settings);
      // Checked before the loop can end, so the successful round is tested for leaks like the
      // failed ones.
      EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), live) << n;
      if (status == 0) break;
      EXPECT_EQ(status, -50352) << n;
    }
  }
}

// Failing each allocation of a clone in turn: the clone is whole and writes the source's form, or there
// is none, -50352 says why, and nothing leaks.
TEST_F(SettingsFormTest, ACloneThatCannotAllocateIsNeverHandedOut) {
  for (const tForm& form : forms()) {
    SCOPED_TRACE(form.name);
    i32 status = 0;
    nRSLAY100::tPrimitiveSettings* settings = create(form.name, status);
    ASSERT_NE(settings, nullptr);
    tByteStreamReader reader(form.sample.span());
    // Cloning starts from the filled sample because its names and lists need memory of their own;
    // a clone of the defaults would leave less to refuse.
    settings->readExternal(reader, status);
    ASSERT_EQ(status, 0);
    for (u64 n = 1; n < 100; ++n) {
      const u64 live = nKOSVA::tAllocationControl::liveBlocks();
      // Each round starts clean, since the -50352 of the round before would otherwise stop the
      // clone before it allocates.
      status = 0;
      nKOSVA::tAllocationControl::failNth(n);
      tObject* copy = settings->clone(status);
      // Switched off before the clone is examined, because writing its form may need memory too.
      nKOSVA::tAllocationControl::reset();
      // No clone was handed out, so the refusal must have been reported and the partly made copy
      // freed. The next round then refuses a later allocation.
      if (copy == nullptr) {
        EXPECT_EQ(status, -50352) << n;
        EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), live) << n;
        continue;
      }
      EXPECT_EQ(status, 0) << n;
      // A clone that was handed out must be complete: one that lost a list or a name to the
      // refusal would write a shorter form than its source.
      EXPECT_EQ(written(*cast<nRSLAY100::tPrimitiveSettings>(copy), status), form.sample.vector()) << n;
      deleteObject(copy);
      break;
    }
    deleteObject(settings);
  }
}

}  // namespace
