// The multimeter supervisor, made by class name, in a task with its batch supervisor and the three
// cartridge supervisors, against the virtual multimeter and cartridge firmware of a lab station whose
// leaf pools the test registers as the station's driver object does.
#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

#include "platform/kosva/tClock.h"
#include "platform/obmod/tByteStream.h"
#include "platform/rslay/tResourcePool.h"
#include "platform/rslay/tTaskRunner.h"
#include "simulator/usb/tVirtualCartridge.h"
#include "simulator/usb/tVirtualMultimeter.h"
#include "source/acqrn/saldor/tDMMSupervisor.h"
#include "source/acqrn/tEmptySettings.h"
#include "source/acqrn/tVanticBatchSettings.h"
#include "source/package/staticConstruction.h"
#include "tests/acqpm/usbPrimitiveBoard.h"
#include "tests/acqrn/streamedSettings.h"

namespace {

using nTest::streamed;

using namespace nACQRT100;  // NOLINT(google-build-using-namespace)
using nERTRC100::tStatus2;
using tWords = std::vector<u32>;

constexpr u32 kBatchKey = 0, kMiscKey = 1, kProcessorKey = 2, kSPIKey = 3, kDMMKey = 4;

class DMMSupervisorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { callStaticConstructors(); }
  static void TearDownTestSuite() { callStaticDestructors(); }

  DMMSupervisorTest() {
    context.simulated = 1;
    events = nVNTLB100::tEventDispatcherFactory::createEventDispatcher(
        usb.dispatcher, nVNTLB100::tEventDispatcherParameterUSBInterrupt{&usb.board.interrupt()}, status);
    misc.emplace(0, usb.dispatcher, events, usb.pool, &context, status);
    processor.emplace(0, usb.dispatcher, events, usb.pool, &context, 988, status);
    spi.emplace(0, usb.dispatcher, events, usb.pool, &context, status);
    nVNTLB100::iVTIDReserver* own = nVNTLB100::tVTIDReserverFactory::create(status);
    own->attach(usb.pool, status);
    dmm.setDevice(usb.dispatcher, own, status);
    dmm.setDeviceGUID(&guid);
    dmm.setCapabilities(&kLabStationDMMCaps);
    miscPool.emplace(&*misc);
    processorPool.emplace(&*processor);
    spiPool.emplace(&*spi);
    identifiers.reserve(4);
    registerPool(dmmPool, "tDMM");
    registerPool(*miscPool, "ModrakCartridgeMiscellaneous");
    registerPool(*processorPool, "ModrakCartridgeProcessor");
    registerPool(*spiPool, "ModrakCartridgeSPI");
    EXPECT_EQ(status.getCode(), 0);
  }
  ~DMMSupervisorTest() override {
    tStatus2 scratch;
    nRSLAY100::tResourcePool* resources = nRSLAY100::tResourcePool::instance(scratch);
    for (const auto& identifier : identifiers) resources->removeResource(&identifier, scratch, 1);
    nVNTLB100::tEventDispatcherFactory::destroyEventDispatcher(events, scratch);
  }

  void registerPool(nRSLAY100::iLeafResourcePool& pool, const char* name) {
    identifiers.emplace_back(guid, name, 0, status);
    nRSLAY100::tResourcePool::instance(status)->addResource(&identifiers.back(), &pool, status);
  }
  void name(nRSLAY100::tGeneralIdentifier& identifier, const char* text) {
    identifier.setGUID(guid);
    identifier.setText(text, status);
    identifier.setNumber(0);
  }

  tDMMSettings dmmSettings(u32 function = 0xD740) {
    tDMMSettings settings;
    settings.functionCode = function;
    name(settings.identifier, "tDMM");
    settings.miscSupervisorKey = kMiscKey;
    settings.processorSupervisorKey = kProcessorKey;
    settings.spiSupervisorKey = kSPIKey;
    return settings;
  }

  // The batch, the three cartridge supervisors and the multimeter's, in the map order of their keys.
  void addTask(nRSLAY100::tTaskRunner& runner, tDMMSettings settings) {
    tVanticBatchSettings batch;
    runner.addSupervisor("nACQRT100::tVanticBatchSupervisor", streamed(batch, kBatchKey), status);
    tModrakCartridgeMiscSettings miscSettings;
    miscSettings.primData.width = 16;
    name(miscSettings.identifier, "ModrakCartridgeMiscellaneous");
    miscSettings.batchSupervisorKey = kBatchKey;
    runner.addSupervisor("nACQRT100::tModrakCartridgeMiscSupervisor", streamed(miscSettings, kMiscKey),
                         status);
    tModrakCartridgeProcessorSettings processorSettings;
    processorSettings.primData.program.pushBack(0x1234);
    name(processorSettings.identifier, "ModrakCartridgeProcessor");
    processorSettings.batchSupervisorKey = kBatchKey;
    runner.addSupervisor("nACQRT100::tModrakCartridgeProcessorSupervisor",
                         streamed(processorSettings, kProcessorKey), status);
    tModrakCartridgeSPISettings spiSettings;
    name(spiSettings.identifier, "ModrakCartridgeSPI");
    spiSettings.routeEnabled = 0;
    spiSettings.batchSupervisorKey = kBatchKey;
    runner.addSupervisor("nACQRT100::tModrakCartridgeSPISupervisor", streamed(spiSettings, kSPIKey), status);
    runner.addSupervisor("nACQRT100::tDMMSupervisor", streamed(settings, kDMMKey), status);
    ASSERT_EQ(status.getCode(), 0);
  }

