// The bulk transfer supervisor of analog input on a USB board, created by name and driven by the task
// runner over the real USB DMA transfer primitive and a real endpoint manager of a virtual USB board,
// with a channel and a coordinator supervisor that the test supplies over the coordination library's
// interfaces: what it hands the primitive, the sink and the endpoint, the endpoint's life cycle
// through control, and what it gives back when a step fails.
#include <gtest/gtest.h>

#include <optional>

#include "platform/rslay/tResourcePool.h"
#include "platform/rslay/tTaskRunner.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAIDeviceFIFOPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAITimingControllerPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAI_ADCPrimitive.h"
#include "source/acqrn/ai/tVanticZarvoAIBulkTransferSupervisor.h"
#include "tests/acqrn/bulkTransferPeers.h"
#include "tests/acqrn/refusingPool.h"
#include "tests/acqrn/registeredClasses.h"
#include "tests/acqrn/usbEndpointBoard.h"

namespace {

using namespace nACQRT100;
using nERTRC100::tStatus2;
using nRSLAY100::tResourcePool;
using nRSLAY100::tTaskRunner;
using tDMA = nACQPM::tVanticZarvoAI_DMATransferPrimitive;
// Passed for each supervisor that start() adds, which leaves the life-cycle codes to the tests:
// they send commit, arm and the rest by hand through control().
constexpr tTaskRunner::tControl kNone = tTaskRunner::tControl::kNone;
// Keys in the runner's supervisor map. The transfer settings name the first two to find their
// peers, and sink() and start() look supervisors up by them.
constexpr u32 kChannel = 1, kCoordinator = 2, kTransfer = 4;
constexpr u16 kEndpointManager = 0x02FC, kTap = 0x0315;

using nACQTEST::tRegistered;
using nACQTEST::written;

// Accepts and drops each registration without touching the status, so the primitives can be built
// with a dispatcher although no event is ever delivered through it.
class tQuietEvents final : public nVNTLB100::iEventDispatcher {
 public:
  void addObserver(const nVNTLB100::tEventObserverSpecification& /*s*/, tStatus2& /*status*/) override {}
  void removeObserver(const nVNTLB100::tEventObserverSpecification& /*s*/, tStatus2& /*status*/) override {}
  void armObserver(const nVNTLB100::tEventObserverSpecification& /*s*/, tStatus2& /*status*/) override {}
  void disarmObserver(const nVNTLB100::tEventObserverSpecification& /*s*/, tStatus2& /*status*/) override {}
  void enableEvent(u16 /*key*/, u16 /*instance*/, u16 /*id*/, tStatus2& /*status*/) override {}
  void disableEvent(u16 /*key*/, u16 /*instance*/, u16 /*id*/, tStatus2& /*status*/) override {}
};

// A USB board of the second family whose DMA transfer primitive stands in its pool.
class VanticAIBulkTransferSupervisorTest : public ::testing::Test, public nACQTEST::tUsbEndpointBoard {
 protected:
  // The board base is complete before the members are built, so `context` and the endpoint's
  // identifier are ready here. The dispatcher goes into the context before the DMA primitive is
  // made from it.
  VanticAIBulkTransferSupervisorTest() {
    context.events = &events_;
    dma_.emplace(&guid_, context, timing_, adc_, fifo_, 0, status_);
    dmaPool_.emplace(&*dma_, outstanding_);
    settings_.identifier.setText("AI_DMATransfer", status_);
    settings_.endpointIdentifier = endpointIdentifier;
    // Four different bytes, so a swapped or truncated word would show when a test reads it back
    // from the primitive.
    settings_.transferConfig = 0x01020304;
    settings_.dmaChannelSupervisorKey = kChannel;
    settings_.transferCoordinatorSupervisorKey = kCoordinator;
    settings_.bulkSampleWidth = 2;
    tResourcePool& resources = *tResourcePool::instance(status_);
    resources.addResource(&settings_.identifier, &*dmaPool_, status_);
    // Drops what construction sent, so that the messages a test counts, sent(0) included, begin
    // with its own.
    board.clearLog();
    EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
  }
  ~VanticAIBulkTransferSupervisorTest() override {
    // The task goes first, while the primitive and the pool entry its supervisors were linked to
    // still exist.
    runner_.reset();
    tStatus2 status;
    tResourcePool& resources = *tResourcePool::instance(status);
    resources.removeResource(&settings_.identifier, status, 1);
  }

