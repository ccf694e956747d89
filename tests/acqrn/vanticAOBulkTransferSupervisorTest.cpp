// The bulk transfer supervisor of analog output on a USB board, created by name and driven by the
// task runner: it makes the real USB transfer primitive, reserves a real endpoint manager of a
// virtual USB board, and links a timing controller and a coordinator that the test supplies over
// the refactored and the coordination library's interfaces.
#include <gtest/gtest.h>

#include <optional>

#include "platform/rslay/tResourcePool.h"
#include "platform/rslay/tTaskRunner.h"
#include "source/acqrn/aoRefactor/tVanticAOBulkTransferSupervisor.h"
#include "tests/acqpm/fakeOutputTiming.h"
#include "tests/acqrn/bulkTransferPeers.h"
#include "tests/acqrn/refusingPool.h"
#include "tests/acqrn/registeredClasses.h"
#include "tests/acqrn/usbEndpointBoard.h"

namespace {

using namespace nACQRT100;
using nACQTEST::tRegistered;
using nACQTEST::written;
using nERTRC100::tStatus2;
using nRSLAY100::tResourcePool;
using nRSLAY100::tTaskRunner;
constexpr tTaskRunner::tControl kNone = tTaskRunner::tControl::kNone;
// Keys in the runner's map. The first two also go into the transfer settings, which is how the
// transfer supervisor finds its peers; the third is the supervisor under test.
constexpr u32 kCoordinator = 2, kTiming = 3, kTransfer = 4;
constexpr u16 kEndpointManager = 0x02FC;

// A USB board of the second family with a timing controller the test supplies in its pool.
class VanticAOBulkTransferSupervisorTest : public ::testing::Test, public nACQTEST::tUsbEndpointBoard {
 protected:
  VanticAOBulkTransferSupervisorTest() {
    timingSettings_.identifier.setText("AOTiming", status_);
    // Taking over the board's endpoint identifier makes the supervisor reserve the board's own
    // endpoint manager.
    settings_.identifier = endpointIdentifier;
    settings_.transferCoordinatorSupervisorKey = kCoordinator;
    settings_.timingControllerSupervisorKey = kTiming;
    settings_.bulkSampleWidth = 2;
    tResourcePool& resources = *tResourcePool::instance(status_);
    resources.addResource(&timingSettings_.identifier, &timingPool_, status_);
    // Requests sent while the board was set up are dropped, so `sent(0)` and `methods()` in the
    // tests begin with what the supervisor causes.
    board.clearLog();
    EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
  }
  ~VanticAOBulkTransferSupervisorTest() override {
    // The runner goes first: its supervisors may still hold the timing controller, whose pool is
    // taken out of the resource pool next.
    runner_.reset();
    tStatus2 status;
    tResourcePool& resources = *tResourcePool::instance(status);
    resources.removeResource(&timingSettings_.identifier, status, 1);
  }

  // Starts a task of three supervisors: the coordinator, the timing controller and the transfer
  // that names both by key. An earlier runner is destroyed by `emplace`. The transfer supervisor
  // is returned even when the start failed, so a caller has to look at `status` as well. Settings
  // come as a parameter so that a test can alter a copy.
  tVanticAOBulkTransferSupervisor* start(tStatus2& status, const tOutputDMATransferSettings& settings) {
    tTaskRunner& runner = runner_.emplace(status);
    runner.addSupervisor("nACQTEST::tBulkCoordinatorSupervisor",
                         written(nACQTEST::tBulkPeerSettings{}, kCoordinator), status, kNone);
    runner.addSupervisor("nACQRT100::tAOTimingControllerSupervisor", written(timingSettings_, kTiming),
                         status, kNone);
    runner.addSupervisor("nACQRT100::tVanticAOBulkTransferSupervisor", written(settings, kTransfer), status,
                         kNone);
    runner.start(status);
    return nOBMOD100::cast<tVanticAOBulkTransferSupervisor>(runner.getMap().find(kTransfer));
  }
  // Looks the coordinator up in the current runner, so it needs a preceding `start()`. It still
  // works after the task has been stopped, as the supervisors stay in the map until the runner is
  // destroyed.
  nACQTEST::tRecordingSink& sink() {
    return nOBMOD100::cast<nACQTEST::tBulkCoordinatorSupervisor>(runner_->getMap().find(kCoordinator))->sink;
  }
  static void control(tVanticAOBulkTransferSupervisor& supervisor, u32 code, tStatus2& status) {
    supervisor.control(code, nullptr, nullptr, status);
  }

