/*
 * Exercises the module services: version text and compatibility, the module registry, and the
 * debug and event logs. They work on platform state that tPlatformControl sets and inspects, so
 * the fixture resets it before and after each test. Registration reports through a status
 * argument, while finding and calling a module by name answer with a pointer or a code.
 */
#include <gtest/gtest.h>

#include "platform/kosva/moduleServices.h"

namespace {

using namespace nKOSVA;

// Starts at -1, which no test sends, so a main that was not called shows. The fixture does not
// reset it.
i32 lastMessage = -1;
i32 recordingMain(u32 message) {
  lastMessage = static_cast<i32>(message);
  return -7;
}

class ModuleServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { tPlatformControl::reset(); }
  void TearDown() override { tPlatformControl::reset(); }
};

TEST_F(ModuleServicesTest, VersionWordsReadAsText) {
  struct tCase {
    // The top byte and the next two hex digits are the three numbers, the following digit selects
    // the letter (4 d, 8 a, A b, C f, 0 x) and the low 12 bits are the last number. So 0x0160A00C
    // splits into 01, 6, 0, A and 00C, and reads 1.6.0b12.
    tSSVersion version;
    const char* text;
  } cases[] = {{0x02C0C000, "2.12.0f0"}, {0x02004000, "2.0.0d0"},       {0x0291C000, "2.9.1f0"},
               {0x0160A00C, "1.6.0b12"}, {0xFFF88FFF, "255.15.8a4095"}, {0x01000000, "1.0.0x0"}};
  for (const tCase& each : cases) {
    char text[kVersionTextSize];
    versionToString(each.version, text);
    EXPECT_STREQ(text, each.text);
  }
}

TEST_F(ModuleServicesTest, VersionCheckAgainstTheRunningPlatform) {
  struct tCase {
    // Running versions equal to the one built against or to the oldest accepted one pass.
    // 0x028FFFFF is one below the oldest, and in the last row the oldest is newer than the version
    // built against.
    tSSVersion running, builtAgainst, oldest;
    i32 expected;
  } cases[] = {{0x0291C000, 0x0291C000, 0x02900000, 0},
               {0x02900000, 0x0291C000, 0x02900000, 0},
               {0x028FFFFF, 0x0291C000, 0x02900000, -50253},
               {0x0300C000, 0x0291C000, 0x02900000, -50252},
               {0x0291C000, 0x02900000, 0x0291C000, -50000}};
  for (const tCase& each : cases) {
    tPlatformControl::setVersion(each.running);
    EXPECT_EQ(kosvaCompareVersion(each.builtAgainst, each.oldest), each.expected) << std::hex << each.running;
  }
}

TEST_F(ModuleServicesTest, RegisteredModulesAreFoundAndTheirMainCalled) {
  tLibModuleInfo record{};
  record.moduleMain = &recordingMain;
  i32 status = 0;
  libRegisterModuleWithKOSVA(&record, &status);
  EXPECT_EQ(status, -50004);
  record.moduleName = "sample";
  status = 0;
  libRegisterModuleWithKOSVA(&record, &status);
  ASSERT_EQ(status, 0);
  libRegisterModuleWithKOSVA(&record, &status);
  EXPECT_EQ(status, -50103);

  EXPECT_EQ(kosvaFindModule("sample"), &record);
  EXPECT_EQ(kosvaCallModuleMain("sample", 3), -7);
  EXPECT_EQ(lastMessage, 3);
  EXPECT_EQ(kosvaCallModuleMain("other", 3), -50004);

  status = 0;
  libUnregisterModuleWithKOSVA(&record, &status);
  EXPECT_EQ(status, 0);
  libUnregisterModuleWithKOSVA(&record, &status);
  EXPECT_EQ(status, -50004);
  EXPECT_EQ(kosvaFindModule("sample"), nullptr);

  // The forced failure is used up by one registration: the same call then succeeds.
  tPlatformControl::failNextRegistration(-1);
  status = 0;
  libRegisterModuleWithKOSVA(&record, &status);
  EXPECT_EQ(status, -1);
  status = 0;
  libRegisterModuleWithKOSVA(&record, &status);
  EXPECT_EQ(status, 0);
}

TEST_F(ModuleServicesTest, TheLogAndTheDebugOutputKeepWhatWasWritten) {
  tPlatformControl::captureDebugOutput(true);
  ssprintf("%s %u\n", "two", 2u);
  kosvaLogEvent("src", "here - ", 10, "", "failed with %d\n", -5);
  pkgModulePackageEventLog(1, "m.dll", "1.0", "main", &recordingMain);
  EXPECT_EQ(tPlatformControl::debugOutput(), "two 2\n");
  const std::vector<tEventLogEntry> log = tPlatformControl::eventLog();
  ASSERT_EQ(log.size(), 2u);
  const tEventLine& line = std::get<tEventLine>(log[0]);
  EXPECT_EQ(line.source, "src");
  EXPECT_EQ(line.location, "here - ");
  EXPECT_EQ(line.level, 10u);
  EXPECT_EQ(line.message, "failed with -5\n");
  EXPECT_EQ(std::get<tModuleEvent>(log[1]).fileName, "m.dll");
}

}  // namespace
