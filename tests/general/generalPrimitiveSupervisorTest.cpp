// The general primitive supervisor and its stream twins, against the real pool of pools: reserving,
// committing, the settings update of code 257, runtime data, forwarding, and what it refuses.
#include "platform/rslay/tControlParameterBlock.h"
#include "platform/rslay/tSupervisorMap.h"
#include "platform/stdsc/tDeviceGUIDStatusDescription.h"
#include "source/general/tEEPROMField.h"
#include "source/general/tGeneralStreamPrimitiveSupervisor.h"
#include "tests/general/generalFixture.h"
#include "tests/general/generalPrimitiveFakes.h"

namespace {

using namespace nGENPX4ACQRT100;
using nERTRC100::tStatus2;
using nRSLAY100::tControlParameterBlock;
using nTest::tPrimitiveInPool;
using nTest::tRecordingPrimitive;
using tCalls = std::vector<std::string>;

class GeneralPrimitiveSupervisorTest : public nTest::GeneralTest {
 protected:
  tEEPROMSettings settingsFor(const nRSLAY100::iResourceIdentifier& identifier, u32 firstWord) {
    tEEPROMSettings settings;
    settings.setResourceIdentifier(&identifier);
    settings.firstWord = firstWord;
    return settings;
  }
  // A block holding one settings object, as code 257 reads it.
  static std::vector<u8> blockOf(const nOBMOD100::iExternalizable& object) {
    nOBMOD100::tByteStreamWriter writer;
    i32 status = 0;
    writer.writeObject(&object, status);
    return {writer.getBytes().begin(), writer.getBytes().end()};
  }
  static void bringUp(nRSLAY100::iPrimitiveSupervisor& supervisor, const tEEPROMSettings& settings,
                      tStatus2& status) {
    supervisor.initialize(&settings, nullptr, status);
    supervisor.reserveResource(status);
  }