  static nSTRMA100::iInputStream* streamOf(nRSLAY100::tTaskRunner& runner) {
    tStatus2 ignored;
    auto* supervisor =
        nOBMOD100::cast<nSTRMA100::iInputStreamPrimitiveSupervisor>(runner.getMap().find(kDMMKey));
    return supervisor != nullptr ? supervisor->getInputStream(ignored) : nullptr;
  }
  u32 read(nSTRMA100::iInputStream& stream, u32 count, u32 timeout, tStatus2& into) {
    values.assign(count, 0xEEEEEEEE);
    return stream.read(count, timeout, values.data(), nullptr, nullptr, into);
  }

  // Whether the multimeter can be reserved again, as the next task would, and no cartridge primitive
  // is held.
  bool poolsAreFree() {
    tStatus2 probe;
    nRSLAY100::tResourcePool* resources = nRSLAY100::tResourcePool::instance(probe);
    if (resources->reserveResource(&identifiers.front(), nullptr, probe) == nullptr || probe.isFatal())
      return false;
    resources->releaseResource(&identifiers.front(), nullptr, probe);
    return probe.isSuccess() && counter.get() == 0 && isReserved(*miscPool) == 0 &&
           isReserved(*processorPool) == 0 && isReserved(*spiPool) == 0;
  }

  nKOSVA::tManualClock clock;
  nKOSVA::tClockOverride useClock{clock};
  nTest::tUsbPrimitiveBoard usb;
  nSim::tVirtualMultimeter meter{usb.board};
  nSim::tVirtualCartridge cartridge{usb.board};
  nOBMOD100::tGUID guid{0x0BADCAFE, 3, 4, {5, 6, 7, 8, 9, 10, 11, 12}};
  tDriverDeviceContext context;
  tStatus2 status;
  nVNTLB100::iEventDispatcher* events = nullptr;
  std::optional<nACQPM::tCartridgeMiscPrimitive> misc;
  std::optional<nACQPM::tCartridgeProcessorPrimitive> processor;
  std::optional<nACQPM::tCartridgeSPIPrimitive> spi;
  tSaldorDMM dmm;
  nKOSVA::tSyncAtomicU32 counter;
  tDMMPool dmmPool{&dmm, counter};
  std::optional<tCartridgePrimitivePool<nACQPM::tCartridgeMiscPrimitive>> miscPool;
  std::optional<tCartridgePrimitivePool<nACQPM::tCartridgeProcessorPrimitive>> processorPool;
  std::optional<tCartridgePrimitivePool<nACQPM::tCartridgeSPIPrimitive>> spiPool;
  std::vector<nRSLAY100::tGeneralIdentifier> identifiers;
  tWords values;
};

