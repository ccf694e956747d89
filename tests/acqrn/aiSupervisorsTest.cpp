// The supervisors of analog input, created by name from settings in their stream
// form and driven by the task runner over the real primitives of a virtual PCI board.
#include <gtest/gtest.h>

#include "platform/kosva/memory.h"
#include "platform/obmod/tByteStream.h"
#include "platform/rslay/tControlParameterBlock.h"
#include "platform/rslay/tResourcePool.h"
#include "platform/rslay/tTaskRunner.h"
#include "platform/schda/tSchedulerActionSupervisor.h"
#include "source/acqpm/zarvo/ai/tAIScanningFrontEndPrimitive.h"
#include "source/acqpm/zarvo/ai/tZarvoAIDeviceFIFOPrimitive.h"
#include "source/acqpm/zarvo/ai/tZarvoAITimingControllerPrimitive.h"
#include "source/acqpm/zarvo/ai/tZarvoAI_ADCPrimitive.h"
#include "source/acqrn/ai/tBaseAIDeviceFIFOSupervisor.h"
#include "source/acqrn/ai/tBaseAIScanningFrontEndSupervisor.h"
#include "source/acqrn/ai/tBaseAITimingControllerSupervisor.h"
#include "source/acqrn/ai/tBaseAI_ADCSupervisor.h"
#include "tests/acqpm/zarvoBoard.h"
#include "tests/acqrn/refusingPool.h"
#include "tests/acqrn/registeredClasses.h"

namespace {

using namespace nACQRT100;
using nACQTEST::tRegistered;
using nACQTEST::written;
using nERTRC100::tStatus2;
using nRSLAY100::tResourcePool;
using nRSLAY100::tTaskRunner;
// Marks a supervisor that the runner takes through reservation and configuration but sends no
// life-cycle codes, which is why the FIFO below is still at life cycle 1 after a start.
constexpr tTaskRunner::tControl kNone = tTaskRunner::tControl::kNone;

// The fixture puts four real primitives in the resource pool, each behind a pool of its own, and
// all four pools share one count of outstanding reservations. State numbers in the tests run from
// 10 unlinked through 20 linked, 30 reserved and 40 with resources linked to 50 committed.
class AISupervisorsTest : public nACQTEST::tZarvoBoard {
 protected:
  AISupervisorsTest() {
    adcSettings_.identifier.setText("AI_ADC", status_);
    fifoSettings_.identifier.setText("AIDeviceFIFO", status_);
    frontEndSettings_.identifier.setText("AIScanningFrontEnd", status_);
    // The IDs 1, 2 and 3 become keys in a runner's map, while the converter's settings keep their
    // default ID. They are set before written() turns the settings into a stream.
    frontEndSettings_.setRuntimePrimitiveID(2);
    timingSettings_.identifier.setText("AITimingController", status_);
    timingSettings_.setRuntimePrimitiveID(3);
    // Two channels, so that later tests can edit index 0 or 1 and use index 9 as one that does not
    // exist. Fields other than the terminal keep their defaults.
    for (i32 terminal : {0, 1}) {
      tAIChannelRecord record;
      record.terminalCode = terminal;
      frontEndSettings_.channelList.channels.pushBack(record);
    }
    fifoSettings_.setRuntimePrimitiveID(1);
    // The threshold is a code and not a level: with the 4095 in fifoDescription_, code 1 is read
    // back as 2047 and code 2 as 4095. The block size arrives unchanged as the read factor, 7.
    fifoSettings_.threshold = 1;
    fifoSettings_.blockSize = 7;
    tResourcePool& pool = *tResourcePool::instance(status_);
    pool.addResource(&adcSettings_.identifier, &adcPool_, status_);
    pool.addResource(&fifoSettings_.identifier, &fifoPool_, status_);
    pool.addResource(&frontEndSettings_.identifier, &frontEndPool_, status_);
    pool.addResource(&timingSettings_.identifier, &timingPool_, status_);
    EXPECT_TRUE(status_.isSuccess());
  }
  ~AISupervisorsTest() override {
    tStatus2 status;
    tResourcePool& pool = *tResourcePool::instance(status);
    pool.removeResource(&adcSettings_.identifier, status, 1);
    pool.removeResource(&fifoSettings_.identifier, status, 1);
    pool.removeResource(&frontEndSettings_.identifier, status, 1);
    pool.removeResource(&timingSettings_.identifier, status, 1);
    // The pool is shared between tests, so an entry left behind would point at destroyed members
    // and could be found by the next test. The count catches that.
    EXPECT_EQ(pool.getEntryCount(), 0u);
  }

