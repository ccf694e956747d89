#include <gtest/gtest.h>

#include <string>

#include "platform/ertrc/tTrace.h"
#include "source/package/version.h"

namespace {

using nKOSVA::tPlatformControl;

class VersionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tPlatformControl::reset();
    tPlatformControl::captureDebugOutput(true);
  }
  void TearDown() override {
    nERTRC100::setCheckReportLevel(nERTRC100::kCheckLevelWarning);
    tPlatformControl::reset();
  }
};

TEST_F(VersionTest, TheModuleAnswersItsVersions) {
  i32 status = -3;
  EXPECT_EQ(nACQRT100::getCurrentVersion(status), 0x02C0C000u);
  EXPECT_EQ(nACQRT100::getOldestCompatibleVersion(status), 0x02004000u);
  EXPECT_EQ(status, -3);
}

TEST_F(VersionTest, ARangeOutsideTheInstalledOneFailsAndIsTraced) {
  struct tCase {
    nKOSVA::tSSVersion newest, oldest;
    i32 status;
    const char* component;
    i32 expected;
    const char* traced;
  } cases[] = {
      {0x02C0C000, 0x02C0C000, 0, "caller", 0, nullptr},
      {0x02004000, 0x02004000, 0, nullptr, 0, nullptr},
      {0x02003FFF, 0x01000000, 0, "caller", -50253,
       "version check failed with status = -50253. Component 'caller' desires the range 1.0.0x0 - 2.0.0x4095 "
       "however the installed range is 2.0.0d0 - 2.12.0f0"},
      {0x03000000, 0x02C0C001, 0, nullptr, -50252,
       "version check failed with status = -50252. The calling component desires the range 2.12.0f1 - "
       "3.0.0x0 "
       "however the installed range is 2.0.0d0 - 2.12.0f0"},
      {0x02100000, 0x02200000, 0, "c", -50000,
       "version check failed with status = -50000. Component 'c' desires the range 2.2.0x0 - 2.1.0x0 however "
       "the installed range is 2.0.0d0 - 2.12.0f0"},
      {0x02C0C000, 0x02004000, 5, "c", 5, nullptr},
      {0x02003FFF, 0x01000000, 5, nullptr, -50253,
       "version check failed with status = -50253. The calling component desires the range 1.0.0x0 - "
       "2.0.0x4095 "
       "however the installed range is 2.0.0d0 - 2.12.0f0"},
      {0x02003FFF, 0x01000000, -1, "c", -1, nullptr},
  };
  for (const tCase& each : cases) {
    tPlatformControl::clearLogs();
    i32 status = each.status;
    nACQRT100::compareVersion(each.newest, each.oldest, status, each.component);
    EXPECT_EQ(status, each.expected) << std::hex << each.newest << " " << each.oldest;
    const std::string output = tPlatformControl::debugOutput();
    if (each.traced == nullptr) {
      EXPECT_EQ(output, "");
      continue;
    }
    // The failed check, then the trace line with its prefix.
    const std::size_t split = output.find('\n');
    ASSERT_NE(split, std::string::npos) << output;
    const std::string notification = output.substr(0, split);
    EXPECT_EQ(notification.rfind("acqrtk: CHECK(kosvaStatusIsNonfatal(status)) failed at ", 0), 0u) << output;
    EXPECT_NE(notification.find("version.cpp:"), std::string::npos) << output;
    const std::string line = output.substr(split + 1);
    EXPECT_EQ(line.rfind("acqrtk ", 0), 0u) << output;
    EXPECT_NE(line.find("version.cpp:"), std::string::npos) << output;
    EXPECT_EQ(line.substr(line.find(": ") + 2), std::string(each.traced) + "\n");
  }
}

TEST_F(VersionTest, AFailedCheckBelowTheReportLevelChangesTheStatusButIsNotTraced) {
  nERTRC100::setCheckReportLevel(nERTRC100::kCheckLevelError);
  i32 status = 0;
  nACQRT100::compareVersion(0x02000000, 0x01000000, status, "c");
  EXPECT_EQ(status, -50253);
  EXPECT_EQ(tPlatformControl::debugOutput(), "");
}

}  // namespace