TEST_F(DMMSupervisorTest, AMultimeterTaskReadsKnownValuesThroughItsStream) {
  nRSLAY100::tTaskRunner runner(status);
  addTask(runner, dmmSettings());
  runner.start(status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_TRUE(meter.configured());
  EXPECT_EQ(meter.function(), 0xD740u);
  EXPECT_EQ(cartridge.misc(0).setUps, 1u);
  // The runner deploys once more after initialize, and each deploy adds the three linkers again.
  EXPECT_EQ(dmm.attachCount(), 6);

  nSTRMA100::iInputStream* stream = streamOf(runner);
  ASSERT_EQ(stream, &dmm);
  meter.supply({0x0102, 0x0304, 0x0506});
  EXPECT_EQ(read(*stream, 3, 1000, status), 3u);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(values, (tWords{0x0102, 0x0304, 0x0506}));

  runner.stop(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(meter.resets(), 1u);
  EXPECT_EQ(cartridge.misc(0).releases, 1u);
  EXPECT_EQ(dmm.attachCount(), 0);
  EXPECT_TRUE(poolsAreFree());
  EXPECT_EQ(usb.freeIds(), 6u);
}

TEST_F(DMMSupervisorTest, AReadWhoseReadingNeverComesTimesOut) {
  nRSLAY100::tTaskRunner runner(status);
  addTask(runner, dmmSettings());
  runner.start(status);
  ASSERT_EQ(status.getCode(), 0);
  tStatus2 outcome;
  EXPECT_EQ(read(*streamOf(runner), 2, 300, outcome), 0u);
  EXPECT_EQ(outcome.getCode(), -200474);
  EXPECT_EQ(meter.window(), 300u);
  runner.stop(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_TRUE(poolsAreFree());
}

TEST_F(DMMSupervisorTest, ACancelEndsAReadBlockedInTheFirmware) {
  nRSLAY100::tTaskRunner runner(status);
  addTask(runner, dmmSettings());
  runner.start(status);
  ASSERT_EQ(status.getCode(), 0);
  nSTRMA100::iInputStream* stream = streamOf(runner);
  tStatus2 cancelled;
  u32 stored = 99;
  std::thread reader([&] { stored = read(*stream, 1, 0xFFFFFFFF, cancelled); });
  ASSERT_TRUE(meter.waitUntilWaiting());
  runner.getMap().find(kDMMKey)->requestCancel(status);
  reader.join();
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(stored, 0u);
  // The wait ends with the dispatcher's cancel, or, if the abort came before the wait began, with the
  // pool's.
  EXPECT_TRUE(cancelled.getCode() == -88710 || cancelled.getCode() == nTest::kPoolCancelled)
      << cancelled.getCode();

  // The task's uncommit clears what the cancel left in the multimeter's reserver, so the stop resets
  // the firmware and gives everything back.
  tStatus2 stopped;
  runner.stop(stopped);
  EXPECT_EQ(stopped.getCode(), 0);
  EXPECT_FALSE(meter.configured());
  EXPECT_EQ(cartridge.misc(0).releases, 1u);
  EXPECT_TRUE(poolsAreFree());
  EXPECT_EQ(usb.freeIds(), 6u);

  // The next task starts afresh.
  nRSLAY100::tTaskRunner next(status);
  addTask(next, dmmSettings());
  next.start(status);
  meter.supply({77});
  EXPECT_EQ(read(*streamOf(next), 1, 1000, status), 1u);
  EXPECT_EQ(values[0], 77u);
  next.stop(status);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(DMMSupervisorTest, AFunctionTheStationLacksFailsTheStartAndLeavesNothingHeld) {
  nRSLAY100::tTaskRunner runner(status);
  addTask(runner, dmmSettings(0x0041));
  runner.start(status);
  EXPECT_EQ(status.getCode(), -50150);
  EXPECT_FALSE(meter.configured());
  EXPECT_TRUE(poolsAreFree());
  EXPECT_EQ(dmm.attachCount(), 0);
}

// The supervisor alone: links, codes and refusals that need no cartridge task.
TEST_F(DMMSupervisorTest, ControlNeedsTheMultimeterAndOnlyCommitAndUncommitAct) {
  tDMMSupervisor supervisor;
  nRSLAY100::tRuntimeFacade facade;
  tDMMSettings settings = dmmSettings();
  tEmptySettings other;
  tStatus2 wrong;
  supervisor.initialize(&other, &facade, wrong);
  EXPECT_EQ(wrong.getCode(), -89000);
  supervisor.initialize(&settings, &facade, status);
  EXPECT_EQ(supervisor.getInputStream(status), nullptr);
  supervisor.requestCancel(status);
  EXPECT_EQ(status.getCode(), 0);
  for (u32 code : {1u, 2u, 3u, 4u, 4100u, 4101u, 259u}) {
    tStatus2 each;
    supervisor.control(code, nullptr, nullptr, each);
    EXPECT_EQ(each.getCode(), -50004) << code;
  }

  // The default ids name no supervisor of the map: link fails and keeps nothing.
  nRSLAY100::tSupervisorMap map;
  tDMMSettings unnamed;
  name(unnamed.identifier, "tDMM");
  supervisor.deploy(&unnamed, status);
  tStatus2 unlinked;
  supervisor.link(map, unlinked);
  EXPECT_EQ(unlinked.getCode(), -89000);

  supervisor.reserveResource(status);
  ASSERT_EQ(supervisor.getInputStream(status), &dmm);
  EXPECT_EQ(dmm.function(), 0u);
  supervisor.deploy(&settings, status);
  EXPECT_EQ(dmm.function(), 0xD740u);
  usb.board.clearLog();
  for (u32 code : {2u, 3u, 4100u, 4101u, 259u}) {
    supervisor.control(code, nullptr, nullptr, status);
    EXPECT_EQ(status.getCode(), 0) << code;
  }
  EXPECT_TRUE(usb.board.calls().empty());

  // Without linked cartridge supervisors linkResource has nothing to hand over.
  tStatus2 missing;
  supervisor.linkResource(missing);
  EXPECT_EQ(missing.getCode(), -50004);
  supervisor.releaseResource(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(supervisor.getInputStream(status), nullptr);
  EXPECT_TRUE(poolsAreFree());
}

TEST_F(DMMSupervisorTest, IsCreatedByItsClassNameAsTheMultimeterIs) {
  i32 code = 0;
  for (const char* name : {"nACQRT100::tDMMSupervisor", "nACQRT100::tSaldorDMM"}) {
    nOBMOD100::tObject* object = nOBMOD100::tClass::forName(name, code).newInstance(code);
    EXPECT_EQ(code, 0) << name;
    EXPECT_NE(object, nullptr) << name;
    nOBMOD100::deleteObject(object);
  }
}

}  // namespace