  // Builds a fresh runner in place of the former one, so a supervisor or sink obtained from an
  // earlier start is dead afterwards. The supervisor is looked up whether or not the start
  // succeeded; callers must check `status` before using it.
  tVanticZarvoAIBulkTransferSupervisor* start(tStatus2& status, const tAI_DMATransferSettings& settings) {
    tTaskRunner& runner = runner_.emplace(status);
    const nACQTEST::tBulkPeerSettings peer;
    runner.addSupervisor("nACQTEST::tBulkChannelSupervisor", written(peer, kChannel), status, kNone);
    runner.addSupervisor("nACQTEST::tBulkCoordinatorSupervisor", written(peer, kCoordinator), status, kNone);
    runner.addSupervisor("nACQRT100::tVanticZarvoAIBulkTransferSupervisor", written(settings, kTransfer),
                         status, kNone);
    runner.start(status);
    return nOBMOD100::cast<tVanticZarvoAIBulkTransferSupervisor>(runner.getMap().find(kTransfer));
  }
  // Still readable after a stop, since the supervisors live in the map until runner_ is reset or
  // replaced.
  nACQTEST::tRecordingSink& sink() {
    return nOBMOD100::cast<nACQTEST::tBulkCoordinatorSupervisor>(runner_->getMap().find(kCoordinator))->sink;
  }
  static void control(tVanticZarvoAIBulkTransferSupervisor& supervisor, u32 code, tStatus2& status) {
    supervisor.control(code, nullptr, nullptr, status);
  }

  // The runner creates supervisors by class name and their settings from a stream, so these
  // registrations must be in place before start(). Declared ahead of runner_, they also outlive
  // it.
  tRegistered<tVanticZarvoAIBulkTransferSupervisor> supervisorClass_;
  tRegistered<tAI_DMATransferSettings> settingsClass_;
  tRegistered<nACQTEST::tBulkPeerSettings> peerSettingsClass_;
  tRegistered<nACQTEST::tBulkChannelSupervisor> channelClass_;
  tRegistered<nACQTEST::tBulkCoordinatorSupervisor> coordinatorClass_;