  // Creates a supervisor by name and brings it up to a reserved primitive, as the framework would.
  template <class Supervisor, class Settings>
  Supervisor& reserved(tTaskRunner& runner, const char* name, const Settings& settings, tStatus2& status) {
    // The runner creates the supervisor from its class name and the streamed settings; the steps
    // after that are called directly. The helper stops at state 30, so a test that needs linked
    // resources calls linkResource itself. The status is not checked here, which lets a test
    // inspect a step that failed.
    runner.addSupervisor(name, written(settings), status);
    auto* supervisor = nOBMOD100::cast<Supervisor>(runner.getMap().find(settings.getRuntimePrimitiveID()));
    supervisor->initialize(&settings, &runner.getFacade(), status);
    supervisor->link(runner.getMap(), status);
    supervisor->reserveResource(status);
    return *supervisor;
  }

  // Creation by name needs both the supervisor class and its settings class registered for as long
  // as a test runs.
  tRegistered<tBaseAI_ADCSupervisor> adcClass_;
  tRegistered<tBaseAIDeviceFIFOSupervisor> fifoClass_;
  tRegistered<tAI_ADCSettings> adcSettingsClass_;
  tRegistered<tAIDeviceFIFOSettings> fifoSettingsClass_;
  tRegistered<tBaseAIScanningFrontEndSupervisor> frontEndClass_;
  tRegistered<tAIScanningFrontEndSettings> frontEndSettingsClass_;
  tRegistered<tBaseAITimingControllerSupervisor> timingClass_;
  tRegistered<tAITimingControllerSettings> timingSettingsClass_;
  tAIDescription ai_;
  tAIFIFODescription fifoDescription_{4095, 2, 1024};
  nACQPM::tZarvoAI_ADCPrimitive adc_{&ai_, *resources_, status_};
  nACQPM::tZarvoAIDeviceFIFOPrimitive fifo_{&fifoDescription_, *resources_, status_};
  // One counter serves all the pools, so a value of 2 means two primitives are held, whichever
  // they are.
  nKOSVA::tSyncAtomicU32 outstanding_;
  // Members are declared in order of dependence: description, primitive, then pool. Destruction
  // runs backwards, so no pool outlives the primitive it points to.
  tCountedLeafPool<nOBMOD100::tObject> adcPool_{&adc_, outstanding_};
  tCountedLeafPool<nOBMOD100::tObject> fifoPool_{&fifo_, outstanding_};
  tAIFrontEndDescription frontEndDescription_{0, 16, 0, 0, tFrontEndCaps::b, 0};
  nACQPM::tAIScanningFrontEndPrimitive frontEnd_{&frontEndDescription_, *resources_, status_};
  tCountedLeafPool<nOBMOD100::tObject> frontEndPool_{&frontEnd_, outstanding_};
  tAITimingDescription timingDescription_;
  nACQPM::tZarvoAITimingControllerPrimitive timing_{&timingDescription_, &ai_, *resources_, status_};
  tCountedLeafPool<nOBMOD100::tObject> timingPool_{&timing_, outstanding_};
  tAI_ADCSettings adcSettings_;
  tAIDeviceFIFOSettings fifoSettings_;
  tAIScanningFrontEndSettings frontEndSettings_;
  tAITimingControllerSettings timingSettings_;
};

TEST_F(AISupervisorsTest, ATaskReservesBothPrimitivesConfiguresTheFIFOAndGivesThemBack) {
  tStatus2 status;
  {
    // The inner scope destroys the runner before the pools are checked.
    tTaskRunner runner(status);
    // The subsystem supervisor drives these primitives.
    runner.addSupervisor("nACQRT100::tBaseAI_ADCSupervisor", written(adcSettings_), status, kNone);
    runner.addSupervisor("nACQRT100::tBaseAIDeviceFIFOSupervisor", written(fifoSettings_), status, kNone);
    runner.start(status);
    ASSERT_TRUE(status.isSuccess()) << status.getCode();
    EXPECT_EQ(outstanding_.get(), 2u);
    // Starting the task was enough to configure the FIFO from the streamed settings: code 1 gives
    // half of 4095, rounded down to 2047.
    EXPECT_EQ(fifo_.threshold(), 2047u);
    EXPECT_EQ(fifo_.config().readFactor(), 7u);
    EXPECT_EQ(fifo_.lifeCycle(), 1u) << "configured, and never committed";
    runner.stop(status);
    EXPECT_TRUE(status.isSuccess());
    EXPECT_EQ(outstanding_.get(), 0u);
  }
  EXPECT_EQ(isReserved(adcPool_), 0u);
  EXPECT_EQ(isReserved(fifoPool_), 0u);
}

TEST_F(AISupervisorsTest, ALifeCycleCodeRunsOnThePrimitiveAndIsThenRefusedWithoutUndo) {
  tStatus2 status;
  tTaskRunner runner(status);
  auto& fifo = reserved<tBaseAIDeviceFIFOSupervisor>(runner, "nACQRT100::tBaseAIDeviceFIFOSupervisor",
                                                     fifoSettings_, status);
  fifo.linkResource(status);
  ASSERT_TRUE(status.isSuccess());
  // The supervisor hands the commit to the FIFO and then refuses it. The primitive ends up
  // committed, at life cycle 2, while the supervisor stays at 40.
  fifo.control(nRSLAY100::kCommit, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), -50256);
  EXPECT_TRUE(std::string_view(status.getFile()).ends_with("tBaseAIDeviceFIFOSupervisor.cpp"));
  EXPECT_EQ(fifo_.lifeCycle(), 2u);
  EXPECT_EQ(fifo.getState(), 40);
  tStatus2 forward;
  fifo.control(nRSLAY100::kForwardToPrimitive, nullptr, nullptr, forward);
  EXPECT_EQ(forward.getCode(), -50256);
  EXPECT_EQ(fifo.getState(), 40);
  tStatus2 down;
  // The supervisor never reached its committed state, so the test takes the primitive's commit
  // back itself before the resources are unlinked and released.
  fifo_.uncommit(down);
  fifo.unlinkResource(down);
  fifo.releaseResource(down);
  fifo.unlink(down);
  EXPECT_TRUE(down.isSuccess());
  EXPECT_EQ(fifo.getState(), 10);
  EXPECT_EQ(isReserved(fifoPool_), 0u);
}

