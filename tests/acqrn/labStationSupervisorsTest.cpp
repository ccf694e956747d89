// The function-generator and power-supply supervisors, created by class name and driven by the task
// runner over the lab station's instruments in leaf pools built here as the lab-station driver object
// builds them, against a virtual lab station.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <thread>

#include "platform/kosva/memory.h"
#include "platform/kosva/tClock.h"
#include "platform/rslay/tControlParameterBlock.h"
#include "platform/rslay/tResourcePool.h"
#include "platform/rslay/tTaskRunner.h"
#include "simulator/usb/tVirtualFunctionGenerator.h"
#include "simulator/usb/tVirtualPowerSupply.h"
#include "source/acqrn/saldor/tFGenSupervisor.h"
#include "source/acqrn/saldor/tVPSTransferSupervisor.h"
#include "source/package/staticConstruction.h"
#include "tests/acqpm/usbPrimitiveBoard.h"
#include "tests/acqrn/registeredClasses.h"

namespace nTest {
namespace {

using namespace nACQRT100;
using nACQTEST::written;
using nRSLAY100::tControlParameterBlock;
using nRSLAY100::tResourcePool;
using nRSLAY100::tTaskRunner;
using nRSLAY110::kEventKindDone;
using nRSLAY110::kEventKindError;
using nRSLAY110::tRecordedAction;
using nSim::tUsbAnswer;
using tActions = std::vector<tRecordedAction>;
using tBytes = std::vector<u8>;

constexpr u16 kFGen = 0x0B02, kVPS = 0x0B01;

// A lab station's generator and two power-supply channels in their pools, under "tFGen" and "tVPS".
struct tLabStation : tUsbPrimitiveBoard {
  explicit tLabStation(u32 simulated) {
    context.simulated = simulated;
    guid = nOBMOD100::tGUID{0x5A1D0001 + simulated, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    tStatus2 status;
    events = nVNTLB100::tEventDispatcherFactory::createEventDispatcher(
        dispatcher, nVNTLB100::tEventDispatcherParameterUSBInterrupt{&board.interrupt()}, status);
    fgen.emplace(&guid, dispatcher, events, pool, &context, status);
    fgenPool.emplace(&*fgen, &outstanding);
    add("tFGen", 0, &*fgenPool);
    for (u8 c = 0; c < 2; ++c) {
      supplies.emplace_back(&guid, dispatcher, events, pool, c, &context, status);
      supplies.back().reset(status);
      supplyPools.emplace_back(&supplies.back(), &outstanding);
      add("tVPS", c, &supplyPools.back());
    }
    EXPECT_EQ(status.getCode(), 0);
  }
  ~tLabStation() {
    tStatus2 status;
    for (auto& identifier : identifiers)
      tResourcePool::instance(status)->removeResource(&identifier, status, 1);
    supplyPools.clear();
    supplies.clear();
    fgenPool.reset();
    fgen.reset();
    nVNTLB100::tEventDispatcherFactory::destroyEventDispatcher(events, status);
  }
  void add(const char* name, u32 number, nRSLAY100::iLeafResourcePool* leaf) {
    tStatus2 status;
    identifiers.emplace_back(guid, name, number, status);
    tResourcePool::instance(status)->addResource(&identifiers.back(), leaf, status);
  }

  nSim::tVirtualFunctionGenerator generator{board};
  nSim::tVirtualPowerSupply supply{board, 2};
  nVNTLB100::iEventDispatcher* events = nullptr;
  nOBMOD100::tGUID guid;
  tDriverDeviceContext context;
  nKOSVA::tSyncAtomicU32 outstanding;
  std::optional<tSaldorFGen> fgen;
  std::optional<tLabStationInstrumentPool<tSaldorFGen>> fgenPool;
  std::deque<tSaldorVPS> supplies;
  std::deque<tLabStationInstrumentPool<tSaldorVPS>> supplyPools;
  std::deque<nRSLAY100::tGeneralIdentifier> identifiers;
};

class LabStationSupervisors : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { callStaticConstructors(); }
  static void TearDownTestSuite() { callStaticDestructors(); }

