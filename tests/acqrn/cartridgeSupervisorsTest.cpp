// The cartridge supervisors, made by name and driven by the task runner, over the primitives of slot 2
// of a virtual lab station's cartridge firmware, each primitive in a leaf pool with the lab station's
// identical-settings strategy.
#include <gtest/gtest.h>

#include <string>

#include "platform/icnmg/iDeviceInterconnectManager.h"
#include "platform/rslay/tResourcePool.h"
#include "platform/rtgrf/tPoolOfRoutingPools.h"
#include "platform/stdsc/tDeviceGUIDStatusDescription.h"
#include "simulator/usb/tVirtualCartridge.h"
#include "source/acqrn/modrak/tModrakCartridgeSupervisor.h"
#include "source/package/staticConstruction.h"
#include "tests/acqpm/usbPrimitiveBoard.h"
#include "tests/acqrn/registeredClasses.h"

namespace {

using namespace nACQRT100;  // NOLINT(google-build-using-namespace)
using nERTRC100::tStatus2;
using nRSLAY100::tTaskRunner;

// Counted from 0, whereas the terminal names count from 1, so the tests look for "Slot3".
constexpr u16 kSlot = 2;
// The keys under which addTask() puts the supervisors into the runner. A cartridge supervisor
// finds its batch supervisor by such a key, so the values must differ within a task.
constexpr u32 kBatchKey = 0, kMiscKey = 1, kProcessorKey = 2, kSPIKey = 3;
const nOBMOD100::tGUID kDevice{0x2599561A, 0xEF61, 0x44A2, {0x9E, 0x7C, 0x82, 0x04, 0x69, 0x45, 0xFC, 0xC2}};
// Has to carry the same GUID as kDevice: tasks claim lines through the device, and the tests count
// the intents under this chassis name.
constexpr std::string_view kChassis = "Modrak chassis={2599561A-EF61-44A2-9E7C-82046945FCC2}";

// What a test may vary between tasks. Each task gets its own copy, so changing one field makes its
// data differ from that of the others.
struct tTaskData {
  nACQPM::tModrakCartridgeMiscPrimData misc;
  nACQPM::tModrakCartridgeProcessorPrimData processor;
  nACQPM::tModrakCartridgeSPIPrimData spi;
  u32 routeEnabled = 1;
  u32 batchKey = kBatchKey;
};

tTaskData defaultData() {
  tTaskData data;
  data.misc.argument4 = 0x44;
  data.misc.width = 32;
  for (u32 word : {0x101u, 0x102u, 0x103u}) data.processor.program.pushBack(word);
  // The five low bits are set, and each claims one terminal of the slot, 0 to 4.
  data.spi.options = 0x1F;
  data.spi.clockMode = 2;
  data.spi.clockDivisor = 10;
  return data;
}

// Counts the intents of all tasks together, so a line claimed by two tasks gives 2.
u32 intentsOnLine(u32 line) {
  i32 code = 0;
  return nICNMG_1_4::iDeviceInterconnectManager::getInstance(code)->countIntents(kChassis, line);
}

bool routable(const char* terminal) {
  tStatus2 status;
  return nRTGRF210::tPoolOfRoutingPools::instance(status)->isTerminalRoutable(kDevice, terminal);
}

// The primitives of one virtual cartridge sit in three pools that are entered in the process-wide
// resource pool. Tasks find them there by identifier, so two runners in one test compete for the
// same primitives.
class CartridgeSupervisors : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { callStaticConstructors(); }
  static void TearDownTestSuite() { callStaticDestructors(); }

  CartridgeSupervisors() {
    nRSLAY100::tResourcePool* pool = nRSLAY100::tResourcePool::instance(status);
    pool->addResource(&miscName, &miscPool, status);
    pool->addResource(&processorName, &processorPool, status);
    pool->addResource(&spiName, &spiPool, status);
    EXPECT_EQ(status.getCode(), 0);
  }
  ~CartridgeSupervisors() override {
    // A test may end with an error in status, and the pools must be removed all the same: they are
    // members here, and the process-wide pool must not keep pointers to them.
    tStatus2 scratch;
    nRSLAY100::tResourcePool* pool = nRSLAY100::tResourcePool::instance(scratch);
    for (const nRSLAY100::tGeneralIdentifier* name : {&miscName, &processorName, &spiName})
      pool->removeResource(name, scratch, 1);
    // A primitive still reserved at this point means that the test or a supervisor left a
    // reservation behind.
    EXPECT_EQ(isReserved(miscPool) + isReserved(processorPool) + isReserved(spiPool), 0u);
  }