TEST_F(AISupervisorsTest, CodeFourOneOTwoReachesTheConverterAndLeavesTheStateAlone) {
  tStatus2 status;
  tTaskRunner runner(status);
  auto& adc =
      reserved<tBaseAI_ADCSupervisor>(runner, "nACQRT100::tBaseAI_ADCSupervisor", adcSettings_, status);
  adc.linkResource(status);
  // Unlike the FIFO supervisor, which answers this code with -50256, the converter's supervisor
  // accepts it. It is no life-cycle step, so the state stays at 40.
  adc.control(nRSLAY100::kForwardToPrimitive, nullptr, nullptr, status);
  EXPECT_TRUE(status.isSuccess()) << status.getCode();
  EXPECT_EQ(adc.getState(), 40);
  adc.control(nRSLAY100::kCommit, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), -50256);
  EXPECT_TRUE(std::string_view(status.getFile()).ends_with("tBaseAI_ADCSupervisor.cpp"));
  EXPECT_EQ(adc.getState(), 40);
}

TEST_F(AISupervisorsTest, ReDeployingTheOwnCopyStillConfiguresTheHeldFIFO) {
  tStatus2 status;
  tTaskRunner runner(status);
  auto& fifo = reserved<tBaseAIDeviceFIFOSupervisor>(runner, "nACQRT100::tBaseAIDeviceFIFOSupervisor",
                                                     fifoSettings_, status);
  ASSERT_TRUE(status.isSuccess());
  tAIDeviceFIFOSettings changed = fifoSettings_;
  changed.threshold = 2;
  // The FIFO is held but its resources are not linked yet, and the new settings reach it at once:
  // code 2 raises the threshold from 2047 to 4095.
  fifo.deploy(&changed, status);
  EXPECT_EQ(fifo_.threshold(), 4095u);
  tAI_ADCSettings wrongClass;
  // Settings of another class are refused before anything is applied, so the threshold set by the
  // previous deploy remains.
  fifo.deploy(&wrongClass, status);
  EXPECT_EQ(status.getCode(), -89000);
  EXPECT_EQ(fifo_.threshold(), 4095u);
  tStatus2 down;
  fifo.releaseResource(down);
}