  // Declared before the primitives because their initializers report into it; the constructor's
  // final check therefore covers them too.
  tStatus2 status_;
  nOBMOD100::tGUID guid_{};
  tQuietEvents events_;
  nACQPM::tVanticZarvoAITimingControllerPrimitive timing_{nullptr, nullptr, context, 1, 65, status_};
  nACQPM::tVanticZarvoAI_ADCPrimitive adc_{nullptr, context, 1, status_};
  nACQPM::tVanticZarvoAIDeviceFIFOPrimitive fifo_{nullptr, context, 1, status_};
  // Optional because it is built in the constructor's body, after the event dispatcher has been
  // set.
  std::optional<tDMA> dma_;
  // The number of reservations of the DMA primitive not yet given back: 1 while a task holds it, 0
  // after the stop or after a failed start.
  nKOSVA::tSyncAtomicU32 outstanding_;
  std::optional<tCountedLeafPool<nOBMOD100::tObject>> dmaPool_;
  tAI_DMATransferSettings settings_;
  // Last member, hence destroyed before the pools and primitives that its supervisors use.
  std::optional<tTaskRunner> runner_;
};

TEST_F(VanticAIBulkTransferSupervisorTest, TheTaskLinksPrimitiveSinkAndEndpointAndGivesThemBack) {
  tStatus2 status;
  tVanticZarvoAIBulkTransferSupervisor* supervisor = start(status, settings_);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  ASSERT_NE(supervisor, nullptr);
  EXPECT_EQ(supervisor->getPrimitive(), &*dma_);
  EXPECT_EQ(supervisor->getEndpoint(), &*endpoint);
  EXPECT_EQ(dma_->transferConfig(), 0x01020304u);
  EXPECT_EQ(dma_->endpointIndex(), 2u);
  EXPECT_EQ(dma_->channel(), 0u);
  EXPECT_EQ(sink().pipe, &endpoint->pipe());
  EXPECT_EQ(sink().endpoint, 2u);
  // Checked before the comparison, which two null pointers would also pass.
  EXPECT_NE(sink().source, nullptr);
  EXPECT_EQ(sink().source, supervisor->getEmptySampleSource());
  // Linking sets these two words: on an endpoint that has not been linked they read 0 and 32, as
  // the failure cases further down check.
  EXPECT_EQ(endpoint->getTransferDirection(), 1u);
  EXPECT_EQ(endpoint->getTransferSize(), 16u);
  EXPECT_EQ(outstanding_.get(), 1u);
  EXPECT_EQ(isReserved(endpoints), 1u);

  // A redeploy reaches the held primitive.
  tAI_DMATransferSettings changed = settings_;
  // Changed in a copy, so that settings_ keeps its value for the second start below.
  changed.transferConfig = 7;
  supervisor->deploy(&changed, status);
  EXPECT_EQ(dma_->transferConfig(), 7u);

  runner_->stop(status);
  EXPECT_TRUE(status.isSuccess()) << status.getCode();
  EXPECT_EQ(sink().pipe, nullptr);
  EXPECT_EQ(sink().source, nullptr);
  // The stop unlinks the channel but does not clear the endpoint index, which keeps its last value
  // of 2.
  EXPECT_EQ(dma_->endpointIndex(), 2u);
  EXPECT_EQ(dma_->channel(), tDMA::kUnlinked);
  EXPECT_EQ(outstanding_.get(), 0u);
  EXPECT_EQ(isReserved(endpoints), 0u);
  EXPECT_EQ(methods(kTap), "");

  // A board without DMA channels: the channel key names none, and the primitive's channel stays unlinked.
  tAI_DMATransferSettings unchanneled = settings_;
  unchanneled.dmaChannelSupervisorKey = 0xFFFFFFFF;
  // This start replaces the runner, so the previous supervisor pointer is no longer valid and is
  // assigned anew.
  supervisor = start(status, unchanneled);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  EXPECT_EQ(dma_->channel(), tDMA::kUnlinked);
  EXPECT_EQ(sink().pipe, &endpoint->pipe());
  runner_->stop(status);
  EXPECT_TRUE(status.isSuccess()) << status.getCode();
}

TEST_F(VanticAIBulkTransferSupervisorTest, ControlDrivesTheEndpointAndRefusesStartAndStopAfterIt) {
  tStatus2 status;
  tVanticZarvoAIBulkTransferSupervisor* supervisor = start(status, settings_);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  control(*supervisor, nRSLAY100::kCommit, status);
  control(*supervisor, nRSLAY100::kArm, status);
  EXPECT_EQ(status.getCode(), 0);
  // The first message since the constructor cleared the log, so the start linked the endpoint
  // without sending the board anything.
  EXPECT_EQ(sent(0), (std::vector<u8>{0x01, 0x08, 0x02, 0xFC, 0x00, 0x02, 0x01, 0x10}));
  for (const u32 code : {nRSLAY100::kStart, nRSLAY100::kStop}) {
    // A status for each refusal keeps the error out of `status`, which the disarm and uncommit
    // below still need without an error.
    tStatus2 refused;
    control(*supervisor, code, refused);
    EXPECT_EQ(refused.getCode(), -50256) << code;
  }
  control(*supervisor, nRSLAY100::kDisarm, status);
  control(*supervisor, nRSLAY100::kUncommit, status);
  EXPECT_EQ(status.getCode(), 0);
  // Six codes leave three calls on the endpoint manager. Method 8 belongs to the commit, as the
  // failed-commit test shows by making that method fail.
  EXPECT_EQ(methods(kEndpointManager), "8 9 10");
  // The subsystem drives the primitive: nothing of control reached the tap.
  EXPECT_EQ(methods(kTap), "");
  runner_->stop(status);
  EXPECT_TRUE(status.isSuccess()) << status.getCode();
}

TEST_F(VanticAIBulkTransferSupervisorTest, AFailedCommitOfTheEndpointIsNotUndoneAndLeavesTheTaskCommittable) {
  tStatus2 status;
  tVanticZarvoAIBulkTransferSupervisor* supervisor = start(status, settings_);
  // Spoils the answer to the next method 8 alone, so the first commit fails and the second one
  // goes through.
  board.answerNext(kEndpointManager, 8, nSim::tUsbAnswer::error, -50150);
  tStatus2 failed;
  control(*supervisor, nRSLAY100::kCommit, failed);
  EXPECT_EQ(failed.getCode(), -50150);
  control(*supervisor, nRSLAY100::kCommit, status);
  EXPECT_EQ(status.getCode(), 0);
  // Two commits with nothing between them: no uncommit was sent for the one that failed.
  EXPECT_EQ(methods(kEndpointManager), "8 8");
  // The failed request returned its transaction id too, so the count is back at the full 6.
  EXPECT_EQ(freeIds(), 6u);
  control(*supervisor, nRSLAY100::kUncommit, status);
  runner_->stop(status);
  EXPECT_TRUE(status.isSuccess()) << status.getCode();
}

TEST_F(VanticAIBulkTransferSupervisorTest, AStepThatCannotBeTakenGivesBackWhatWasReserved) {
  tResourcePool& resources = *tResourcePool::instance(status_);
  struct tCase {
    const char* what;
    u32 coordinatorKey;
    bool endpointTaken;
    bool endpointRefused;
    bool primitiveRefused;
    i32 code;
  };
  // The first case passes the channel supervisor's key as the coordinator's, so a supervisor is
  // found but has the wrong class: -89000. An endpoint that is already held gives -50103, while a
  // pool that hands out nothing gives -50004 for endpoint and primitive alike.
  for (const tCase& c :
       {tCase{"a coordinator key of another class", kChannel, false, false, false, -89000},
        tCase{"the endpoint is held by another task", kCoordinator, true, false, false, -50103},
        tCase{"the endpoint pool grants nothing", kCoordinator, false, true, false, -50004},
        tCase{"the primitive pool grants nothing", kCoordinator, false, false, true, -50004}}) {
    // Lives for one iteration, so its entry must leave the resource pool before the loop body
    // ends.
    nACQTEST::tRefusingPool refusing;
    if (c.endpointRefused) offerEndpoints(&refusing);
    if (c.primitiveRefused) {
      // The identifier stays the same and just the pool behind it changes, so the supervisor's
      // settings need no change for this case.
      resources.removeResource(&settings_.identifier, status_, 1);
      resources.addResource(&settings_.identifier, &refusing, status_);
    }
    // Naming member 0 picks the pool's sole endpoint directly. The identifier is extended in a
    // copy, because `member` dies with the iteration and settings_ must not keep a pointer to it.
    tMutableNumberIdentifier member(0);
    nRSLAY100::tGeneralIdentifier other = settings_.endpointIdentifier;
    other.setNextIdentifier(&member);
    if (c.endpointTaken) {
      ASSERT_NE(resources.reserveResource(&other, nullptr, status_), nullptr);
    }
    tAI_DMATransferSettings settings = settings_;
    settings.transferCoordinatorSupervisorKey = c.coordinatorKey;
    // Takes the expected failure, while status_ collects errors of the set-up and must still be
    // without one at the end of the iteration.
    tStatus2 status;
    start(status, settings);
    EXPECT_EQ(status.getCode(), c.code) << c.what;
    // Checked before runner_ is reset and without a stop, so it is the failed start itself that
    // gave the primitive back.
    EXPECT_EQ(outstanding_.get(), 0u) << c.what;
    // The test's own reservation goes first; whatever the next check still found reserved would be
    // the task's.
    if (c.endpointTaken) resources.releaseResource(&other, nullptr, status_);
    EXPECT_EQ(isReserved(endpoints), 0u) << c.what;
    // The endpoint's words are written only once everything before them is linked.
    EXPECT_EQ(endpoint->getTransferSize(), 32u) << c.what;
    EXPECT_EQ(endpoint->getTransferDirection(), 0u) << c.what;
    // Destroys the supervisors before the pool entries are changed back.
    runner_.reset();
    if (c.endpointRefused) {
      resources.removeResource(&settings_.endpointIdentifier, status_, 1);
    }
    if (c.primitiveRefused) {
      resources.removeResource(&settings_.identifier, status_, 1);
      // Puts the real pool back, where the fixture's destructor expects to find an entry to
      // remove.
      resources.addResource(&settings_.identifier, &*dmaPool_, status_);
    }
    EXPECT_TRUE(status_.isSuccess()) << c.what << " " << status_.getCode();
  }
}

TEST_F(VanticAIBulkTransferSupervisorTest, SettingsOfAnotherClassAreRefused) {
  tStatus2 status;
  tVanticZarvoAIBulkTransferSupervisor* supervisor = start(status, settings_);
  const nACQTEST::tBulkPeerSettings other;
  tStatus2 refused;
  // The settings' class is checked at deploy, with the same -89000 as a peer of the wrong class.
  // The stop that follows succeeds, so the refusal leaves the running task usable.
  supervisor->deploy(&other, refused);
  EXPECT_EQ(refused.getCode(), -89000);
  runner_->stop(status);
  EXPECT_TRUE(status.isSuccess()) << status.getCode();
}

}  // namespace