  // The batch supervisor and the slot's three cartridge supervisors.
  void addTask(tTaskRunner& runner, const tTaskData& data) {
    // The batch supervisor is added under kBatchKey even when data.batchKey names something else,
    // which lets a test point the cartridge supervisors elsewhere without changing the rest of the
    // task.
    runner.addSupervisor("nACQRT100::tVanticBatchSupervisor",
                         nACQTEST::written(tVanticBatchSettings{}, kBatchKey), status);
    addCartridge<tModrakCartridgeMiscSettings>(runner, "nACQRT100::tModrakCartridgeMiscSupervisor", data.misc,
                                               miscName, data.batchKey, kMiscKey);
    addCartridge<tModrakCartridgeProcessorSettings>(runner, "nACQRT100::tModrakCartridgeProcessorSupervisor",
                                                    data.processor, processorName, data.batchKey,
                                                    kProcessorKey);
    // routeEnabled is a field of the SPI settings and not of the primitive's data, so these
    // settings are prepared first and handed over for the rest to be filled in.
    tModrakCartridgeSPISettings spiSettings;
    spiSettings.routeEnabled = data.routeEnabled;
    addCartridge(runner, "nACQRT100::tModrakCartridgeSPISupervisor", data.spi, spiName, data.batchKey,
                 kSPIKey, spiSettings);
    ASSERT_EQ(status.getCode(), 0);
  }
  template <class Settings, class Data>
  void addCartridge(tTaskRunner& runner, const char* className, const Data& primData,
                    const nRSLAY100::tGeneralIdentifier& name, u32 batchKey, u32 key,
                    Settings settings = {}) {
    // Settings come by value, and these three fields are overwritten. What the caller prepared in
    // the other fields stays.
    settings.primData = primData;
    settings.identifier = name;
    settings.batchSupervisorKey = batchKey;
    runner.addSupervisor(className, nACQTEST::written(settings, key), status);
  }

  template <class Supervisor>
  Supervisor* find(tTaskRunner& runner, u32 key) {
    return nOBMOD100::cast<Supervisor>(runner.getMap().find(key));
  }

  // The order of the members matters. The initializers below use status, the cartridge needs the
  // board, and each pool points to a primitive, so it must be built after that primitive and
  // destroyed before it.
  tStatus2 status;
  nTest::tUsbPrimitiveBoard usb;
  nSim::tVirtualCartridge cartridge{usb.board};
  tDriverDeviceContext context;
  nACQPM::tCartridgeMiscPrimitive misc{kSlot, usb.dispatcher, nullptr, usb.pool, &context, status};
  nACQPM::tCartridgeProcessorPrimitive processor{kSlot, usb.dispatcher, nullptr, usb.pool, &context,
                                                 52,    status};
  nACQPM::tCartridgeSPIPrimitive spi{kSlot, usb.dispatcher, nullptr, usb.pool, &context, status};
  tCartridgePrimitivePool<nACQPM::tCartridgeMiscPrimitive> miscPool{&misc};
  tCartridgePrimitivePool<nACQPM::tCartridgeProcessorPrimitive> processorPool{&processor};
  tCartridgePrimitivePool<nACQPM::tCartridgeSPIPrimitive> spiPool{&spi};
  // The identifier's index is the slot, and the pool name tells the three primitives of that slot
  // apart.
  nRSLAY100::tGeneralIdentifier miscName{kDevice, "CartridgeMisc", kSlot, status};
  nRSLAY100::tGeneralIdentifier processorName{kDevice, "CartridgeProcessor", kSlot, status};
  nRSLAY100::tGeneralIdentifier spiName{kDevice, "CartridgeSPI", kSlot, status};
};