// A supervisor whose copy of its settings was refused for want of memory takes the next deploy of
// whole settings, rather than answering -50352 for good.
TEST_F(AISupervisorsTest, ASupervisorWhoseSettingsCopyFailedTakesTheNextDeploy) {
  u32 refused = 0;
  // Each round makes a later allocation fail, first the 1st, then the 2nd and so on, with a new
  // runner and supervisor every time. The loop ends when initialize succeeds despite the planned
  // failure, normally because it makes fewer than n allocations.
  for (u64 n = 1;; ++n) {
    tStatus2 status;
    tTaskRunner runner(status);
    runner.addSupervisor("nACQRT100::tBaseAIDeviceFIFOSupervisor", written(fifoSettings_), status);
    ASSERT_TRUE(status.isSuccess());
    nRSLAY100::iPrimitiveSupervisor* fifo = runner.getMap().find(fifoSettings_.getRuntimePrimitiveID());
    // Set after the supervisor has been created, so that the count covers the allocations of
    // initialize and not those of the runner.
    nKOSVA::tAllocationControl::failNth(n);
    fifo->initialize(&fifoSettings_, &runner.getFacade(), status);
    // Reset before anything else allocates; otherwise the pending failure could hit the second
    // deploy or the clean-up.
    nKOSVA::tAllocationControl::reset();
    if (status.isSuccess()) break;
    ASSERT_EQ(status.getCode(), -50352) << n;
    ++refused;
    tStatus2 again;
    fifo->deploy(&fifoSettings_, again);
    EXPECT_EQ(again.getCode(), 0) << n;
  }
  // Without this the test would pass even if initialize allocated nothing and no failure had been
  // provoked.
  EXPECT_GT(refused, 0u);
}

