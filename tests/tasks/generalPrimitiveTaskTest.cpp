// A task of two general primitive supervisors and an attributes dispatcher, created by name from
// their settings streams and driven by the task runner: one block under code 257 updates both.
#include <gtest/gtest.h>

#include "platform/rslay/tControlParameterBlock.h"
#include "platform/rslay/tTaskRunner.h"
#include "source/package/staticConstruction.h"
#include "tests/general/generalPrimitiveFakes.h"
#include "tests/support/byteSequence.h"

namespace {

using nERTRC100::tStatus2;
using nTest::tByteSequence;
using nTest::tPrimitiveInPool;
using nTest::tRecordingPrimitive;
using tCalls = std::vector<std::string>;

class GeneralPrimitiveTask : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { nACQRT100::callStaticConstructors(); }
  static void TearDownTestSuite() { nACQRT100::callStaticDestructors(); }

  // EEPROM settings for the supervisor with this runtime id, naming the general identifier of
  // kDeviceGUID, "general" and `number`, with an empty contents map.
  static tByteSequence eepromSettings(u32 runtimeId, u32 number, u32 firstWord) {
    return tByteSequence()
        .text("nGENPX4ACQRT100::tEEPROMSettings")
        .words({runtimeId, 1})
        .text("nRSLAY100::tGeneralIdentifier")
        .word(0x2599561A)
        .half(0xEF61)
        .half(0x44A2)
        .bytes({0x9E, 0x7C, 0x82, 0x04, 0x69, 0x45, 0xFC, 0xC2})
        .text("general")
        .word(number)
        .word(1)
        .text("nGENPX4ACQRT100::tCloneableExternalizableHashMap")
        .word(0)
        .words({firstWord, 0, 1});
  }
};

TEST_F(GeneralPrimitiveTask, OneBlockUnderCode257UpdatesBothGeneralSupervisors) {
  tRecordingPrimitive first;
  tRecordingPrimitive second;
  tPrimitiveInPool firstHeld(&first, 1);
  tPrimitiveInPool secondHeld(&second, 2);

  tStatus2 status;
  nRSLAY100::tTaskRunner runner(status);
  runner.addSupervisor("nGENPX4ACQRT100::tGeneralPrimitiveSupervisor", eepromSettings(10, 1, 100).span(),
                       status);
  runner.addSupervisor("nGENPX4ACQRT100::tGeneralPrimitiveSupervisor", eepromSettings(20, 2, 200).span(),
                       status);
  const auto dispatcher =
      tByteSequence().text("nGENPX4ACQRT100::tGeneralAttributesDispatcherSettings").words({30, 2, 10, 20});
  runner.addSupervisor("nGENPX4ACQRT100::tGeneralAttributesDispatcherSupervisor", dispatcher.span(), status);
  ASSERT_TRUE(status.isSuccess());
  runner.start(status);
  ASSERT_TRUE(status.isSuccess());
  EXPECT_EQ(firstHeld.isReserved(), 1U);
  EXPECT_EQ(secondHeld.isReserved(), 1U);
  EXPECT_EQ(first.calls, (tCalls{"deploy 100", "control 4100", "control 2"}));

  // The identifiers in the block name other resources: the held identifiers stay.
  const auto block =
      tByteSequence().words({2, 20}).then(eepromSettings(0, 8, 201)).word(10).then(eepromSettings(0, 9, 101));
  nRSLAY100::tControlParameterBlock in(block.span());
  runner.getMap().find(30)->control(257, &in, nullptr, status);
  EXPECT_TRUE(status.isSuccess());
  EXPECT_EQ(first.calls.back(), "deploy 101");
  EXPECT_EQ(second.calls.back(), "deploy 201");

  // The held settings took the new words: committing again deploys them.
  nRSLAY100::tControlParameterBlock none(std::size_t{0});
  runner.getMap().find(10)->control(1, &none, &none, status);
  runner.getMap().find(20)->control(1, &none, &none, status);
  EXPECT_EQ(first.calls.back(), "deploy 101");
  EXPECT_EQ(second.calls.back(), "deploy 201");

  runner.stop(status);
  EXPECT_TRUE(status.isSuccess());
  EXPECT_EQ(firstHeld.isReserved(), 0U);
  EXPECT_EQ(secondHeld.isReserved(), 0U);
  EXPECT_EQ(second.calls, (tCalls{"deploy 200", "control 4100", "control 2", "deploy 201", "deploy 201",
                                  "control 3", "control 4101"}));
}

}  // namespace