  tRecordingPrimitive primitive_;
  tPrimitiveInPool held_{&primitive_, 1};
};

TEST_F(GeneralPrimitiveSupervisorTest, DeployReachesThePrimitiveOnlyOnceCommitted) {
  tGeneralPrimitiveSupervisor supervisor;
  tStatus2 status;
  bringUp(supervisor, settingsFor(held_.identifier, 1), status);
  ASSERT_TRUE(status.isSuccess());
  EXPECT_EQ(held_.isReserved(), 1U);
  EXPECT_EQ(supervisor.getPrimitive(status), &primitive_);
  const tEEPROMSettings second = settingsFor(held_.identifier, 2);
  supervisor.deploy(&second, status);
  EXPECT_TRUE(primitive_.calls.empty());
  tControlParameterBlock in(std::size_t{0});
  tControlParameterBlock out(std::size_t{0});
  supervisor.control(1, &in, &out, status);
  const tEEPROMSettings third = settingsFor(held_.identifier, 3);
  supervisor.deploy(&third, status);
  supervisor.control(4, &in, &out, status);
  supervisor.deploy(&second, status);
  supervisor.control(4100, &in, &out, status);
  supervisor.commitCancel(status);
  EXPECT_TRUE(status.isSuccess());
  EXPECT_EQ(primitive_.calls, (tCalls{"deploy 2", "deploy 3", "control 4100", "commitCancel"}));
  supervisor.releaseResource(status);
  EXPECT_EQ(held_.isReserved(), 0U);
  EXPECT_EQ(supervisor.getPrimitive(status), nullptr);
  // Nothing is held, so nothing is given back a second time.
  supervisor.releaseResource(status);
  EXPECT_TRUE(status.isSuccess());
}

TEST_F(GeneralPrimitiveSupervisorTest, TheOperationsWithoutWorkSucceedInAnyOrder) {
  tGeneralPrimitiveSupervisor supervisor;
  tStatus2 status;
  nRSLAY100::tSupervisorMap map;
  supervisor.link(map, status);
  supervisor.linkResource(status);
  supervisor.unlinkResource(status);
  supervisor.unlink(status);
  supervisor.requestCancel(status);
  supervisor.commitCancel(status);
  supervisor.control(4, nullptr, nullptr, status);
  EXPECT_TRUE(status.isSuccess());
}

TEST_F(GeneralPrimitiveSupervisorTest, Code257UpdatesTheHeldSettingsAndOnceCommittedThePrimitive) {
  tGeneralPrimitiveSupervisor supervisor;
  tStatus2 status;
  bringUp(supervisor, settingsFor(held_.identifier, 1), status);
  tStatus2 scratch;
  const nRSLAY100::tGeneralIdentifier other(nTest::kDeviceGUID, "other", 9, scratch);
  tEEPROMSettings update = settingsFor(other, 5);
  update.thirdWord = 8;
  tControlParameterBlock uncommitted(blockOf(update));
  supervisor.control(257, &uncommitted, nullptr, status);
  EXPECT_TRUE(primitive_.calls.empty());
  tControlParameterBlock out(std::size_t{0});
  supervisor.control(1, &uncommitted, &out, status);
  // The held settings took the words of the update but kept their identifier.
  EXPECT_EQ(primitive_.calls, (tCalls{"deploy 5"}));
  EXPECT_EQ(primitive_.deployedFrom, (tCalls{"general"}));
  // Once committed the primitive is given the object read from the block, not the held settings.
  update.firstWord = 6;
  tControlParameterBlock committed(blockOf(update));
  supervisor.control(257, &committed, nullptr, status);
  EXPECT_EQ(primitive_.calls, (tCalls{"deploy 5", "deploy 6"}));
  EXPECT_EQ(primitive_.deployedFrom, (tCalls{"general", "other"}));
  // A block that ends inside the settings object hands nothing on.
  update.firstWord = 7;
  std::vector<u8> cut = blockOf(update);
  cut.pop_back();
  tControlParameterBlock truncated(cut);
  supervisor.control(257, &truncated, nullptr, status);
  EXPECT_EQ(status.getCode(), nERTRC100::kStatusInvalidRequest);
  supervisor.control(1, &out, &out, status = tStatus2());
  EXPECT_EQ(primitive_.calls, (tCalls{"deploy 5", "deploy 6", "deploy 6"}));
  EXPECT_EQ(primitive_.deployedFrom, (tCalls{"general", "other", "general"}));
  supervisor.releaseResource(status);
  EXPECT_TRUE(status.isSuccess());
  EXPECT_EQ(held_.isReserved(), 0U);
}

TEST_F(GeneralPrimitiveSupervisorTest, Code257RefusesAnObjectThatIsNoGeneralSettings) {
  tGeneralPrimitiveSupervisor supervisor;
  tStatus2 status;
  bringUp(supervisor, settingsFor(held_.identifier, 1), status);
  tControlParameterBlock wrong(blockOf(held_.identifier));
  supervisor.control(257, &wrong, nullptr, status);
  EXPECT_EQ(status.getCode(), nERTRC100::kStatusWrongClass);
  status = tStatus2();
  tControlParameterBlock empty(std::size_t{0});
  supervisor.control(257, &empty, nullptr, status);
  EXPECT_EQ(status.getCode(), nERTRC100::kStatusWrongClass);
  // Held EEPROM settings refuse a plain update, and the committed primitive is not called with it.
  tControlParameterBlock out(std::size_t{0});
  supervisor.control(1, &empty, &out, status = tStatus2());
  const tGeneralPrimitiveSettings plain;
  tControlParameterBlock update(blockOf(plain));
  supervisor.control(257, &update, nullptr, status);
  EXPECT_EQ(status.getCode(), nERTRC100::kStatusWrongClass);
  EXPECT_EQ(primitive_.calls, (tCalls{"deploy 1"}));
  supervisor.releaseResource(status = tStatus2());
}

TEST_F(GeneralPrimitiveSupervisorTest, Code258WritesTheRuntimeDataOrTheNullObject) {
  tGeneralPrimitiveSupervisor supervisor;
  tStatus2 status;
  bringUp(supervisor, settingsFor(held_.identifier, 1), status);
  tControlParameterBlock none(std::size_t{4});
  supervisor.control(258, nullptr, &none, status);
  EXPECT_EQ(std::vector<u8>(none.getData(), none.getData() + 4), (std::vector<u8>{0, 0, 0, 0}));
  nGENPX4ACQRT100::tEEPROMField data(3, 2, status);
  primitive_.runtimeData = &data;
  tControlParameterBlock some(std::size_t{57});
  supervisor.control(258, nullptr, &some, status);
  EXPECT_TRUE(status.isSuccess());
  const auto expected = seq().text("nGENPX4ACQRT100::tEEPROMField").words({3, 2, 1, 0, 0, 1});
  EXPECT_EQ(std::vector<u8>(some.getData(), some.getData() + some.getSize()), expected.vector());
  // Runtime data that does not fit the block is an error, not a warning.
  tControlParameterBlock small(std::size_t{56});
  supervisor.control(258, nullptr, &small, status);
  EXPECT_EQ(status.getCode(), nERTRC100::kStatusInvalidRequest);
  supervisor.releaseResource(status = tStatus2());
}

TEST_F(GeneralPrimitiveSupervisorTest, AnErrorOfThePrimitiveNamesTheDevice) {
  tGeneralPrimitiveSupervisor supervisor;
  tStatus2 status;
  bringUp(supervisor, settingsFor(held_.identifier, 1), status);
  primitive_.failWith = -77;
  tControlParameterBlock block(std::size_t{0});
  supervisor.control(3, &block, &block, status);
  EXPECT_EQ(status.getCode(), -77);
  ASSERT_NE(status.getDescription(), nullptr);
  EXPECT_EQ(status.getDescription()->findItem(nSTDSC100::kDeviceGUIDItem),
            "{2599561A-EF61-44A2-9E7C-82046945FCC2}");
  tStatus2 released;
  supervisor.releaseResource(released);

  // An identifier of another kind gives no description.
  const nRSLAY100::tNumberIdentifier number(4);
  tEEPROMSettings settings;
  settings.setResourceIdentifier(&number);
  tRecordingPrimitive other;
  tStatus2 added;
  tSingularHardwarePrimitiveResource pool;
  pool.setResource(&other, added);
  nRSLAY100::tResourcePool::instance(added)->addResource(&number, &pool, added);
  ASSERT_TRUE(added.isSuccess());
  tGeneralPrimitiveSupervisor plain;
  tStatus2 failed;
  bringUp(plain, settings, failed);
  other.failWith = -78;
  plain.control(3, &block, &block, failed);
  EXPECT_EQ(failed.getCode(), -78);
  EXPECT_EQ(failed.getDescription(), nullptr);
  plain.releaseResource(added);
  nRSLAY100::tResourcePool::instance(added)->removeResource(&number, added, 0);
}

TEST_F(GeneralPrimitiveSupervisorTest, MissingSettingsPrimitiveOrBlocksGiveMissingObject) {
  tControlParameterBlock block(std::size_t{0});
  struct tCase {
    const char* what;
    void (*run)(tGeneralPrimitiveSupervisor&, tControlParameterBlock&, tStatus2&);
  };
  const tCase cases[] = {
      {"reserve",
       [](tGeneralPrimitiveSupervisor& s, tControlParameterBlock&, tStatus2& st) { s.reserveResource(st); }},
      {"release",
       [](tGeneralPrimitiveSupervisor& s, tControlParameterBlock&, tStatus2& st) { s.releaseResource(st); }},
      {"commit", [](tGeneralPrimitiveSupervisor& s, tControlParameterBlock& b,
                    tStatus2& st) { s.control(1, &b, &b, st); }},
      {"257", [](tGeneralPrimitiveSupervisor& s, tControlParameterBlock& b,
                 tStatus2& st) { s.control(257, &b, &b, st); }},
      {"258", [](tGeneralPrimitiveSupervisor& s, tControlParameterBlock& b,
                 tStatus2& st) { s.control(258, &b, &b, st); }},
      {"forward", [](tGeneralPrimitiveSupervisor& s, tControlParameterBlock& b,
                     tStatus2& st) { s.control(2, &b, &b, st); }},
  };
  for (const tCase& each : cases) {
    tGeneralPrimitiveSupervisor supervisor;
    tStatus2 status;
    each.run(supervisor, block, status);
    EXPECT_EQ(status.getCode(), nERTRC100::kStatusMissingObject) << each.what;
    EXPECT_EQ(status.getDescription(), nullptr) << each.what;
  }
  // With settings but before reserving, the primitive is missing; so are the blocks of 257 and 258.
  tGeneralPrimitiveSupervisor supervisor;
  tStatus2 status;
  const tEEPROMSettings settings = settingsFor(held_.identifier, 1);
  supervisor.initialize(&settings, nullptr, status);
  supervisor.control(2, &block, &block, status);
  EXPECT_EQ(status.getCode(), nERTRC100::kStatusMissingObject);
  supervisor.control(257, nullptr, nullptr, status = tStatus2());
  EXPECT_EQ(status.getCode(), nERTRC100::kStatusMissingObject);
  supervisor.control(258, nullptr, nullptr, status = tStatus2());
  EXPECT_EQ(status.getCode(), nERTRC100::kStatusMissingObject);
  supervisor.reserveResource(status = tStatus2());
  supervisor.control(258, &block, nullptr, status);
  EXPECT_EQ(status.getCode(), nERTRC100::kStatusMissingObject);
  supervisor.releaseResource(status = tStatus2());
}

TEST_F(GeneralPrimitiveSupervisorTest, SettingsOfAnotherClassLeaveNoneHeld) {
  tGeneralPrimitiveSupervisor supervisor;
  tStatus2 status;
  const nRSLAY100::tPrimitiveSettings* none = nullptr;
  supervisor.initialize(none, nullptr, status);
  EXPECT_EQ(status.getCode(), nERTRC100::kStatusWrongClass);
  const tEEPROMSettings settings = settingsFor(held_.identifier, 1);
  supervisor.initialize(&settings, nullptr, status = tStatus2());
  supervisor.deploy(none, status);
  EXPECT_EQ(status.getCode(), nERTRC100::kStatusWrongClass);
  supervisor.reserveResource(status);
  EXPECT_EQ(status.getCode(), nERTRC100::kStatusWrongClass);
  supervisor.reserveResource(status = tStatus2());
  EXPECT_EQ(status.getCode(), nERTRC100::kStatusMissingObject);
}

TEST_F(GeneralPrimitiveSupervisorTest, AGrantItCannotUseIsGivenBack) {
  tStatus2 status;
  const nRSLAY100::tGeneralIdentifier wrongKind(nTest::kDeviceGUID, "wrong", 2, status);
  const nRSLAY100::tGeneralIdentifier empty(nTest::kDeviceGUID, "empty", 3, status);
  tGeneralSingularResource general;
  tSingularHardwarePrimitiveResource noPrimitive;
  auto* pools = nRSLAY100::tResourcePool::instance(status);
  pools->addResource(&wrongKind, &general, status);
  pools->addResource(&empty, &noPrimitive, status);
  ASSERT_TRUE(status.isSuccess());
  struct tCase {
    const nRSLAY100::tGeneralIdentifier& identifier;
    const nRSLAY100::tLeafResourcePool& pool;
    i32 code;
  };
  for (const tCase& each : {tCase{wrongKind, general, nERTRC100::kStatusWrongClass},
                            tCase{empty, noPrimitive, nERTRC100::kStatusInvalidRequest}}) {
    tGeneralPrimitiveSupervisor supervisor;
    tStatus2 reserved;
    bringUp(supervisor, settingsFor(each.identifier, 1), reserved);
    EXPECT_EQ(reserved.getCode(), each.code);
    EXPECT_NE(reserved.getDescription(), nullptr);
    EXPECT_EQ(isReserved(each.pool), 0U);
    EXPECT_EQ(supervisor.getPrimitive(status), nullptr);
  }
  tGeneralPrimitiveSupervisor supervisor;
  tStatus2 reserved;
  bringUp(supervisor, settingsFor(empty, 1), reserved);
  EXPECT_STREQ(reserved.getFile(), "tGeneralPrimitiveSupervisor");
  EXPECT_EQ(reserved.getLine(), 250);
  pools->removeResource(&wrongKind, status, 0);
  pools->removeResource(&empty, status, 0);
}

TEST_F(GeneralPrimitiveSupervisorTest, AStreamSupervisorAnswersItsStreamThroughEitherTable) {
  nTest::tStreamingPrimitive streaming;
  tPrimitiveInPool streamHeld(&streaming, 7);
  for (bool isStream : {true, false}) {
    tGeneralInputStreamPrimitiveSupervisor supervisor;
    auto* asStream = nOBMOD100::cast<nSTRMA100::iInputStreamPrimitiveSupervisor>(&supervisor);
    auto* asGeneral = nOBMOD100::cast<tGeneralPrimitiveSupervisor>(&supervisor);
    ASSERT_NE(asStream, nullptr);
    ASSERT_NE(asGeneral, nullptr);
    EXPECT_NE(nOBMOD100::cast<nRSLAY100::iPrimitiveSupervisor>(&supervisor), nullptr);
    tStatus2 status;
    EXPECT_EQ(asStream->getInputStream(status), nullptr);
    EXPECT_EQ(status.getCode(), nERTRC100::kStatusWrongClass);
    status = tStatus2();
    const tEEPROMSettings settings = settingsFor(isStream ? streamHeld.identifier : held_.identifier, 1);
    asStream->initialize(&settings, nullptr, status);
    asGeneral->reserveResource(status);
    ASSERT_TRUE(status.isSuccess());
    nSTRMA100::iInputStream* stream = asStream->getInputStream(status);
    EXPECT_EQ(stream, isStream ? static_cast<nSTRMA100::iInputStream*>(&streaming) : nullptr);
    EXPECT_EQ(status.getCode(), isStream ? 0 : nERTRC100::kStatusWrongClass);
    tStatus2 released;
    asStream->releaseResource(released);
    EXPECT_TRUE(released.isSuccess());
    EXPECT_EQ(asGeneral->getPrimitive(released), nullptr);
  }
  tGeneralOutputStreamPrimitiveSupervisor output;
  tStatus2 status;
  EXPECT_EQ(output.getOutputStream(status), nullptr);
  EXPECT_EQ(status.getCode(), nERTRC100::kStatusWrongClass);
}

}  // namespace