TEST_F(AISupervisorsTest, AnObjectOfAnotherKindInThePoolIsRefusedAndGivenBack) {
  tStatus2 status;
  tResourcePool& pool = *tResourcePool::instance(status);
  pool.removeResource(&fifoSettings_.identifier, status, 1);
  // A converter offered under the FIFO's identifier: the reservation itself works, and the
  // mismatch shows when the supervisor casts the object to the kind it needs.
  tCountedLeafPool<nOBMOD100::tObject> converterAsFIFO{&adc_, outstanding_};
  pool.addResource(&fifoSettings_.identifier, &converterAsFIFO, status);
  tTaskRunner runner(status);
  auto& fifo = reserved<tBaseAIDeviceFIFOSupervisor>(runner, "nACQRT100::tBaseAIDeviceFIFOSupervisor",
                                                     fifoSettings_, status);
  EXPECT_EQ(status.getCode(), -89000);
  // The refused object must go back to its pool at once. The supervisor keeps no pointer to it, so
  // nothing would release it later.
  EXPECT_EQ(isReserved(converterAsFIFO), 0u);
  EXPECT_EQ(outstanding_.get(), 0u);
  EXPECT_EQ(fifo.getPrimitive(), nullptr);
  tStatus2 control;
  fifo.control(nRSLAY100::kCommit, nullptr, nullptr, control);
  // With no primitive held, a code fails with -50004 instead of the -50256 that a held FIFO's
  // supervisor gives.
  EXPECT_EQ(control.getCode(), -50004);
  tStatus2 scratch;
  // The substitute pool is local to this test, so its entry must be removed before the function
  // returns. The status above already holds an error, hence a new one.
  pool.removeResource(&fifoSettings_.identifier, scratch, 1);
}

TEST_F(AISupervisorsTest, TheFrontEndAcceptsTheLifeCycleCodesItsSettingsName) {
  for (u32 supported : {0u, 1u}) {
    tStatus2 status;
    // Changed before reserved() streams the settings, so the supervisor created in this round sees
    // the value.
    frontEndSettings_.controlCodesSupported = supported;
    tTaskRunner runner(status);
    auto& supervisor = reserved<tBaseAIScanningFrontEndSupervisor>(
        runner, "nACQRT100::tBaseAIScanningFrontEndSupervisor", frontEndSettings_, status);
    EXPECT_EQ(frontEnd_.channelList().channels.size(), 2u);
    supervisor.linkResource(status);
    supervisor.control(nRSLAY100::kCommit, nullptr, nullptr, status);
    // With 0 the commit is refused and the state stays at 40; with 1 it is accepted and the state
    // moves to 50.
    EXPECT_EQ(status.getCode(), supported != 0 ? 0 : -50256) << supported;
    EXPECT_EQ(supervisor.getState(), supported != 0 ? 50 : 40);
    tStatus2 start;
    // The start is refused in both rounds, since the front end has not been armed even where the
    // codes are supported.
    supervisor.control(nRSLAY100::kStart, nullptr, nullptr, start);
    EXPECT_NE(start.getCode(), 0);
    tStatus2 down;
    supervisor.commitCancel(down);
    // In the refused round the supervisor stayed at 40 while the primitive had been committed, so
    // commitCancel does not take that commit back. Both rounds share one primitive, which must be
    // uncommitted before the second begins.
    if (supported == 0) frontEnd_.uncommit(down);
    supervisor.unlinkResource(down);
    supervisor.releaseResource(down);
    EXPECT_TRUE(down.isSuccess()) << down.getCode();
    // The state ends at 20 and not 10 because unlink is not called.
    EXPECT_EQ(supervisor.getState(), 20);
  }
}

