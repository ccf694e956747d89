/*
 * Drives the module's load and unload entry points, and its hooks for wrapper drivers, against a
 * simulated platform. DllInitialize checks the platform, counts one load and registers a record
 * under the module's name; the tests then find that record and reach the main through it.
 * DllUnload takes both back, so each successful load is paired with an unload. The tear-down
 * expects a lifetime counter of zero and the number of live blocks from before the test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/kosva/memory.h"
#include "source/package/staticConstruction.h"
#include "source/package/windows/busContextList.h"
#include "source/package/windows/moduleEntry.h"
#include "source/package/windows/moduleMain.h"

namespace {

using nKOSVA::tPlatformControl;

// The value has its top bit set and exceeds the largest i32, while the entry points return signed
// codes, hence the cast.
constexpr i32 kUnableToLoad = static_cast<i32>(0xC000026Cu);

// Exit-list functions take no arguments, so the count has to live outside the test object.
int destructorCalls = 0;
void countDestructorCall() { ++destructorCalls; }

class ModuleEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tPlatformControl::reset();
    tPlatformControl::initialize();
    tPlatformControl::captureDebugOutput(true);
    destructorCalls = 0;
    // Taken after the platform is set up, so that blocks of the platform itself are not charged to
    // the module.
    liveBefore_ = nKOSVA::tAllocationControl::liveBlocks();
  }
  void TearDown() override {
    EXPECT_EQ(nACQRT100::getLifetimeCounter(), 0u);
    EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), liveBefore_);
    tPlatformControl::reset();
  }

  static i32 initialize(std::u16string path = u"\\Registry\\Machine\\System\\Services\\acqrtk") {
    path_ = std::move(path);
    // Both lengths are in bytes and leave out the terminator: the default path of 40 characters
    // gives 80. The string only points into path_, so the text must stay in place during the call.
    tUnicodeString registryPath{static_cast<u16>(path_.size() * 2), static_cast<u16>(path_.size() * 2),
                                path_.data()};
    return DllInitialize(&registryPath);
  }

  static inline std::u16string path_;
  u64 liveBefore_ = 0;
};

TEST_F(ModuleEntryTest, RefusesAnUninitialisedOrUnsuitablePlatform) {
  tPlatformControl::setInitialized(false);
  EXPECT_EQ(initialize(), kUnableToLoad);
  // An uninitialised platform is refused silently, without the version message that the cases
  // below expect.
  EXPECT_EQ(tPlatformControl::debugOutput(), "");

  // The accepted range has two ends: 0x02900000 and 0x02FFFFFF pass, while 0x028FF000 just below
  // and 0x0300C000 above are refused with the same message.
  struct tCase {
    nKOSVA::tSSVersion platform;
    bool refused;
  } cases[] = {{0x02900000, false}, {0x028FF000, true}, {0x0300C000, true}, {0x02FFFFFF, false}};
  for (const tCase& each : cases) {
    tPlatformControl::setInitialized(true);
    tPlatformControl::setVersion(each.platform);
    tPlatformControl::clearLogs();
    if (each.refused) {
      EXPECT_EQ(initialize(), kUnableToLoad) << std::hex << each.platform;
      EXPECT_EQ(tPlatformControl::debugOutput(), "KOSVA Version 2.9 or later required\n");
      // A refused platform leaves no load event, and the counter stays at zero without an unload.
      EXPECT_TRUE(tPlatformControl::eventLog().empty());
    } else {
      EXPECT_EQ(initialize(), 0) << std::hex << each.platform;
      EXPECT_EQ(DllUnload(), 0);
    }
    EXPECT_EQ(nACQRT100::getLifetimeCounter(), 0u);
  }
}

TEST_F(ModuleEntryTest, LoadRegistersTheRecordAndLogsLoadAndUnload) {
  ASSERT_EQ(initialize(), 0);
  EXPECT_EQ(nACQRT100::getLifetimeCounter(), 1u);
  nKOSVA::tLibModuleInfo* record = nKOSVA::kosvaFindModule("acqrtk");
  ASSERT_NE(record, nullptr);
  // The record points into itself, so a plain copy of it would still refer to the original's
  // package.
  EXPECT_EQ(record->package, &record->packageRecord);
  EXPECT_STREQ(record->moduleName, "acqrtk");
  EXPECT_EQ(record->moduleMain, &ssMain);
  EXPECT_EQ(record->packageRecord.recordWord, 1u);
  EXPECT_EQ(record->packageRecord.identity->word, 7u);
  EXPECT_STREQ(record->packageRecord.identity->tag, "acqrtk");
  // The size is in bytes: 520 bytes hold 260 UTF-16 units.
  EXPECT_EQ(record->packageRecord.registryPath.maximumLength, 520);
  EXPECT_EQ(std::u16string(record->packageRecord.registryPath.buffer,
                           record->packageRecord.registryPath.length / 2),
            u"\\Registry\\Machine\\System\\Services\\acqrtk");

  // The platform calls the registered main: one more load and one less, nothing built or destroyed.
  EXPECT_EQ(nKOSVA::kosvaCallModuleMain("acqrtk", kModuleLoad), 0);
  EXPECT_EQ(nACQRT100::getLifetimeCounter(), 2u);
  EXPECT_EQ(nKOSVA::kosvaCallModuleMain("acqrtk", kModuleUnload), 0);
  EXPECT_EQ(DllUnload(), 0);
  EXPECT_EQ(nKOSVA::kosvaFindModule("acqrtk"), nullptr);

  const std::vector<nKOSVA::tEventLogEntry> log = tPlatformControl::eventLog();
  // The two entries belong to DllInitialize and DllUnload; the load and unload sent through the
  // platform in between moved the counter but logged nothing.
  ASSERT_EQ(log.size(), 2u);
  for (u32 event = 0; event < 2; ++event) {
    const auto& entry = std::get<nKOSVA::tModuleEvent>(log[event]);
    EXPECT_EQ(entry.event, event);
    EXPECT_EQ(entry.fileName, "acqrtk.dll");
    // A search for the last match limited to position 0 succeeds only if the text starts with this
    // version.
    EXPECT_EQ(entry.versionText.rfind("2.12.0f0 ", 0), 0u) << entry.versionText;
    EXPECT_NE(entry.versionText.find(" acqrtk "), std::string::npos) << entry.versionText;
    EXPECT_EQ(entry.mainName, "ssMain");
    EXPECT_EQ(entry.main, &ssMain);
  }
}

TEST_F(ModuleEntryTest, TheExitListRunsOnlyAtTheLastUnload) {
  // In the last case the counter goes 1 after the load, 3 after two extra loads, 2 after one extra
  // unload and 1 after DllUnload, so the destructor has not run yet. In the second it goes 1, 2,
  // 1, 0 and the destructor runs inside DllUnload.
  struct tCase {
    int extraLoads, extraUnloads;
    u32 counterAfterUnload;
  } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}};
  for (const tCase& each : cases) {
    destructorCalls = 0;
    ASSERT_EQ(initialize(), 0);
    // Registered anew in each round, because the last unload also empties the exit list.
    nACQRT100::registerStaticDestructor(&countDestructorCall);
    for (int i = 0; i < each.extraLoads; ++i) EXPECT_EQ(ssMain(kModuleLoad), 0);
    for (int i = 0; i < each.extraUnloads; ++i) EXPECT_EQ(ssMain(kModuleUnload), 0);
    EXPECT_EQ(destructorCalls, 0);
    EXPECT_EQ(DllUnload(), 0);
    EXPECT_EQ(nACQRT100::getLifetimeCounter(), each.counterAfterUnload);
    EXPECT_EQ(destructorCalls, each.counterAfterUnload == 0 ? 1 : 0);
    // Unbalanced loads leave the static objects alive until the main's last unload.
    if (each.counterAfterUnload != 0) ssMain(kModuleUnload);
    EXPECT_EQ(destructorCalls, 1);
  }
}

TEST_F(ModuleEntryTest, AFailedRegistrationDestroysWhatWasBuilt) {
  tPlatformControl::failNextRegistration(-50103);
  EXPECT_EQ(initialize(), kUnableToLoad);
  EXPECT_EQ(nKOSVA::kosvaFindModule("acqrtk"), nullptr);
  const std::vector<nKOSVA::tEventLogEntry> log = tPlatformControl::eventLog();
  // The load is logged although the registration fails, and no unload event follows it. The
  // tear-down checks that the counter and the allocations were taken back.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(std::get<nKOSVA::tModuleEvent>(log[0]).event, 0u);
}

TEST_F(ModuleEntryTest, ALongRegistryPathIsCutToTheRecordsBuffer) {
  std::u16string path(300, u'k');
  // Index 259 is the last unit that fits into 520 bytes, so the marker shows that the cut falls
  // exactly there. The copy fills the whole buffer and leaves no room for a terminator.
  path[259] = u'x';
  ASSERT_EQ(initialize(path), 0);
  const tUnicodeString& copied = nKOSVA::kosvaFindModule("acqrtk")->packageRecord.registryPath;
  EXPECT_EQ(copied.length, 520);
  EXPECT_EQ(copied.buffer[259], u'x');
  EXPECT_EQ(DllUnload(), 0);
}

TEST_F(ModuleEntryTest, WrapperHooksKeepTheirStatesAndCallTheMain) {
  ASSERT_EQ(initialize(), 0);
  nKOSVA::tLibModuleInfo::tPackage& package = nKOSVA::kosvaFindModule("acqrtk")->packageRecord;

  const nKOSVA::tModuleGUID* guid = pkgSetWDMWrapperLoadStateAndGetGUID(3);
  const u8 expectedGUID[16] = {0x1A, 0x56, 0x99, 0x25, 0x61, 0xEF, 0xA2, 0x44,
                               0x9E, 0x7C, 0x82, 0x04, 0x69, 0x45, 0xFC, 0xC2};
  EXPECT_EQ(std::memcmp(guid, expectedGUID, 16), 0);
  EXPECT_EQ(package.wdmWrapperLoadState, 3u);

  // A nonzero state empties the bus-context list and frees its mutex; 0 leaves both alone.
  nKERNEL::tListEntry stale;
  // This entry lives on the stack, so the global list must let go of it before the test returns;
  // the call with state 1 does that.
  nKERNEL::InsertTailList(&nACQRT100::busContextList, &stale);
  // A count of 1 means free, so 0 makes the lock look held and the reset visible.
  nACQRT100::busContextListLock.count = 0;
  EXPECT_EQ(pkgSetWDMWrapperLoadStateAndGetGUID(0), guid);
  EXPECT_EQ(package.wdmWrapperLoadState, 0u);
  EXPECT_EQ(nACQRT100::busContextList.flink, &stale);
  pkgSetWDMWrapperLoadStateAndGetGUID(1);
  EXPECT_TRUE(nKERNEL::IsListEmpty(&nACQRT100::busContextList));
  EXPECT_EQ(nACQRT100::busContextListLock.count.load(), 1);
  EXPECT_EQ(nKERNEL::KeReadStateEvent(&nACQRT100::busContextListLock.event), 0);

  package.legacyWordA = 11;
  package.legacyWordB = 12;
  // Here the rule is the reverse of the hook above: a nonzero state keeps the two legacy words,
  // and 0 clears them.
  pkgSetLegacyWrapperLoadState(4);
  EXPECT_EQ(package.legacyWrapperLoadState, 4u);
  EXPECT_EQ(package.legacyWordA, 11u);
  pkgSetLegacyWrapperLoadState(0);
  EXPECT_EQ(package.legacyWrapperLoadState, 0u);
  EXPECT_EQ(package.legacyWordA, 0u);
  EXPECT_EQ(package.legacyWordB, 0u);

  tPlatformControl::clearLogs();
  EXPECT_EQ(pkgWDMWrapperCallSSMain(kModuleOpen), 0);
  EXPECT_EQ(ssMain(9), 0);
  EXPECT_EQ(ssMain(5), 0);
  EXPECT_EQ(nACQRT100::getLifetimeCounter(), 1u);
  const std::vector<nKOSVA::tEventLogEntry> log = tPlatformControl::eventLog();
  // Only the open sent through the wrapper's hook is logged; the direct calls with 9 and 5 return
  // 0 and change neither the log nor the counter.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(std::get<nKOSVA::tModuleEvent>(log[0]).event, 2u);

  // DriverEntry refuses even while the module is loaded, and it leaves the load count alone, so
  // one unload still balances the one load.
  EXPECT_EQ(DriverEntry(), kUnableToLoad);
  EXPECT_EQ(DllUnload(), 0);
}

i32 failingMain(u32) { return -50150; }

TEST_F(ModuleEntryTest, AFailingMainIsLoggedAndItsStatusGoesBackToTheWrapper) {
  ASSERT_EQ(initialize(), 0);
  // The wrapper reaches the main through the record's field, whatever it holds.
  nKOSVA::tLibModuleInfo* record = nKOSVA::kosvaFindModule("acqrtk");
  record->moduleMain = &failingMain;
  tPlatformControl::clearLogs();
  EXPECT_EQ(pkgWDMWrapperCallSSMain(kModuleCleanup), -50150);
  // Put back before the unload, so that nothing after this line reaches the failing main.
  record->moduleMain = &ssMain;

  const std::vector<nKOSVA::tEventLogEntry> log = tPlatformControl::eventLog();
  // The event is written first and the error line second. The 3 in the message is the code passed
  // to the main, the same number as the event.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(std::get<nKOSVA::tModuleEvent>(log[0]).event, 3u);
  const auto& line = std::get<nKOSVA::tEventLine>(log[1]);
  EXPECT_EQ(line.source, "sspkgExportDriver2k");
  EXPECT_EQ(line.location, ".\\source\\package\\windows\\clientPkgExportDriver:124 - ");
  EXPECT_EQ(line.level, 10u);
  EXPECT_EQ(line.text, "");
  EXPECT_EQ(line.message, "ssMain(3) of acqrtk failed with status -50150\n");
  EXPECT_EQ(DllUnload(), 0);
}

}  // namespace