  // These registrations let the runner create the supervisors and their settings by class name.
  // They stand before `runner_`, so they outlast it.
  tRegistered<tVanticAOBulkTransferSupervisor> supervisorClass_;
  tRegistered<tOutputDMATransferSettings> settingsClass_;
  tRegistered<tAOTimingControllerSupervisor> timingClass_;
  tRegistered<tOutputTimingControllerSettings> timingSettingsClass_;
  tRegistered<nACQTEST::tBulkPeerSettings> peerSettingsClass_;
  tRegistered<nACQTEST::tBulkCoordinatorSupervisor> coordinatorClass_;

  tStatus2 status_;
  // `timing_` is built on this string and the pool below on `timing_`, which fixes the order of
  // these members.
  std::string log_;
  nTest::tFakeOutputTiming timing_{log_};
  nKOSVA::tSyncAtomicU32 outstanding_;
  tCountedLeafPool<nOBMOD100::tObject> timingPool_{&timing_, outstanding_};
  tOutputTimingControllerSettings timingSettings_;
  tOutputDMATransferSettings settings_;
  std::optional<tTaskRunner> runner_;
};

TEST_F(VanticAOBulkTransferSupervisorTest, TheTaskMakesThePrimitiveAndLinksItWithSinkAndEndpoint) {
  tStatus2 status;
  tVanticAOBulkTransferSupervisor* supervisor = start(status, settings_);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  ASSERT_NE(supervisor, nullptr);
  ASSERT_NE(supervisor->getPrimitive(), nullptr);
  EXPECT_EQ(supervisor->getBulkEndpoint(), &*endpoint);
  EXPECT_EQ(sink().pipe, &endpoint->pipe());
  EXPECT_EQ(sink().endpoint, 2u);
  // The endpoint's index reaches both peers: the coordinator's sink and the timing controller's
  // FIFO each hold 2.
  EXPECT_EQ(timing_.fifo.channelIndex, 2u);
  EXPECT_EQ(endpoint->getTransferDirection(), 0u);
  // An endpoint that no link has touched has the size 32, as the failing cases further down check,
  // so 16 shows that linking set it.
  EXPECT_EQ(endpoint->getTransferSize(), 16u);
  EXPECT_EQ(isReserved(endpoints), 1u);

  runner_->stop(status);
  EXPECT_TRUE(status.isSuccess()) << status.getCode();
  // All bits set is the index the FIFO holds once the link is undone.
  EXPECT_EQ(timing_.fifo.channelIndex, 0xFFFFFFFFu);
  EXPECT_EQ(sink().pipe, nullptr);
  EXPECT_EQ(supervisor->getPrimitive(), nullptr);
  EXPECT_EQ(supervisor->getBulkEndpoint(), nullptr);
  EXPECT_EQ(isReserved(endpoints), 0u);
  // This counter belongs to the timing controller's pool, so zero means that the task has given
  // that back too.
  EXPECT_EQ(outstanding_.get(), 0u);
}

TEST_F(VanticAOBulkTransferSupervisorTest, StartAndStopReachOnlyThePrimitiveAndTheOtherCodesTheEndpointToo) {
  tStatus2 status;
  tVanticAOBulkTransferSupervisor* supervisor = start(status, settings_);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  control(*supervisor, nRSLAY100::kCommit, status);
  // Commit makes the primitive the owner of the FIFO, and uncommit clears the owner again. The
  // tests use this pointer to tell whether the primitive is committed.
  EXPECT_NE(timing_.fifo.owner.load(), nullptr);
  control(*supervisor, nRSLAY100::kArm, status);
  control(*supervisor, nRSLAY100::kStart, status);
  EXPECT_EQ(methods(kEndpointManager), "8 9");
  control(*supervisor, nRSLAY100::kStop, status);
  control(*supervisor, nRSLAY100::kDisarm, status);
  control(*supervisor, nRSLAY100::kUncommit, status);
  // Three codes down add a single request, method 10. The log is compared as a whole, so a request
  // caused by the stop would show up here.
  EXPECT_EQ(methods(kEndpointManager), "8 9 10");
  // The first request carries method 8 and object 0x02FC; its last two words, 0x0002 and 0x0010,
  // match the endpoint index 2 and the transfer size 16.
  EXPECT_EQ(sent(0), (std::vector<u8>{0x01, 0x08, 0x02, 0xFC, 0x00, 0x02, 0x00, 0x10}));
  EXPECT_EQ(timing_.fifo.owner.load(), nullptr);
  // A parameter code is no part of the life cycle.
  tStatus2 refused;
  // The expected error gets a status of its own, since `status` is still needed for the stop.
  control(*supervisor, 300, refused);
  EXPECT_EQ(refused.getCode(), -50256);
  runner_->stop(status);
  // The stop of a generation that never ran warns of it.
  EXPECT_TRUE(status.isNotFatal()) << status.getCode();
}

TEST_F(VanticAOBulkTransferSupervisorTest, AFailedCommitOfTheEndpointUncommitsThePrimitiveAndARetryWorks) {
  tStatus2 status;
  tVanticAOBulkTransferSupervisor* supervisor = start(status, settings_);
  // The board will refuse the next method 8 of the endpoint manager. The primitive can commit, the
  // endpoint cannot, and the supervisor has to take the first step back.
  board.answerNext(kEndpointManager, 8, nSim::tUsbAnswer::error, -50150);
  tStatus2 failed;
  control(*supervisor, nRSLAY100::kCommit, failed);
  EXPECT_EQ(failed.getCode(), -50150);
  // No owner means that the primitive's commit was undone, without which the retry would start
  // from a half-committed pair.
  EXPECT_EQ(timing_.fifo.owner.load(), nullptr);
  EXPECT_EQ(supervisor->getState(), 40);
  // The board's error was set for one answer, so the same code now succeeds without a new start.
  control(*supervisor, nRSLAY100::kCommit, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_NE(timing_.fifo.owner.load(), nullptr);
  EXPECT_EQ(freeIds(), 6u);
  control(*supervisor, nRSLAY100::kUncommit, status);
  runner_->stop(status);
  EXPECT_TRUE(status.isNotFatal()) << status.getCode();
}

// Each case makes the start fail for a different reason and then checks the same things: the code,
// no primitive, nothing outstanding, a free endpoint and an untouched transfer size.
TEST_F(VanticAOBulkTransferSupervisorTest, AStepThatCannotBeTakenUndoesWhatCameBefore) {
  tResourcePool& resources = *tResourcePool::instance(status_);
  struct tCase {
    const char* what;
    u32 coordinatorKey;
    bool endpointTaken;
    bool endpointRefused;
    i32 code;
  };
  // In the first case the key does find a supervisor, the timing controller, but not one that can
  // act as coordinator. In the second the endpoint exists and is busy; in the third the pool
  // itself grants nothing.
  for (const tCase& c : {tCase{"a coordinator key of another class", kTiming, false, false, -89000},
                         tCase{"the endpoint is held by another task", kCoordinator, true, false, -50103},
                         tCase{"the endpoint pool grants nothing", kCoordinator, false, true, -50004}}) {
    nACQTEST::tRefusingPool refusing;
    if (c.endpointRefused) offerEndpoints(&refusing);
    // The test reserves the endpoint through a copy of the identifier with the number 0 chained
    // behind it. The number is linked by address, so it is declared first and outlives the copy.
    tMutableNumberIdentifier member(0);
    nRSLAY100::tGeneralIdentifier other = settings_.identifier;
    other.setNextIdentifier(&member);
    if (c.endpointTaken) {
      ASSERT_NE(resources.reserveResource(&other, nullptr, status_), nullptr);
    }
    // A copy, so that the altered key of one case does not reach the next.
    tOutputDMATransferSettings settings = settings_;
    settings.transferCoordinatorSupervisorKey = c.coordinatorKey;
    tStatus2 status;
    tVanticAOBulkTransferSupervisor* supervisor = start(status, settings);
    EXPECT_EQ(status.getCode(), c.code) << c.what;
    EXPECT_EQ(supervisor->getPrimitive(), nullptr) << c.what;
    EXPECT_EQ(outstanding_.get(), 0u) << c.what;
    // The test's own reservation has to go before the count is read, or the second case would find
    // 1 whatever the supervisor did.
    if (c.endpointTaken) resources.releaseResource(&other, nullptr, status_);
    EXPECT_EQ(isReserved(endpoints), 0u) << c.what;
    EXPECT_EQ(endpoint->getTransferSize(), 32u) << c.what;
    // The refusing pool is local to this round, so the runner that used it is destroyed first and
    // its entry is removed next.
    runner_.reset();
    if (c.endpointRefused) {
      resources.removeResource(&settings_.identifier, status_, 1);
    }
    // `status_` gathers the test's own pool calls; the expected failures went to `status`.
    EXPECT_TRUE(status_.isSuccess()) << c.what << " " << status_.getCode();
  }
}

}  // namespace