TEST_F(AISupervisorsTest, ChannelEditsReadTheirBlockAndLeaveTheStateAlone) {
  tStatus2 status;
  tTaskRunner runner(status);
  auto& supervisor = reserved<tBaseAIScanningFrontEndSupervisor>(
      runner, "nACQRT100::tBaseAIScanningFrontEndSupervisor", frontEndSettings_, status);
  ASSERT_TRUE(status.isSuccess());
  // Channel 1, -2 V to 2 V.
  const std::vector<u8> range = {1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 1, 0};
  // The 20 bytes are little-endian: a 32-bit channel index, then eight bytes each for the low and
  // high limits, which begin with their mantissas. FE FF FF FF reads as -2 and 02 00 00 00 as 2.
  nRSLAY100::tControlParameterBlock rangeBlock{std::span<const u8>(range)};
  supervisor.control(kSetChannelRange, &rangeBlock, nullptr, status);
  EXPECT_TRUE(status.isSuccess()) << status.getCode();
  EXPECT_EQ(frontEnd_.channelList().channels[1].range.high.mantissa, 2);
  EXPECT_EQ(frontEnd_.channelList().channels[1].range.low.mantissa, -2);
  // The edit works while the primitive is merely reserved, before linkResource, and is not a
  // life-cycle step, so the state stays at 30.
  EXPECT_EQ(supervisor.getState(), 30);

  const std::vector<u8> modes = {0, 0, 0, 0, 0x0A, 1, 0, 0, 3, 0, 0, 0};
  // Three little-endian 32-bit values: channel 0, input code 0A 01 00 00, which is 0x10A, and
  // terminal code 3.
  nRSLAY100::tControlParameterBlock modesBlock{std::span<const u8>(modes)};
  supervisor.control(kSetChannelModes, &modesBlock, nullptr, status);
  EXPECT_TRUE(status.isSuccess()) << status.getCode();
  EXPECT_EQ(frontEnd_.channelList().channels[0].inputCode, 0x10A);
  EXPECT_EQ(frontEnd_.channelList().channels[0].terminalCode, 3);

  struct tCase {
    u32 code;
    std::vector<u8> bytes;
    bool present;
    i32 expected;
  };
  // The cases are no block at all, a block of 8 bytes where 12 are needed, and a complete block
  // for channel 9 in a list of two.
  const tCase refused[] = {
      {kSetChannelRange, {}, false, -50004},
      {kSetChannelModes, {1, 0, 0, 0, 7, 0, 0, 0}, true, -50150},
      {kSetChannelModes, {9, 0, 0, 0, 7, 0, 0, 0, 7, 0, 0, 0}, true, -50150},
  };
  for (const tCase& c : refused) {
    tStatus2 failed;
    nRSLAY100::tControlParameterBlock block{std::span<const u8>(c.bytes)};
    supervisor.control(c.code, c.present ? &block : nullptr, nullptr, failed);
    EXPECT_EQ(failed.getCode(), c.expected);
    // The short block names channel 1 and carries a 7 as its input code. Finding the default 257
    // still there shows that the block is read completely before the channel is changed.
    EXPECT_EQ(frontEnd_.channelList().channels[1].inputCode, 257);
    EXPECT_EQ(supervisor.getState(), 30);
  }
  tStatus2 down;
  supervisor.releaseResource(down);
}

TEST_F(AISupervisorsTest, TheTimingControllerIsConfiguredWheneverItIsHeldAndLinksItsSchedulerAction) {
  tStatus2 status;
  timingSettings_.timing.startMode = 2;
  tTaskRunner runner(status);
  auto& supervisor = reserved<tBaseAITimingControllerSupervisor>(
      runner, "nACQRT100::tBaseAITimingControllerSupervisor", timingSettings_, status);
  supervisor.linkResource(status);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  EXPECT_EQ(timing_.timingMode(), 2u);
  tAITimingControllerSettings changed = timingSettings_;
  changed.timing.startMode = 3;
  // Deploying while the resources are linked reconfigures the held controller straight away, from
  // mode 2 to mode 3.
  supervisor.deploy(&changed, status);
  EXPECT_EQ(timing_.timingMode(), 3u);
  supervisor.control(nRSLAY100::kCommit, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), -50256);
  EXPECT_TRUE(std::string_view(status.getFile()).ends_with("tBaseAITimingControllerSupervisor.cpp"));
  tStatus2 down;
  // As in the FIFO test, the primitive is uncommitted directly, because the refused code left no
  // commit for the supervisor to undo.
  timing_.uncommit(down);
  supervisor.unlinkResource(down);
  supervisor.releaseResource(down);
  supervisor.unlink(down);
  EXPECT_TRUE(down.isSuccess()) << down.getCode();

  // A key that names no scheduler-action supervisor fails the link.
  timingSettings_.schedulerActionSupervisorKey = 0;
  tStatus2 wrong;
  tTaskRunner other(wrong);
  auto& misnamed = reserved<tBaseAITimingControllerSupervisor>(
      other, "nACQRT100::tBaseAITimingControllerSupervisor", timingSettings_, wrong);
  EXPECT_EQ(wrong.getCode(), -89000);
  // The link failed, so the supervisor is still at 10 although reserved() went on to call
  // reserveResource with the failed status. The first half linked with the default key, so 0 is an
  // ordinary key here and does not mean that no scheduler is wanted.
  EXPECT_EQ(misnamed.getState(), 10);
}

