// The immediate transfer supervisors of analog input, created by name from settings in their stream
// form and driven by the task runner over the real primitives of a virtual PCI board: what they write
// into the primitive, the reads through their stream with the time stamps, the events they register,
// cancel and the refusals.
#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "platform/dmaco/tKOSVADMAReservationStrategy.h"
#include "platform/rslay/tResourcePool.h"
#include "platform/rslay/tTaskRunner.h"
#include "platform/schda/tSchedulerActionSupervisor.h"
#include "source/acqpm/zarvo/ai/tZarvoAIImmediateDMATransferPrimitive.h"
#include "source/acqrn/ai/tAIImmediateDMATransferSupervisor.h"
#include "source/acqrn/ai/tAIImmediateTransferSupervisor.h"
#include "tests/acqpm/aiInputBoard.h"
#include "tests/acqrn/registeredClasses.h"

namespace {

using namespace nACQRT100;
using nACQTEST::written;
using nERTRC100::tStatus2;
using nRSLAY100::tResourcePool;
using nRSLAY100::tTaskRunner;
using tPollingSupervisor = tAIImmediateTransferSupervisor;
using tBarePolling = tBaseAIImmediateTransferSupervisor<nACQPM::tBaseAIImmediateTransferPrimitive>;
constexpr tTaskRunner::tControl kNone = tTaskRunner::tControl::kNone;
constexpr const char* kPollingName = "nACQRT100::tAIImmediateTransferSupervisor";

// The done and error events the task's stream has registered.
u32 registered(tTaskRunner& runner) {
  // Counts event kinds 1 and 2, so the answer is 0 to 2, and 2 means that both are registered.
  return (runner.getEvents().isRegistered(1) ? 1 : 0) + (runner.getEvents().isRegistered(2) ? 1 : 0);
}

// The reader's time record: the stamps and increments it was handed.
class tRecord final : public nSTRMA100::iTimeRecord {
 public:
  void setTimeStamp(const nSTRMA100::tTime128& stamp, tStatus2& /*status*/) override {
    stamps.push_back(stamp);
  }
  void setTimeIncrement(const nSTRMA100::tTime128& increment, tStatus2& /*status*/) override {
    increments.push_back(increment);
  }
  std::vector<nSTRMA100::tTime128> stamps;
  std::vector<nSTRMA100::tTime128> increments;
};

class AIImmediateSupervisorsTest : public nACQTEST::tAIInputBoard {
 protected:
  AIImmediateSupervisorsTest() : tAIInputBoard(64, 0) {
    settings_.identifier.setText("AIImmediateTransfer", status_);
    // The key under which started finds the supervisor in the runner's map.
    settings_.setRuntimePrimitiveID(4);
    settings_.readOption1 = 0;
    settings_.readTimeoutValue = 0;
    // The resource pool outlives the fixture and is given the addresses of two of its members, so
    // the entry must be removed while they still exist. The destructor does that and checks that
    // no entry is left for the next test.
    tResourcePool::instance(status_)->addResource(&settings_.identifier, &pool_, status_);
    setChannels({0, 1, 2});
    configureTiming(2, 0);
    EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
  }
  ~AIImmediateSupervisorsTest() override {
    tStatus2 status;
    tResourcePool& pool = *tResourcePool::instance(status);
    pool.removeResource(&settings_.identifier, status, 1);
    EXPECT_EQ(pool.getEntryCount(), 0u);
  }

  // Up to reserved and resource-linked, as the framework does before the subsystem commits.
  template <class Supervisor>
  Supervisor& started(tTaskRunner& runner, const char* name, tStatus2& status) {
    runner.addSupervisor(name, written(settings_), status, kNone);
    runner.start(status);
    // The cast result is dereferenced unchecked. A supervisor whose start failed is still in the
    // map, which the refusal tests depend on.
    return *nOBMOD100::cast<Supervisor>(runner.getMap().find(settings_.getRuntimePrimitiveID()));
  }
  // The primitive's life cycle as the subsystem runs it, and samples on the board.
  void acquire(u32 ticks) {
    // Samples are run once the primitive is attached, committed and armed, in that order; release
    // undoes the steps in reverse.
    immediate_.attach(status_);
    immediate_.commit(status_);
    immediate_.arm(status_);
    runScans(0, ticks);
  }
  void release() {
    // A status of its own, so the primitive is taken down even when the test has left an error in
    // another one.
    tStatus2 down;
    immediate_.disarm(down);
    immediate_.uncommit(down);
    immediate_.detach(down);
  }

