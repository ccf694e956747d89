// The analog-input subsystem supervisor, created by name from settings in their stream form and driven
// by the task runner over the subsystem of a virtual PCI board: the transfer mode it hands over, the
// life-cycle codes it takes, its start flag and its cancel.
#include <gtest/gtest.h>

#include "platform/obmod/tByteStream.h"
#include "platform/rslay/tResourcePool.h"
#include "platform/rslay/tTaskRunner.h"
#include "source/acqpm/zarvo/ai/tZarvoAISubsystem.h"
#include "source/acqrn/ai/tBaseAISubsystemSupervisor.h"
#include "tests/acqpm/zarvoBoard.h"
#include "tests/acqrn/registeredClasses.h"

namespace {

using namespace nACQRT100;
using nACQTEST::tRegistered;
using nACQTEST::written;
using nERTRC100::tStatus2;
using nRSLAY100::tResourcePool;
using nRSLAY100::tTaskRunner;

// The fixture publishes one real subsystem under the identifier in settings_, which is how a
// supervisor finds it in the resource pool. The tests read the supervisor's progress from its
// state number: 10 when unlinked, 40 with its resources linked, 60 armed and 70 running.
class AISubsystemSupervisorTest : public nACQTEST::tZarvoBoard {
 protected:
  AISubsystemSupervisorTest() {
    board_.setReadValue(nACQSIM::tSpaceId::controller, 0x104, 16, 0x1000);
    ai_.frontEnd = &frontEnd_;
    ai_.timing = &timing_;
    ai_.fifo = &fifo_;
    ai_.transferGranule = 2;
    // The subsystem is built in the constructor body because it takes a pointer to ai_, whose
    // description pointers are filled in just above.
    subsystem_.emplace(&ai_, *resources_, nullptr, status_);
    // Each start gives one software pulse.
    subsystem_->timingController()->setTimingMode(1, status_);
    pool_.emplace(&*subsystem_, outstanding_);
    settings_.identifier.setText("AISubsystem", status_);
    // This ID is the key under which reserved() looks the supervisor up in the runner's map, so
    // the two values must agree.
    settings_.setRuntimePrimitiveID(1);
    tResourcePool::instance(status_)->addResource(&settings_.identifier, &*pool_, status_);
    EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
  }
  ~AISubsystemSupervisorTest() override {
    tStatus2 status;
    // The pool entry points at members of this fixture. The destructor body runs before the
    // members are destroyed, so the entry is gone before its pointers could dangle.
    tResourcePool::instance(status)->removeResource(&settings_.identifier, status, 1);
  }
  // Walks a supervisor up to state 40 by hand, so that a test can send the life-cycle codes one at
  // a time and look at the state between them. The steps build on each other: the link comes
  // before the reservation, and the primitive must be held before its resources are linked.
  tBaseAISubsystemSupervisor& reserved(tTaskRunner& runner, tStatus2& status) {
    runner.addSupervisor("nACQRT100::tBaseAISubsystemSupervisor", written(settings_), status);
    auto* supervisor = nOBMOD100::cast<tBaseAISubsystemSupervisor>(runner.getMap().find(1));
    supervisor->initialize(&settings_, &runner.getFacade(), status);
    supervisor->link(runner.getMap(), status);
    supervisor->reserveResource(status);
    supervisor->linkResource(status);
    return *supervisor;
  }
  // Counts log entries by offset and value alone. A test clears the log just before the step it
  // measures, so that earlier accesses do not count.
  u32 pulses() {
    u32 count = 0;
    for (const nACQSIM::tAccess& access : log())
      if (access.offset == 0x110 && access.value == 1) ++count;
    return count;
  }