TEST_F(AISupervisorsTest, TheSchedulerActionReachesTheHeldTimingControllerWhileItsResourcesAreLinked) {
  tStatus2 status;
  tTaskRunner runner(status);
  nSCHDA100::tSchedulerActionSettings actionSettings;
  // The timing settings name this supervisor by the same key, 9. It must be in the runner's map
  // before the timing supervisor links, as the link looks it up there.
  actionSettings.setRuntimePrimitiveID(9);
  runner.addSupervisor("nSCHDA100::tSchedulerActionSupervisor", written(actionSettings), status);
  auto* scheduler = nOBMOD100::cast<nSCHDA100::tSchedulerActionSupervisor>(runner.getMap().find(9));
  ASSERT_NE(scheduler, nullptr);
  scheduler->initialize(&actionSettings, &runner.getFacade(), status);
  timingSettings_.schedulerActionSupervisorKey = 9;
  auto& supervisor = reserved<tBaseAITimingControllerSupervisor>(
      runner, "nACQRT100::tBaseAITimingControllerSupervisor", timingSettings_, status);
  // Linking and reserving only find the scheduler and the controller. The action is handed over by
  // linkResource and taken back by unlinkResource, so the controller keeps no pointer to it once
  // its resources are unlinked.
  EXPECT_EQ(timing_.getSchedulerAction(), nullptr);
  supervisor.linkResource(status);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  EXPECT_EQ(timing_.getSchedulerAction(), scheduler->getAction());
  EXPECT_NE(timing_.getSchedulerAction(), nullptr);
  supervisor.unlinkResource(status);
  EXPECT_EQ(timing_.getSchedulerAction(), nullptr);
  supervisor.releaseResource(status);
  supervisor.unlink(status);
  EXPECT_TRUE(status.isSuccess()) << status.getCode();

  // Linked to the scheduler but holding nothing: the step that hands over the action fails.
  tTaskRunner empty(status);
  empty.addSupervisor("nSCHDA100::tSchedulerActionSupervisor", written(actionSettings), status);
  tStatus2 refused;
  tResourcePool& pool = *tResourcePool::instance(refused);
  pool.removeResource(&timingSettings_.identifier, refused, 1);
  // Stands in for the real pool under the same identifier, so that the supervisor links to its
  // scheduler and then gets no primitive.
  nACQTEST::tRefusingPool nothing;
  pool.addResource(&timingSettings_.identifier, &nothing, refused);
  auto& bare = reserved<tBaseAITimingControllerSupervisor>(
      empty, "nACQRT100::tBaseAITimingControllerSupervisor", timingSettings_, refused);
  bare.linkResource(refused);
  EXPECT_EQ(refused.getCode(), -50004);
  // The reservation still counts as done at 30 even though it gave nothing. The lack shows in
  // linkResource, which needs a controller to receive the action and leaves the state unchanged
  // when it fails.
  EXPECT_EQ(bare.getState(), 30);
  // The refusing pool is local, so its entry is replaced by the real one, which the fixture's
  // destructor expects to remove.
  pool.removeResource(&timingSettings_.identifier, status, 1);
  pool.addResource(&timingSettings_.identifier, &timingPool_, status);
}

}  // namespace