  // Registers the classes that the runner creates by name. Declared before the primitive and its
  // leaf, it is destroyed after them.
  nOBMOD100::tClassRegistrations<tPollingSupervisor, tBarePolling, tAIImmediateTransferSettings> classes_;
  nACQPM::tBaseAIImmediateTransferPrimitive immediate_{&bus_,   &guid_, frontEnd_, adc_,
                                                       timing_, fifo_,  &ai_,      status_};
  nKOSVA::tSyncAtomicU32 outstanding_;
  // The leaf that hands out immediate_ under the settings' identifier; it holds the object's
  // address, hence the order of the members.
  tCountedLeafPool<nOBMOD100::tObject> pool_{&immediate_, outstanding_};
  tAIImmediateTransferSettings settings_;
};

TEST_F(AIImmediateSupervisorsTest, TheSettingsReachTheReservedPrimitiveAndTheTaskGivesItBack) {
  // Options 2 and 3 give installedOptions 0b110 = 6, so option n sits in bit n - 1; the redeploy
  // with options 1 and 2 gives 0b011 = 3.
  settings_.readOption2 = 1;
  settings_.readOption3 = 1;
  settings_.readParameterA = 9;
  settings_.readParameterB = 1;
  settings_.readBufferKind = 3;
  // 250 with unit 3 arrives in the primitive as a deadline of 250, not as a converted number.
  settings_.readTimeoutValue = 250;
  settings_.readTimeoutUnit = 3;
  settings_.primitiveConfig = 0x77;
  tStatus2 status;
  {
    tTaskRunner runner(status);
    auto& supervisor = started<tPollingSupervisor>(runner, kPollingName, status);
    ASSERT_TRUE(status.isSuccess()) << status.getCode();
    EXPECT_EQ(supervisor.getPrimitive(), &immediate_);
    EXPECT_EQ(immediate_.getState(), nACQPM::tBaseAIImmediateTransferPrimitive::kReserved);
    EXPECT_EQ(immediate_.installedOptions(), 6u);
    EXPECT_EQ(immediate_.readParameterA, 9u);
    EXPECT_EQ(immediate_.readParameterB, 1u);
    EXPECT_EQ(immediate_.bufferKind(), 3u);
    EXPECT_EQ(immediate_.configuration, 0x77u);
    EXPECT_EQ(immediate_.readTimeout().mode(), nACQPM::tTimeout::kDeadline);
    EXPECT_EQ(immediate_.readTimeout().value(), 250u);
    // Both events are registered with the task's stream.
    EXPECT_EQ(registered(runner), 2u);
    // A redeploy writes the held primitive again.
    tAIImmediateTransferSettings changed = settings_;
    changed.readOption1 = 1;
    changed.readOption3 = 0;
    supervisor.deploy(&changed, status);
    EXPECT_EQ(immediate_.installedOptions(), 3u);
    runner.stop(status);
    EXPECT_TRUE(status.isSuccess()) << status.getCode();
    EXPECT_EQ(immediate_.getState(), nACQPM::tBaseAIImmediateTransferPrimitive::kIdle);
    EXPECT_EQ(registered(runner), 0u);
  }
  // Checked after the runner is gone, so neither the stopped task nor its destruction may leave
  // the leaf reserved.
  EXPECT_EQ(isReserved(pool_), 0u);
  EXPECT_EQ(outstanding_.get(), 0u);
}

TEST_F(AIImmediateSupervisorsTest, EventsInhibitRegistersNoEvent) {
  settings_.eventsInhibit = 1;
  tStatus2 status;
  tTaskRunner runner(status);
  started<tPollingSupervisor>(runner, kPollingName, status);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  EXPECT_EQ(registered(runner), 0u);
  runner.stop(status);
}

TEST_F(AIImmediateSupervisorsTest, ReadsThroughTheStreamStampTheRecordAndAdvanceTheStamp) {
  // The first member is the fraction in units of 2^-64 s and the second is whole seconds, so this
  // is a very small step.
  settings_.timeIncrement = {1000, 0};
  settings_.readBufferKind = 0;
  tStatus2 status;
  tTaskRunner runner(status);
  auto& supervisor = started<tPollingSupervisor>(runner, kPollingName, status);
  nSTRMA100::iInputStream* stream = supervisor.getInputStream(status);
  ASSERT_NE(stream, nullptr);
  // Four scans of three channels give 12 values, which the reads take as 10 and 2; the third read
  // finds nothing.
  acquire(4);
  clock_.advanceNs(2'500'000'000);
  tRecord record;
  std::array<u32, 12> buffer{};
  // The first read after the arm takes the time: 2.5 s, as 64.64.
  EXPECT_EQ(stream->read(10, 0xFFFFFFFF, buffer.data(), nullptr, &record, status), 10u);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  // Samples arrive scan by scan over three channels, so index 4 = 1 * 3 + 1 is scan 1, channel 1.
  EXPECT_EQ(buffer[4], sample(1, 1));
  EXPECT_EQ(immediate_.firstRead(), 0u);
  const nSTRMA100::tTime128 first{0x8000000000000000ULL, 2};
  EXPECT_EQ(record.stamps, std::vector<nSTRMA100::tTime128>{first});
  EXPECT_EQ(record.increments, (std::vector<nSTRMA100::tTime128>{{1000, 0}}));
  // The record got the stamp as it was before the read; afterwards it moves on by the values read
  // times the increment, 10 * 1000 = 10000, counting values and not scans.
  EXPECT_EQ(supervisor.timeStamp(), (nSTRMA100::tTime128{0x8000000000000000ULL + 10000, 2}));
  // Without a record the stamp stays; a read of nothing touches the record not.
  EXPECT_EQ(stream->read(2, 0xFFFFFFFF, buffer.data(), nullptr, nullptr, status), 2u);
  EXPECT_EQ(stream->read(4, 0xFFFFFFFF, buffer.data(), nullptr, &record, status), 0u);
  EXPECT_TRUE(status.isSuccess());
  EXPECT_EQ(record.stamps.size(), 1u);
  // Still 10000 and not 12000, because the read of two values had no record.
  EXPECT_EQ(supervisor.timeStamp(), (nSTRMA100::tTime128{0x8000000000000000ULL + 10000, 2}));
  // Leaves an error in status, which the next call needs to show the refused stream; the runner is
  // then stopped with a fresh status.
  EXPECT_EQ(stream->rejectUnsupported(status), 0u);
  EXPECT_EQ(status.getCode(), -200455);
  EXPECT_EQ(supervisor.getInputStream(status), nullptr) << "an error status answers no stream";
  release();
  tStatus2 down;
  runner.stop(down);
}

TEST_F(AIImmediateSupervisorsTest, ReadOptionOneStampsEachReadAndKeepsNoIncrement) {
  settings_.readOption1 = 1;
  settings_.timeIncrement = {1000, 0};
  settings_.readBufferKind = 0;
  tStatus2 status;
  tTaskRunner runner(status);
  auto& supervisor = started<tPollingSupervisor>(runner, kPollingName, status);
  // Turns the option off in the primitive while the supervisor keeps its own setting, which still
  // stamps each read with the current time.
  immediate_.disableReadOption1(status);
  acquire(2);
  tRecord record;
  std::array<u32, 3> buffer{};
  supervisor.read(3, 0xFFFFFFFF, buffer.data(), nullptr, &record, status);
  // One second between the reads gives the stamps 0 s and 1 s. With this option the increment of
  // 1000 from the settings is handed on as zero.
  clock_.advanceNs(1'000'000'000);
  supervisor.read(3, 0xFFFFFFFF, buffer.data(), nullptr, &record, status);
  EXPECT_TRUE(status.isSuccess()) << status.getCode();
  EXPECT_EQ(record.stamps, (std::vector<nSTRMA100::tTime128>{{0, 0}, {0, 1}}));
  EXPECT_EQ(record.increments, (std::vector<nSTRMA100::tTime128>{{0, 0}, {0, 0}}));
  release();
  tStatus2 down;
  runner.stop(down);
}

TEST_F(AIImmediateSupervisorsTest, ACancelEndsAWaitingReadOnlyOnceCommittedAndCodesAreRefused) {
  settings_.readTimeoutValue = 0xFFFFFFFF;
  tStatus2 status;
  tTaskRunner runner(status);
  auto& supervisor = started<tPollingSupervisor>(runner, kPollingName, status);
  EXPECT_EQ(supervisor.getState(), 40);
  supervisor.control(nRSLAY100::kCommit, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), -50256);
  EXPECT_TRUE(std::string_view(status.getFile()).ends_with("tBaseAIImmediateTransferSupervisor.h"));
  EXPECT_EQ(immediate_.getState(), nACQPM::tBaseAIImmediateTransferPrimitive::kCommitted)
      << "the primitive ran the code first";
  tStatus2 undo;
  // The refused code has left the primitive committed. That is taken back by hand because acquire
  // commits again.
  immediate_.uncommit(undo);
  acquire(0);
  std::thread canceller([&] {
    tStatus2 cancel;
    supervisor.requestCancel(cancel);
  });
  std::array<u32, 3> buffer{};
  tStatus2 read;
  // No samples were run, so the read ends through the cancel, which may come before or after it
  // starts to wait; both give 0 values and no error.
  EXPECT_EQ(supervisor.read(3, 0xFFFFFFFF, buffer.data(), nullptr, nullptr, read), 0u);
  EXPECT_TRUE(read.isSuccess()) << read.getCode();
  canceller.join();
  release();
  tStatus2 down;
  runner.stop(down);
  EXPECT_TRUE(down.isSuccess()) << down.getCode();
}

TEST_F(AIImmediateSupervisorsTest, TheBareTemplateHasNoPrimitiveToReserve) {
  tStatus2 status;
  tTaskRunner runner(status);
  runner.addSupervisor(
      "nACQRT100::tBaseAIImmediateTransferSupervisor<nACQPM::tBaseAIImmediateTransferPrimitive>",
      written(settings_), status, kNone);
  runner.start(status);
  // The failure comes when the primitive is to be reserved, after the events were registered, so
  // the failed start must undo the registration and leave the leaf free.
  EXPECT_EQ(status.getCode(), -50256);
  EXPECT_EQ(isReserved(pool_), 0u);
  EXPECT_EQ(registered(runner), 0u) << "the events registered first are given back";
  // Nothing held: a read has no primitive to read through.
  auto* bare = nOBMOD100::cast<tBarePolling>(runner.getMap().find(settings_.getRuntimePrimitiveID()));
  ASSERT_NE(bare, nullptr);
  tStatus2 read;
  std::array<u32, 1> buffer{};
  EXPECT_EQ(bare->read(1, 0, buffer.data(), nullptr, nullptr, read), 0u);
  EXPECT_EQ(read.getCode(), -50004);
}

TEST_F(AIImmediateSupervisorsTest, AnEmptyLeafOrAnotherKindOfPrimitiveIsRefused) {
  tStatus2 status;
  tResourcePool& pool = *tResourcePool::instance(status);
  // The fixture's entry has to go first, since the leaves of the loop stand under the same
  // identifier.
  pool.removeResource(&settings_.identifier, status, 1);
  struct tCase {
    nOBMOD100::tObject* held;
    i32 code;
  };
  // A leaf that holds nothing and one that holds an object of the wrong class fail with different
  // codes, -1 and -89000. In the second case an object is found but is not the kind of primitive
  // the supervisor expects.
  for (const tCase c : {tCase{nullptr, -1}, tCase{&fifo_, -89000}}) {
    tCountedLeafPool<nOBMOD100::tObject> leaf{c.held, outstanding_};
    tStatus2 add;
    pool.addResource(&settings_.identifier, &leaf, add);
    tStatus2 failed;
    // Declared after the leaf, so it is destroyed before it.
    tTaskRunner runner(failed);
    started<tPollingSupervisor>(runner, kPollingName, failed);
    EXPECT_EQ(failed.getCode(), c.code);
    EXPECT_EQ(isReserved(leaf), 0u);
    tStatus2 scratch;
    // leaf is local to the round, so its address must leave the pool before the round ends. A
    // separate status is used because failed holds an error by now.
    pool.removeResource(&settings_.identifier, scratch, 1);
  }
  // Puts the fixture's entry back, because the destructor removes it and expects an empty pool.
  pool.addResource(&settings_.identifier, &pool_, status);
}

class AIImmediateDMASupervisorTest : public nACQTEST::tAIInputBoard {
 protected:
  AIImmediateDMASupervisorTest() : tAIInputBoard(12, 8) {
    settings_.identifier.setText("AIImmediateDMATransfer", status_);
    settings_.setRuntimePrimitiveID(5);
    tResourcePool::instance(status_)->addResource(&settings_.identifier, &pool_, status_);
    setChannels({0, 1, 2});
    configureTiming(2, 31);
    EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
  }
  ~AIImmediateDMASupervisorTest() override {
    tStatus2 status;
    tResourcePool& pool = *tResourcePool::instance(status);
    pool.removeResource(&settings_.identifier, status, 1);
    EXPECT_EQ(pool.getEntryCount(), 0u);
  }
  tAIImmediateDMATransferSupervisor& started(tTaskRunner& runner, tStatus2& status) {
    runner.addSupervisor("nACQRT100::tAIImmediateDMATransferSupervisor", written(settings_), status, kNone);
    runner.start(status);
    return *nOBMOD100::cast<tAIImmediateDMATransferSupervisor>(
        runner.getMap().find(settings_.getRuntimePrimitiveID()));
  }

  nOBMOD100::tClassRegistrations<tAIImmediateDMATransferSupervisor, tAIImmediateTransferSettings> classes_;
  // transfer_ reserves its DMA channel through this strategy, so the strategy is declared first,
  // and its count shows whether a channel is held.
  nDMACO100::tKOSVADMAReservationStrategy strategy_{5};
  nACQPM::tZarvoAIImmediateDMATransferPrimitive transfer_{*resources_, &strategy_, frontEnd_, adc_,
                                                          timing_,     fifo_,      status_};
  nKOSVA::tSyncAtomicU32 outstanding_;
  tCountedLeafPool<nOBMOD100::tObject> pool_{&transfer_, outstanding_};
  tAIImmediateTransferSettings settings_;
};

TEST_F(AIImmediateDMASupervisorTest, TheSettingsBecomeTheHeadersOptionsAndTheChannelIsHeldWhileReserved) {
  struct tCase {
    u32 kind, event, other;
  };
  // Kind 1 sets neither buffer mode, kind 2 the event mode and kind 3 the other one; kind 4, tried
  // after the loop, is refused. Each round stops its task, since the next one reserves the same
  // primitive again.
  for (const tCase c : {tCase{1, 0, 0}, tCase{2, 1, 0}, tCase{3, 0, 1}}) {
    settings_.readBufferKind = c.kind;
    settings_.readOption2 = 0;
    settings_.readOption3 = 1;
    settings_.readParameterA = 5;
    settings_.primitiveConfig = 0x42;
    tStatus2 status;
    tTaskRunner runner(status);
    started(runner, status);
    ASSERT_TRUE(status.isSuccess()) << status.getCode();
    EXPECT_EQ(transfer_.bufferModeEvent, c.event) << c.kind;
    EXPECT_EQ(transfer_.bufferModeOther, c.other) << c.kind;
    EXPECT_EQ(transfer_.drain, 1u);
    EXPECT_EQ(transfer_.lateCheck, 0u);
    EXPECT_EQ(transfer_.readParameterA, 5u);
    EXPECT_EQ(transfer_.configuration, 0x42u);
    EXPECT_EQ(strategy_.reservedCount(), 1u);
    EXPECT_EQ(transfer_.getState(), nACQPM::tBaseAIImmediateDMATransferPrimitive::kReserved);
    runner.stop(status);
    EXPECT_EQ(strategy_.reservedCount(), 0u);
    EXPECT_EQ(transfer_.getState(), nACQPM::tBaseAIImmediateDMATransferPrimitive::kIdle);
  }
  settings_.readBufferKind = 4;
  tStatus2 status;
  tTaskRunner runner(status);
  started(runner, status);
  EXPECT_EQ(status.getCode(), -50150);
  // The file name shows that the refusal came from the supervisor's own source; afterwards neither
  // a channel nor the leaf may stay reserved.
  EXPECT_TRUE(std::string_view(status.getFile()).ends_with("tAIImmediateDMATransferSupervisor.cpp"));
  EXPECT_EQ(strategy_.reservedCount(), 0u);
  EXPECT_EQ(isReserved(pool_), 0u);
}

TEST_F(AIImmediateDMASupervisorTest, AReadMovesNoSamplesAndACancelEndsTheTransferIntoTheTasksEvents) {
  settings_.readOption1 = 1;
  tStatus2 status;
  tTaskRunner runner(status);
  auto& supervisor = started(runner, status);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  tRecord record;
  // Filled with 7 so that a sample written into the buffer would show.
  std::array<u32, 3> buffer{7, 7, 7};
  clock_.advanceNs(1'000'000'000);
  // The read moves no values itself, so it answers 0 and hands the record no stamp; it still takes
  // the time, 1 s, into the supervisor's own stamp.
  EXPECT_EQ(supervisor.read(3, 0xFFFFFFFF, buffer.data(), nullptr, &record, status), 0u);
  EXPECT_EQ(supervisor.read(3, 0xFFFFFFFF, buffer.data(), nullptr, nullptr, status), 0u);
  EXPECT_TRUE(record.stamps.empty());
  EXPECT_EQ(supervisor.timeStamp(), (nSTRMA100::tTime128{0, 1})) << "only the time is taken";
  EXPECT_EQ(buffer[0], 7u);
  // The subsystem commits and arms the primitive; a cancel then ends the transfer once.
  transfer_.attach(status);
  transfer_.commit(status);
  transfer_.arm(status);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  tStatus2 cancelled;
  cancelled.raise(-200474);
  supervisor.requestCancel(cancelled);
  EXPECT_EQ(transfer_.headerWord(0), 0u) << "a cancel with an error status does nothing";
  tStatus2 cancel;
  supervisor.requestCancel(cancel);
  // The second cancel must add nothing: the header words and the single done event are those of
  // the first.
  supervisor.requestCancel(cancel);
  EXPECT_EQ(transfer_.headerWord(0), 1u);
  EXPECT_EQ(transfer_.headerWord(1), 0u);
  const nKOSVA::tVector<nRSLAY110::tRecordedAction> actions = runner.getEvents().getActions();
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].kind, nRSLAY110::kEventKindDone);
  tStatus2 down;
  transfer_.disarm(down);
  transfer_.uncommit(down);
  transfer_.detach(down);
  runner.stop(down);
  EXPECT_TRUE(down.isSuccess()) << down.getCode();
}

TEST_F(AIImmediateDMASupervisorTest,
       TheSchedulerActionOfTheTaskReachesThePrimitiveWhileItsResourcesAreLinked) {
  tStatus2 status;
  tTaskRunner runner(status);
  nSCHDA100::tSchedulerActionSettings actionSettings;
  actionSettings.setRuntimePrimitiveID(9);
  runner.addSupervisor("nSCHDA100::tSchedulerActionSupervisor", written(actionSettings), status, kNone);
  // Names the runtime primitive ID given to the scheduler supervisor above, which must be in the
  // same runner before the start.
  settings_.schedulerActionSupervisorKey = 9;
  started(runner, status);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  auto* scheduler = nOBMOD100::cast<nSCHDA100::tSchedulerActionSupervisor>(runner.getMap().find(9));
  ASSERT_NE(scheduler, nullptr);
  EXPECT_NE(transfer_.getSchedulerAction(), nullptr);
  // The primitive holds the supervisor's own action, not a copy, so stop has to clear the pointer
  // before the supervisor goes.
  EXPECT_EQ(transfer_.getSchedulerAction(), scheduler->getAction());
  runner.stop(status);
  EXPECT_TRUE(status.isSuccess()) << status.getCode();
  EXPECT_EQ(transfer_.getSchedulerAction(), nullptr);

  // A key that names no scheduler-action supervisor fails the task at link.
  settings_.schedulerActionSupervisorKey = 8;
  tStatus2 wrong;
  tTaskRunner other(wrong);
  // The first runner has stopped and given the primitive back, so this failure comes from the key
  // alone, and no DMA channel may stay reserved.
  started(other, wrong);
  EXPECT_EQ(wrong.getCode(), -89000);
  EXPECT_EQ(strategy_.reservedCount(), 0u);
}

}  // namespace