TEST_F(CartridgeSupervisors, TwoTasksShareTheCartridgeWithOneSetUpAndOneReleaseAndOtherDataIsRefused) {
  tTaskRunner first(status), second(status), other(status);
  addTask(first, defaultData());
  addTask(second, defaultData());
  tTaskData changed = defaultData();
  // One differing field, 16 in place of 32, is enough to make the request a different one.
  changed.misc.width = 16;
  addTask(other, changed);
  first.start(status);
  second.start(status);
  ASSERT_EQ(status.getCode(), 0);
  // The counters are 1 after two starts: the second task found the cartridge already set up with
  // equal data and joined it.
  EXPECT_EQ(cartridge.misc(kSlot).setUps, 1u);
  EXPECT_EQ(cartridge.controller(kSlot).setUps, 1u);
  EXPECT_EQ(cartridge.processor(kSlot).starts, 1u);
  // Index 2 holds the third word of the program, so the whole program has been loaded.
  EXPECT_EQ(cartridge.processor(kSlot).memory.at(2), 0x103u);
  EXPECT_EQ(miscPool.strategy().holders(), 2u);
  // Slot 2 owns lines 16 to 23; options 0x1F claim 16 to 20, each once for each task.
  for (u32 line = 15; line <= 21; ++line)
    EXPECT_EQ(intentsOnLine(line), line >= 16 && line <= 20 ? 2u : 0u) << line;
  for (const char* terminal :
       {"Slot3/Oversample", "Slot3/Trigger", "Slot3/Ready", "Slot3/Convert", "Slot3/Func"})
    EXPECT_FALSE(routable(terminal)) << terminal;
  // This terminal has index 5, just past the bits of 0x1F, so it has to stay free for others.
  EXPECT_TRUE(routable("Slot3/CartSelect"));
  // The second task did not set up the controller, yet it holds its own claim on the five
  // terminals. This is what keeps them reserved once the first task stops.
  EXPECT_EQ(find<tModrakCartridgeSPISupervisor>(second, kSPIKey)->getTerminalReserver().getReservedMask(),
            0x1Fu);

  tStatus2 refused;
  other.start(refused);
  EXPECT_EQ(refused.getCode(), -201105);
  EXPECT_EQ(cartridge.misc(kSlot).setUps, 1u);
  EXPECT_EQ(miscPool.strategy().holders(), 2u);
  EXPECT_EQ(intentsOnLine(16), 2u);

  // Stopping the first task takes away its own claim, from 2 to 1, and leaves the hardware
  // configured for the second. The stop of the last holder then releases the cartridge.
  first.stop(status);
  EXPECT_TRUE(cartridge.misc(kSlot).configured);
  EXPECT_EQ(cartridge.misc(kSlot).releases, 0u);
  EXPECT_EQ(intentsOnLine(16), 1u);
  EXPECT_FALSE(routable("Slot3/Convert"));
  second.stop(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(cartridge.misc(kSlot).releases, 1u);
  EXPECT_EQ(cartridge.controller(kSlot).releases, 1u);
  EXPECT_FALSE(cartridge.processor(kSlot).running);
  EXPECT_EQ(intentsOnLine(16), 0u);
  EXPECT_TRUE(routable("Slot3/Oversample"));
}

TEST_F(CartridgeSupervisors, OnlyCommitAndUncommitReachThePrimitiveAndTheProcessorRestartsOn770) {
  tTaskData data = defaultData();
  data.batchKey = tBatchSupervisorLinker::kNoBatchSupervisor;  // each request goes at once
  tTaskRunner task(status);
  addTask(task, data);
  task.start(status);
  ASSERT_EQ(status.getCode(), 0);
  auto* miscSupervisor = find<tModrakCartridgeMiscSupervisor>(task, kMiscKey);
  auto* processorSupervisor = find<tModrakCartridgeProcessorSupervisor>(task, kProcessorKey);
  // Includes 770, which the processor supervisor accepts below but this one does not. A refused
  // code must also leave the state at 50.
  for (const u32 code : {2u, 3u, 4100u, 4101u, 770u, 490u}) {
    tStatus2 refused;
    miscSupervisor->control(code, nullptr, nullptr, refused);
    EXPECT_EQ(refused.getCode(), -50256) << code;
    EXPECT_EQ(miscSupervisor->getState(), 50) << code;
  }
  // A restart reaches the running processor without a change of state, so the supervisor still
  // counts as committed.
  processorSupervisor->control(kCartridgeProcessorRestart, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(cartridge.processor(kSlot).restarts, 1u);
  EXPECT_EQ(processorSupervisor->getState(), 50);
  task.stop(status);
  EXPECT_EQ(cartridge.misc(kSlot).releases, 1u);

  // Without a reserved primitive no code reaches one.
  for (const u32 code : {1u, 4u, 770u}) {
    // The missing reservation is looked at before the code: even 770, accepted a moment ago, now
    // gives -50004.
    tStatus2 none;
    processorSupervisor->control(code, nullptr, nullptr, none);
    EXPECT_EQ(none.getCode(), -50004) << code;
  }
  EXPECT_EQ(cartridge.processor(kSlot).restarts, 1u);
}

TEST_F(CartridgeSupervisors, AProgramThatFailedToGrowIsRefused) {
  i32 code = 0;
  nOBMOD100::tObject* object =
      nOBMOD100::tClass::forName("nACQRT100::tModrakCartridgeProcessorSupervisor", code).newInstance(code);
  auto* supervisor = nOBMOD100::cast<tModrakCartridgeProcessorSupervisor>(object);
  ASSERT_NE(supervisor, nullptr);
  tModrakCartridgeProcessorSettings settings;
  settings.primData = defaultData().processor;
  // Marks the list as one that could not grow, although its three words are in place. initialize()
  // must refuse it, since a program cut short would otherwise be loaded as if it were whole.
  settings.primData.program.setAllocationFailed();
  supervisor->initialize(&settings, nullptr, status);
  EXPECT_EQ(status.getCode(), -50352);
  // This supervisor was never given to a runner, so the test has to delete it.
  nOBMOD100::deleteObject(object);
}

TEST_F(CartridgeSupervisors, ABatchSupervisorIndexThatNamesAnotherSupervisorIsRefused) {
  tTaskData data = defaultData();
  // A supervisor does exist under this key, but it is not a batch supervisor. Finding something is
  // therefore not enough, and the kind is checked before the hardware is touched.
  data.batchKey = kMiscKey;
  tTaskRunner task(status);
  addTask(task, data);
  task.start(status);
  EXPECT_EQ(status.getCode(), -89000);
  EXPECT_EQ(cartridge.misc(kSlot).setUps, 0u);
}

TEST_F(CartridgeSupervisors, UnlinkingACommittedSPISupervisorUncommitsItAndSaysSo) {
  tTaskRunner task(status);
  addTask(task, defaultData());
  task.start(status);
  auto* supervisor = find<tModrakCartridgeSPISupervisor>(task, kSPIKey);
  tStatus2 unlinked;
  // The supervisor is still committed, so unlinking has to release the controller first. It
  // reports this with -224622, although the unlinking itself is carried out and the state is 30.
  supervisor->unlinkResource(unlinked);
  EXPECT_EQ(unlinked.getCode(), -224622);
  EXPECT_EQ(cartridge.controller(kSlot).releases, 1u);
  EXPECT_EQ(supervisor->getState(), 30);
  // The runner goes through its own way down afterwards and must not release the controller a
  // second time.
  task.stop(status);
  EXPECT_EQ(cartridge.controller(kSlot).releases, 1u);
  EXPECT_EQ(intentsOnLine(16), 0u);
}

TEST_F(CartridgeSupervisors, ALineAnotherDeviceDrivesRefusesTheTaskNamingTheChassis) {
  i32 code = 0;
  nICNMG_1_4::iDeviceInterconnectManager* manager = nICNMG_1_4::iDeviceInterconnectManager::getInstance(code);
  nICNMG100::iInterconnectBusEndpoint* endpoint =
      nICNMG100::tInterconnectBusEndpointFactory::createByDevicePointer(nullptr, status, {1, 2, 3, {4}}, {},
                                                                        {}, {});
  const nICNMG100::tIntentWriter writer(1, 0);
  const u64 driven = manager->createIntent(kChassis, endpoint, &writer, code, {1u << 18});
  // The endpoint is needed for creating the intent alone; the intent stands until removeIntent()
  // below.
  nICNMG100::tInterconnectBusEndpointFactory::destroy(endpoint);

  tTaskRunner task(status);
  addTask(task, defaultData());
  tStatus2 refused;
  task.start(refused);
  EXPECT_EQ(refused.getCode(), -200022);
  ASSERT_NE(refused.getDescription(), nullptr);
  EXPECT_EQ(refused.getDescription()->findItem(nSTDSC100::kDeviceGUIDItem),
            "{2599561A-EF61-44A2-9E7C-82046945FCC2}");
  EXPECT_EQ(intentsOnLine(16), 0u);
  EXPECT_TRUE(routable("Slot3/Oversample"));
  EXPECT_EQ(cartridge.controller(kSlot).setUps, 0u);

  tTaskData unrouted = defaultData();
  unrouted.routeEnabled = 0;
  tTaskRunner without(status);
  addTask(without, unrouted);
  without.start(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(intentsOnLine(16), 0u);
  EXPECT_TRUE(routable("Slot3/Oversample"));
  without.stop(status);
  // The manager is shared by the whole process, and an intent left here would refuse the tasks of
  // later tests.
  manager->removeIntent(&driven, code);
  EXPECT_EQ(code, 0);
}

TEST_F(CartridgeSupervisors, AStartThatCannotAllocateLeavesNoReservationIntentOrConfigurationBehind) {
  {
    tTaskRunner warm(status);  // the pools' and the manager's lists keep their room
    addTask(warm, defaultData());
    warm.start(status);
    warm.stop(status);
    ASSERT_EQ(status.getCode(), 0);
  }
  // The first callback fills a runner for each attempt, and the second checks the state after the
  // failure numbered n, which the messages give so that a failing step can be found.
  nACQTEST::failEachAllocationOfStart(
      [&](tTaskRunner& runner, tStatus2&) { addTask(runner, defaultData()); },
      [&](u64 n) {
        EXPECT_EQ(isReserved(miscPool) + isReserved(processorPool) + isReserved(spiPool), 0u) << n;
        EXPECT_EQ(intentsOnLine(16) + intentsOnLine(20), 0u) << n;
        EXPECT_TRUE(routable("Slot3/Oversample")) << n;
        EXPECT_FALSE(cartridge.misc(kSlot).configured) << n;
        EXPECT_FALSE(cartridge.controller(kSlot).configured) << n;
        EXPECT_FALSE(cartridge.processor(kSlot).running) << n;
      });
}

// The map takes the number as it is printed: slot 3 gives "Slot3". Indexes 0 to 9 have names, and
// 10 is the first to be refused with -50005.
TEST(ModrakTerminalMap, NamesTheTenTerminalsOfItsSlot) {
  struct tCase {
    u32 slot;
    u32 index;
    const char* name;
    i32 code;
  };
  // The large slot number shows that the number is printed unsigned: 0xFFFFFFFD gives 4294967293.
  // kNoSlot and kBareNames are special values: the first is refused, and the second gives the name
  // without a slot in front.
  for (const tCase& each : {tCase{tModrakTerminalMap::kNoSlot, 0, "", -50150}, tCase{1, 6, "Slot1/MISO", 0},
                            tCase{3, 0, "Slot3/Oversample", 0}, tCase{3, 9, "Slot3/IDSel", 0},
                            tCase{0xFFFFFFFD, 5, "Slot4294967293/CartSelect", 0},
                            tCase{tModrakTerminalMap::kBareNames, 8, "SPIClk", 0}, tCase{3, 10, "", -50005},
                            tCase{3, 31, "", -50005}}) {
    tModrakTerminalMap map;
    map.setSlot(each.slot);
    nKOSVA::tString name;
    tStatus2 status;
    map.getTerminalName(each.index, name, status);
    EXPECT_EQ(status.getCode(), each.code) << each.slot << " " << each.index;
    // Compared for the refused rows too: their name has to stay empty.
    EXPECT_EQ(name.view(), each.name);
  }
}

TEST(ModrakReservationError, TellsAHeldOrAMissingResourceWithTheDevice) {
  struct tCase {
    i32 incoming;
    i32 outgoing;  // 0: unchanged, and without the device
  };
  // Two groups of codes are translated, one to -200022 and the other to -200324. The last three
  // rows pass through unchanged, among them 200, which is positive and so not an error.
  for (const tCase& each :
       {tCase{-50103, -200022}, tCase{-200022, -200022}, tCase{-54010, -200022}, tCase{-54012, -200022},
        tCase{-88708, -200324}, tCase{-54000, -200324}, tCase{-54001, -200324}, tCase{-54002, -200324},
        tCase{-54011, -200324}, tCase{-201105, 0}, tCase{-54003, 0}, tCase{200, 0}}) {
    tStatus2 status;
    status.raise(each.incoming);
    translateModrakReservationError(kDevice, status);
    EXPECT_EQ(status.getCode(), each.outgoing != 0 ? each.outgoing : each.incoming) << each.incoming;
    const bool named =
        status.getDescription() != nullptr && status.getDescription()->findItem(nSTDSC100::kDeviceGUIDItem) ==
                                                  "{2599561A-EF61-44A2-9E7C-82046945FCC2}";
    // The device is named exactly when the table expects a translation. This matters for -200022,
    // which keeps its code but must still gain the device.
    EXPECT_EQ(named, each.outgoing != 0) << each.incoming;
  }
}

}  // namespace