  tRegistered<tBaseAISubsystemSupervisor> class_;
  tRegistered<tAISubsystemSettings> settingsClass_;
  tAIFrontEndDescription frontEnd_{0, 16, 0, 0, tFrontEndCaps::b, 0};
  tAITimingDescription timing_;
  tAIFIFODescription fifo_{4095, 2, 1024};
  tAIDescription ai_;
  std::optional<nACQPM::tZarvoAISubsystem> subsystem_;
  nKOSVA::tSyncAtomicU32 outstanding_;
  // Declared after the subsystem and the counter it refers to, so it is destroyed before both.
  std::optional<tCountedLeafPool<nOBMOD100::tObject>> pool_;
  tAISubsystemSettings settings_;
};

TEST_F(AISubsystemSupervisorTest, ATaskHandsOverTheModeRunsTheChainAndGivesTheSubsystemBack) {
  // This value comes back as transfer mode 1 below; left at its default, the subsystem reports
  // 0xFFFFFFFF and runs no transfer.
  settings_.subsystemConfig = 1;
  tStatus2 status;
  {
    tTaskRunner runner(status);
    runner.addSupervisor("nACQRT100::tBaseAISubsystemSupervisor", written(settings_), status);
    // The test prepares the transfer itself before the runner starts. After the task the transfer
    // is back at 2, not 1, so the stop undoes the arming but leaves the preparation in place.
    subsystem_->interruptTransfer()->prepare(status);
    board_.clearLog();
    runner.start(status);
    ASSERT_TRUE(status.isSuccess()) << status.getCode();
    EXPECT_EQ(subsystem_->transferMode(), 1u);
    EXPECT_EQ(outstanding_.get(), 1u);
    EXPECT_EQ(subsystem_->timingController()->state(), 3u) << "armed";
    EXPECT_EQ(subsystem_->interruptTransfer()->lifeCycle(), 5u) << "the mode's transfer armed";
    EXPECT_EQ(pulses(), 1u) << "started";
    runner.stop(status);
    EXPECT_TRUE(status.isSuccess()) << status.getCode();
    EXPECT_EQ(outstanding_.get(), 0u);
  }
  EXPECT_EQ(subsystem_->timingController()->state(), 1u);
  EXPECT_EQ(subsystem_->interruptTransfer()->lifeCycle(), 2u);
  EXPECT_EQ(bus_.interruptConnectionCount(), 0u);
  EXPECT_EQ(isReserved(*pool_), 0u);
}

TEST_F(AISubsystemSupervisorTest, StartRunsAndIsThenRefusedWhenTheSettingsSayTheTaskDoesNotStart) {
  settings_.startSupported = 0;
  tStatus2 status;
  tTaskRunner runner(status);
  tBaseAISubsystemSupervisor& supervisor = reserved(runner, status);
  supervisor.control(nRSLAY100::kCommit, nullptr, nullptr, status);
  supervisor.control(nRSLAY100::kArm, nullptr, nullptr, status);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  EXPECT_EQ(supervisor.getState(), 60);
  board_.clearLog();
  supervisor.control(nRSLAY100::kStart, nullptr, nullptr, status);
  // The code is passed to the primitive first and refused afterwards, so the hardware has started
  // while the supervisor still counts itself as armed at 60.
  EXPECT_EQ(status.getCode(), -50256);
  EXPECT_TRUE(std::string_view(status.getFile()).ends_with("tBaseAISubsystemSupervisor.cpp"));
  EXPECT_EQ(pulses(), 1u) << "the primitive started before the refusal";
  EXPECT_EQ(supervisor.getState(), 60);
  tStatus2 forward;
  supervisor.control(nRSLAY100::kForwardToPrimitive, nullptr, nullptr, forward);
  EXPECT_EQ(forward.getCode(), -50256);
  tStatus2 cancel;
  // Cancelling from 60 still has to stop the pulse-started hardware, although the supervisor never
  // recorded a start. A fresh status keeps the earlier refusal out of the result.
  supervisor.commitCancel(cancel);
  EXPECT_TRUE(cancel.isSuccess());
  EXPECT_EQ(supervisor.getState(), 40);
  EXPECT_EQ(subsystem_->timingController()->state(), 1u) << "disarmed and uncommitted";
  supervisor.unlinkResource(cancel);
  supervisor.releaseResource(cancel);
  EXPECT_EQ(isReserved(*pool_), 0u);
}

TEST_F(AISubsystemSupervisorTest, CommitCancelUnwindsARunningTaskToLinked) {
  tStatus2 status;
  tTaskRunner runner(status);
  tBaseAISubsystemSupervisor& supervisor = reserved(runner, status);
  for (const u32 code : {nRSLAY100::kCommit, nRSLAY100::kArm, nRSLAY100::kStart})
    supervisor.control(code, nullptr, nullptr, status);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  EXPECT_EQ(supervisor.getState(), 70);
  EXPECT_EQ(subsystem_->transferMode(), 0xFFFFFFFFu) << "the default mode runs no transfer";
  // One call undoes start, arm and commit, from 70 down to 40. The resources stay linked and
  // reserved, so the steps below give them back in reverse order.
  supervisor.commitCancel(status);
  EXPECT_TRUE(status.isSuccess()) << status.getCode();
  EXPECT_EQ(supervisor.getState(), 40);
  EXPECT_EQ(subsystem_->timingController()->state(), 1u);
  EXPECT_EQ(subsystem_->deviceFIFO()->lifeCycle(), 1u);
  supervisor.unlinkResource(status);
  supervisor.releaseResource(status);
  supervisor.unlink(status);
  EXPECT_EQ(supervisor.getState(), 10);
}

}  // namespace