  tFGenSettings fgenSettings(const tLabStation& lab, u32 number) {
    tFGenSettings settings;
    tStatus2 status;
    settings.identifier = nRSLAY100::tGeneralIdentifier(lab.guid, "tFGen", 0, status);
    settings.config = {0x0102, 50, 3, 4, 0x1B, 0x2C, 7};
    settings.reservationNumber = number;
    return settings;
  }
  tVPSSettings supplySettings(const tLabStation& lab, u32 channel, u32 number = 1) {
    tVPSSettings settings;
    tStatus2 status;
    settings.identifier = nRSLAY100::tGeneralIdentifier(lab.guid, "tVPS", channel, status);
    settings.config.waitEventA = 1;
    settings.number = number;
    return settings;
  }
  static tActions actions(tTaskRunner& runner) {
    tActions out;
    for (const tRecordedAction& action : runner.getEvents().getActions()) out.push_back(action);
    return out;
  }
  // Runs `code` on the supervisor at `index` with an input block of `in` and an output block of
  // `outSize` bytes; answers the output block's bytes.
  static tBytes control(tTaskRunner& runner, u32 index, u32 code, const tBytes& in, std::size_t outSize,
                        tStatus2& status) {
    tControlParameterBlock input{std::span<const u8>(in)};
    tControlParameterBlock output(outSize);
    runner.getMap().find(index)->control(code, in.empty() ? nullptr : &input,
                                         outSize == 0 ? nullptr : &output, status);
    return {output.getData(), output.getData() + output.getSize()};
  }
};

TEST_F(LabStationSupervisors, TheGeneratorRunsAFullCycleAndItsCodesSetTheModeAndReadBack) {
  tLabStation lab(0);
  tStatus2 status;
  {
    tTaskRunner runner(status);
    runner.addSupervisor("nACQRT100::tFGenSupervisor", written(fgenSettings(lab, 1), 0), status);
    runner.start(status);
    ASSERT_EQ(status.getCode(), 0);
    EXPECT_EQ(lab.methods(kFGen), "8 11 12");
    EXPECT_TRUE(lab.generator.state().running);
    EXPECT_TRUE(runner.getEvents().isRegistered(kEventKindDone));
    EXPECT_TRUE(runner.getEvents().isRegistered(kEventKindError));
    EXPECT_EQ(lab.outstanding.get(), 1u);

    tStatus2 early;
    EXPECT_EQ(control(runner, 0, 261, {}, 2, early), (tBytes{0, 0}));
    EXPECT_EQ(early.getCode(), -201260);
    control(runner, 0, 259, {5, 0x40, 0x00, 0x10, 0x00}, 0, status);
    EXPECT_EQ(control(runner, 0, 260, {}, 1, status), (tBytes{5}));
    EXPECT_EQ(control(runner, 0, 261, {}, 2, status), (tBytes{0x30, 0}));
    EXPECT_EQ(control(runner, 0, 262, {}, 4, status), (tBytes{250, 0, 0, 0}));
    EXPECT_EQ(control(runner, 0, 263, {}, 4, status), (tBytes{0x1B, 0, 0, 0}));
    lab.generator.setFlags(0, 3);
    EXPECT_EQ(control(runner, 0, 264, {}, 4, status), (tBytes{1, 0, 0, 0}));
    ASSERT_EQ(status.getCode(), 0);

    // A block too short: -50150 and no request for 259 to 262; the warning as it stands for 263 and 264.
    lab.board.clearLog();
    tStatus2 shortIn, shortOut, shortCommitted;
    control(runner, 0, 259, {5, 0x10}, 0, shortIn);
    EXPECT_EQ(shortIn.getCode(), -50150);
    EXPECT_EQ(lab.methods(kFGen), "");
    control(runner, 0, 260, {}, 0, shortOut);
    EXPECT_EQ(shortOut.getCode(), -50004);
    control(runner, 0, 263, {}, 2, shortCommitted);
    EXPECT_EQ(shortCommitted.getCode(), 88800);
    for (u32 code : {257u, 258u, 265u}) {
      tStatus2 refused;
      control(runner, 0, code, {}, 0, refused);
      EXPECT_EQ(refused.getCode(), -50256) << code;
    }

    runner.stop(status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(actions(runner), (tActions{{kEventKindDone, 0}}));
    EXPECT_EQ(lab.methods(kFGen), "13");
    EXPECT_FALSE(runner.getEvents().isRegistered(kEventKindDone));
    EXPECT_FALSE(runner.getEvents().isRegistered(kEventKindError));
  }
  EXPECT_EQ(lab.outstanding.get(), 0u);
  EXPECT_EQ(isReserved(*lab.fgenPool), 0u);
  EXPECT_EQ(lab.generator.state().stops, 1u);
}

TEST_F(LabStationSupervisors, AGeneratorFaultGivesOneStatusAndOneDoneEvent) {
  tLabStation lab(0);
  tStatus2 status;
  tTaskRunner runner(status);
  runner.addSupervisor("nACQRT100::tFGenSupervisor", written(fgenSettings(lab, 2), 0), status);
  runner.start(status);
  lab.generator.raiseFault(5);
  lab.generator.raiseFault(6);
  ASSERT_TRUE(eventually([&] { return runner.getEvents().actionCount() >= 2; }));
  runner.stop(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(actions(runner), (tActions{{kEventKindError, -201198}, {kEventKindDone, 0}}));
}

TEST_F(LabStationSupervisors,
       SharedHoldersGetNoReportsASecondExclusiveOneIsRefusedAndASimulatedDeviceNoEvents) {
  tLabStation lab(0);
  tStatus2 status;
  tTaskRunner shared(status);
  shared.addSupervisor("nACQRT100::tFGenSupervisor", written(fgenSettings(lab, 0), 0), status);
  shared.start(status);
  tTaskRunner owner(status);
  owner.addSupervisor("nACQRT100::tFGenSupervisor", written(fgenSettings(lab, 1), 0), status);
  owner.start(status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_TRUE(shared.getEvents().isRegistered(kEventKindDone));
  tTaskRunner second(status);
  second.addSupervisor("nACQRT100::tFGenSupervisor", written(fgenSettings(lab, 7), 0), status);
  tStatus2 refused;
  second.start(refused);
  EXPECT_EQ(refused.getCode(), -200022);
  EXPECT_EQ(lab.outstanding.get(), 2u);
  shared.stop(status);
  owner.stop(status);
  EXPECT_TRUE(actions(shared).empty());
  EXPECT_EQ(actions(owner), (tActions{{kEventKindDone, 0}}));
  EXPECT_EQ(lab.outstanding.get(), 0u);

  tLabStation simulated(1);
  tTaskRunner quiet(status);
  quiet.addSupervisor("nACQRT100::tFGenSupervisor", written(fgenSettings(simulated, 1), 0), status);
  quiet.start(status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_FALSE(quiet.getEvents().isRegistered(kEventKindDone));
  quiet.stop(status);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(LabStationSupervisors, AReleaseGivesBackWhatWasReservedWhateverALaterDeployBrought) {
  tLabStation lab(0);
  tStatus2 status;
  tTaskRunner runner(status);
  runner.addSupervisor("nACQRT100::tFGenSupervisor", written(fgenSettings(lab, 1), 0), status);
  runner.start(status);
  auto* supervisor = nOBMOD100::cast<tFGenSupervisor>(runner.getMap().find(0));
  tFGenSettings shared = fgenSettings(lab, 0);
  supervisor->deploy(&shared, status);
  runner.stop(status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(lab.fgenPool->strategy().isExclusive(), 0u);
  EXPECT_EQ(lab.fgenPool->strategy().sharedHolders(), 0u);
  // The observer was taken back: a fault now reaches nobody.
  lab.fgen->arm(status);
  lab.generator.raiseFault(5);
  lab.fgen->stop(status);
  EXPECT_EQ(actions(runner), (tActions{{kEventKindDone, 0}}));
  tStatus2 none;
  supervisor->requestCancel(none);
  EXPECT_EQ(none.getCode(), 0);
}

// An event stream that refuses the error event's registration.
class tRefusingWritable final : public nOBMOD100::tClassHead<tRefusingWritable, "test::tRefusingWritable",
                                                             nRSLAY110::iSoftwareActionStreamWritable> {
 public:
  void write(const nRSLAY110::iSoftwareAction&, tStatus2&) override { ++writes; }
  void registerEvent(u32 kind, tStatus2& status) override {
    if (kind == kEventKindError) return status.raise(-50103);
    ++registered;
  }
  void unregisterEvent(u32, tStatus2&) override { --registered; }
  int writes = 0;
  int registered = 0;
};

TEST_F(LabStationSupervisors, AReservationWhoseEventsAreRefusedLeavesNoObserverKindOrHolderBehind) {
  tLabStation lab(0);
  tRefusingWritable writable;
  nRSLAY100::tRuntimeFacade facade;
  tStatus2 status;
  facade.add(&writable, status);
  tFGenSupervisor supervisor;
  const tFGenSettings settings = fgenSettings(lab, 1);
  supervisor.initialize(&settings, &facade, status);
  supervisor.reserveResource(status);
  EXPECT_EQ(status.getCode(), -50103);
  EXPECT_EQ(supervisor.getInstrument(), nullptr);
  EXPECT_EQ(writable.registered, 0);
  EXPECT_EQ(lab.outstanding.get(), 0u);
  EXPECT_EQ(isReserved(*lab.fgenPool), 0u);
  tStatus2 cycle;
  lab.fgen->arm(cycle);
  lab.fgen->stop(cycle);
  EXPECT_EQ(writable.writes, 0);

  nRSLAY100::tRuntimeFacade empty;
  tFGenSupervisor orphan;
  tStatus2 missing;
  orphan.initialize(&settings, &empty, missing);
  EXPECT_EQ(missing.getCode(), -89000);
  EXPECT_EQ(orphan.getState(), 0);
}

// Before anything is reserved the codes a supervisor takes need the instrument; any other code is
// refused as it is while one is held.
TEST_F(LabStationSupervisors, WithoutAnInstrumentACodeTheSupervisorDoesNotTakeIsStillRefused) {
  tLabStation lab(0);
  nRSLAY110::tSoftwareActionStream writable;
  nRSLAY100::tRuntimeFacade facade;
  tStatus2 status;
  facade.add(&writable, status);
  tFGenSupervisor fgen;
  const tFGenSettings fgenTask = fgenSettings(lab, 1);
  fgen.initialize(&fgenTask, &facade, status);
  tVPSSupervisor vps;
  const tVPSSettings vpsTask = supplySettings(lab, 0);
  vps.initialize(&vpsTask, &facade, status);
  ASSERT_EQ(status.getCode(), 0);
  struct tCase {
    nRSLAY100::iPrimitiveSupervisor* supervisor;
    u32 code;
    i32 expected;
  };
  for (const tCase& c : {tCase{&fgen, 1, -50004},
                         {&fgen, 4101, -50004},
                         {&fgen, 259, -50004},
                         {&fgen, 264, -50004},
                         {&fgen, 257, -50256},
                         {&fgen, 265, -50256},
                         {&fgen, 5, -50256},
                         {&vps, 4, -50004},
                         {&vps, 257, -50004},
                         {&vps, 261, -50004},
                         {&vps, 262, -50256},
                         {&vps, 256, -50256}}) {
    tStatus2 each;
    c.supervisor->control(c.code, nullptr, nullptr, each);
    EXPECT_EQ(each.getCode(), c.expected) << c.code;
  }
}

TEST_F(LabStationSupervisors, InterleavedLevelsReachTheirChannelsAndTheUpdateIsSentOnceAndWaitedForByAll) {
  tLabStation lab(0);
  tStatus2 status;
  tTaskRunner runner(status);
  // The list names the supervisors of channels 1 and 0, in this order.
  runner.addSupervisor("nACQRT100::tVPSSupervisor", written(supplySettings(lab, 1), 3), status);
  runner.addSupervisor("nACQRT100::tVPSSupervisor", written(supplySettings(lab, 0), 5), status);
  tVPSTransferSettings transfer;
  transfer.supplies.pushBack(3);
  transfer.supplies.pushBack(5);
  transfer.stride = 2;
  transfer.updateFlag = 1;
  runner.addSupervisor("nACQRT100::tVPSTransferSupervisor", written(transfer, 7), status);
  runner.start(status);
  ASSERT_EQ(status.getCode(), 0);
  auto* streamSupervisor =
      nOBMOD100::cast<nSTRMA100::iOutputStreamPrimitiveSupervisor>(runner.getMap().find(7));
  nSTRMA100::iOutputStream* stream = streamSupervisor->getOutputStream(status);
  lab.board.clearLog();

  const u16 levels[] = {11, 21, 12, 22, 13, 23};
  EXPECT_EQ(stream->write(3, 1000, levels, nullptr, status), 3u);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(lab.supply.channel(1).levels, (std::vector<u16>{79, 11, 12, 13}));
  EXPECT_EQ(lab.supply.channel(0).levels, (std::vector<u16>{879, 21, 22, 23}));
  EXPECT_EQ(lab.supply.channel(1).updates, 3u);
  EXPECT_EQ(lab.supply.channel(0).updates, 0u);
  EXPECT_EQ(lab.methods(kVPS), "13 13 14 13 13 14 13 13 14");
  EXPECT_EQ(stream->write(0, 0, nullptr, nullptr, status), 0u);
  tStatus2 rejected;
  EXPECT_EQ(stream->rejectUnsupported(rejected), 0u);
  EXPECT_EQ(rejected.getCode(), -200454);

  // An update that fails ends the write after the samples written whole.
  lab.board.answerNext(kVPS, 14, tUsbAnswer::normal);
  lab.board.answerNext(kVPS, 14, tUsbAnswer::error, -50103);
  tStatus2 failed;
  EXPECT_EQ(stream->write(3, 1000, levels, nullptr, failed), 1u);
  EXPECT_EQ(failed.getCode(), -50103);

  // The same number of other ids: the links follow the new list, unlinked until linked again.
  auto* transferSupervisor = nOBMOD100::cast<tVPSTransferSupervisor>(streamSupervisor);
  tVPSTransferSettings swapped = transfer;
  swapped.supplies[0] = 5;
  swapped.supplies[1] = 3;
  transferSupervisor->deploy(&swapped, status);
  EXPECT_EQ(transferSupervisor->channelLink(0)->id(), 5u);
  tStatus2 unlinked;
  EXPECT_EQ(stream->write(1, 1000, levels, nullptr, unlinked), 0u);
  EXPECT_EQ(unlinked.getCode(), -50004);
  transferSupervisor->link(runner.getMap(), status);
  transferSupervisor->linkResource(status);
  EXPECT_EQ(stream->write(1, 1000, levels, nullptr, status), 1u);
  EXPECT_EQ(lab.supply.channel(0).levels.back(), 11);
  EXPECT_EQ(lab.supply.channel(1).levels.back(), 21);
  tStatus2 data;
  EXPECT_EQ(stream->write(1, 1000, nullptr, nullptr, data), 0u);
  EXPECT_EQ(data.getCode(), -50004);
  runner.stop(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(lab.outstanding.get(), 0u);
}

// Whichever allocation of a deploy fails, no link is left half made: the next deploy builds the whole
// list, whose links a write then finds unlinked.
TEST_F(LabStationSupervisors, ATransferDeployThatRunsOutOfMemoryLeavesNoLinkHalfMade) {
  tVPSTransferSettings transfer;
  transfer.supplies.pushBack(3);
  transfer.supplies.pushBack(5);
  transfer.stride = 2;
  const u16 levels[] = {11, 21};
  u64 n = 1;
  for (;; ++n) {
    tVPSTransferSupervisor supervisor;
    tStatus2 failed;
    nKOSVA::tAllocationControl::failNth(n);
    supervisor.deploy(&transfer, failed);
    nKOSVA::tAllocationControl::reset();
    if (failed.isNotFatal()) break;
    EXPECT_EQ(failed.getCode(), -50352) << n;
    tStatus2 again;
    supervisor.deploy(&transfer, again);
    if (again.isFatal()) continue;  // the settings' copy keeps its failed list
    ASSERT_EQ(supervisor.channelCount(), 2u) << n;
    EXPECT_EQ(supervisor.channelLink(0)->id(), 3u) << n;
    EXPECT_EQ(supervisor.channelLink(1)->id(), 5u) << n;
    tStatus2 unlinked;
    EXPECT_EQ(supervisor.write(1, 100, levels, nullptr, unlinked), 0u) << n;
    EXPECT_EQ(unlinked.getCode(), -50004) << n;
  }
  EXPECT_GT(n, 3u);
}

TEST_F(LabStationSupervisors, AChannelTaskSwitchesItsOutputReadsBackAndHearsItsRailFault) {
  tLabStation lab(0);
  tStatus2 status;
  tTaskRunner runner(status);
  runner.addSupervisor("nACQRT100::tVPSSupervisor", written(supplySettings(lab, 1), 0), status);
  runner.start(status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(lab.supply.channel(1).enable, 1);
  control(runner, 0, 257, {}, 0, status);
  EXPECT_EQ(lab.supply.channel(1).enable, 0);
  control(runner, 0, 258, {}, 0, status);
  EXPECT_EQ(lab.supply.channel(1).enable, 1);
  tStatus2 early;
  EXPECT_EQ(control(runner, 0, 261, {}, 2, early), (tBytes{0, 0}));
  EXPECT_EQ(early.getCode(), -201260);
  control(runner, 0, 259, {2, 1, 0, 2, 0}, 0, status);
  EXPECT_EQ(lab.supply.channel(1).mode, (std::array<u16, 3>{2, 1, 2}));
  EXPECT_EQ(control(runner, 0, 260, {}, 1, status), (tBytes{2}));
  EXPECT_EQ(control(runner, 0, 261, {}, 2, status), (tBytes{79, 0}));
  tStatus2 refused;
  control(runner, 0, 262, {}, 4, refused);
  EXPECT_EQ(refused.getCode(), -50256);

  lab.supply.raiseRailFault(1);
  ASSERT_TRUE(eventually([&] { return runner.getEvents().actionCount() >= 2; }));
  runner.stop(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(actions(runner), (tActions{{kEventKindError, -201197}, {kEventKindDone, 0}}));
  EXPECT_EQ(lab.supply.channel(1).releases, 1u);

  // Held by a task with number 0, a channel can still be shared.
  tTaskRunner sharing(status), alsoSharing(status);
  sharing.addSupervisor("nACQRT100::tVPSSupervisor", written(supplySettings(lab, 0, 0), 0), status);
  alsoSharing.addSupervisor("nACQRT100::tVPSSupervisor", written(supplySettings(lab, 0, 0), 0), status);
  sharing.start(status);
  alsoSharing.start(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(lab.supplyPools[0].strategy().sharedHolders(), 2u);
}

TEST_F(LabStationSupervisors, AWriteWhoseLevelDoesNotSettleTimesOut) {
  nKOSVA::tManualClock clock;
  nKOSVA::tClockOverride manual(clock);
  tLabStation lab(0);
  tStatus2 status;
  tTaskRunner runner(status);
  runner.addSupervisor("nACQRT100::tVPSSupervisor", written(supplySettings(lab, 0), 0), status);
  tVPSTransferSettings transfer;
  transfer.supplies.pushBack(0);
  transfer.stride = 2;
  runner.addSupervisor("nACQRT100::tVPSTransferSupervisor", written(transfer, 1), status);
  runner.start(status);
  nSTRMA100::iOutputStream* stream =
      nOBMOD100::cast<nSTRMA100::iOutputStreamPrimitiveSupervisor>(runner.getMap().find(1))
          ->getOutputStream(status);
  lab.supply.holdSettling(true);
  const u16 level = 300;
  tStatus2 late;
  EXPECT_EQ(stream->write(1, 40, &level, nullptr, late), 0u);
  EXPECT_EQ(late.getCode(), -200474);
  runner.stop(status);
  EXPECT_EQ(status.getCode(), 0);
}

}  // namespace
}  // namespace nTest
