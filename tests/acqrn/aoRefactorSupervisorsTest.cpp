// The refactored analog-output supervisors over DAC and timing primitives that the test supplies, and
// over the USB boards' primitives on a virtual USB board.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <thread>

#include "platform/kosva/tClock.h"
#include "platform/rslay/tControlParameterBlock.h"
#include "platform/rslay/tResourcePool.h"
#include "platform/rslay/tSoftwareActionStream.h"
#include "platform/rslay/tSupervisorMap.h"
#include "platform/rslay/tTaskRunner.h"
#include "platform/strma/tOutputBufferSupervisor.h"
#include "source/acqpm/aoRefactor/tAOImmedTransferPrimitive.h"
#include "source/acqrn/aoRefactor/tAOImmedTransferSupervisor.h"
#include "source/acqrn/aoRefactor/tAOInterruptTransferSupervisor.h"
#include "source/acqrn/aoRefactor/tAOWaitForNextSampleClockSupervisor.h"
#include "source/acqrn/aoRefactor/tAO_DACSupervisor.h"
#include "source/acqrn/aoRefactor/tAO_DMATransferSupervisor.h"
#include "tests/acqpm/fakeOutputTiming.h"
#include "tests/acqrl/registerWindow.h"
#include "tests/acqrn/bulkTransferPeers.h"
#include "tests/acqrn/registeredClasses.h"

namespace nTest {
namespace {

using namespace nACQRT100;
using nACQTEST::tRegistered;
using nERTRC100::tStatus2;
using nRSLAY100::tControlParameterBlock;
using nRSLAY100::tResourcePool;

// A code distinct from those the supervisors in these tests raise themselves, so an expectation on
// kFault shows that the DAC's own error came through unchanged.
constexpr i32 kFault = -200361;

// A DAC that logs what reaches it: "c1" commit of channel 1, "u1", "w1:07" a write, "s1" the switch,
// "x1" a cancel, "f1" a configuration.
class tLoggingDAC final
    : public nOBMOD100::tClassHead<tLoggingDAC, "nTest::tLoggingDAC", nACQPM::iAO_DACPrimitive> {
 public:
  // The log is held by reference and shared by the DACs and the timing fake, so one string records
  // the order of calls across devices. It has to outlive them, which is why the fixture declares
  // log_ ahead of dacs_ and timing_.
  tLoggingDAC(u32 channel, std::string& log) : channel_(channel), log_(log) {}
  void setConfig(const tAO_DACConfig& config, tStatus2& status) override {
    if (status.isFatal()) return;
    config_ = config;
    note("f");
  }
  // The state changes go through run(), which stays silent on a status that is already fatal. A
  // letter missing from the log can therefore mean that the channel was called with an error
  // already set, not only that it was not called.
  void commit(tStatus2& status) override { run("c", failCommit, status); }
  void arm(tStatus2& status) override { run("a", 0, status); }
  void start(tStatus2& status) override { run("g", 0, status); }
  void stop(tStatus2& status) override { run("p", 0, status); }
  void disarm(tStatus2& status) override { run("d", 0, status); }
  void uncommit(tStatus2& status) override { run("u", failUncommit, status); }
  // Unlike the state changes, a cancel does not look at its status, so it is logged even when an
  // earlier call has failed.
  void cancel(tStatus2&) override { note("x"); }
  // Only the first byte of the code is logged, so test samples are chosen to be told apart by it.
  // The counter is raised before the comparison: with failWrite at 3, writes 1 and 2 succeed and
  // the third is logged and then fails. The default of 0 matches no ordinary write, as the first
  // one counts as 1.
  bool writeValue(const u8* code, tStatus2& status) override {
    if (status.isFatal()) return false;
    log_ += "w" + std::to_string(channel_) + ":" + std::to_string(code[0]) + " ";
    if (++writes == failWrite) status.raise(kFault);
    return status.isNotFatal();
  }
  void setSwitch(u8 value, tStatus2& status) override {
    // The dash keeps the switch value apart from the channel number that note() appends: value 1
    // on channel 0 reads "s1-0 ".
    if (status.isNotFatal()) note("s" + std::to_string(value) + "-");
  }

  tAO_DACConfig config_;
  i32 failCommit = 0, failUncommit = 0;
  u32 writes = 0, failWrite = 0;

 private:
  void note(const std::string& what) { log_ += what + std::to_string(channel_) + " "; }
  void run(const char* what, i32 fail, tStatus2& status) {
    if (status.isFatal()) return;
    // The note comes before the failure, so a call that fails still shows in the log. This lets a
    // test tell a channel that was tried and failed from one that was never reached.
    note(what);
    if (fail != 0) status.raise(fail);
  }
  u32 channel_;
  std::string& log_;
};

using tLoggingTiming = tFakeOutputTiming;

// A leaf pool that refuses every reservation without an error.
class tRefusingLeaf final
    : public nOBMOD100::tClassHead<tRefusingLeaf, "nTest::tRefusingLeaf", nRSLAY100::iLeafResourcePool> {
 public:
  void addResource(const nRSLAY100::iResourceIdentifier*, nRSLAY100::iResourcePool*, tStatus2&) override {}
  void removeResource(const nRSLAY100::iResourceIdentifier*, tStatus2&, u32) override {}
  nRSLAY100::iResourcePool* reserveResource(const nRSLAY100::iResourceIdentifier*, nRSLAY100::iRuntimeFacade*,
                                            tStatus2&) override {
    // Null with the status left untouched is the case under test: the caller has to notice the
    // null itself and supply an error, since none arrives with it.
    return nullptr;
  }
  void releaseResource(const nRSLAY100::iResourceIdentifier*, nRSLAY100::iRuntimeFacade*,
                       tStatus2&) override {}
  u32 isEmpty(tStatus2&) const override { return 0; }
  u32 isReserved(tStatus2& /*status*/) const override { return 0; }
};

// Puts three logging DACs and one fake timing controller into the process-wide resource pool and
// takes them out again afterwards. The deques matter: pools_ points into dacs_, and the resource
// pool is given the addresses of elements of pools_ and identifiers_. Appending to a deque leaves
// its elements where they are, while a growing vector would move them.
class AORefactorSupervisorsTest : public ::testing::Test {
 protected:
  // Registers AO_DAC 0 to 2 and AOTiming 0, each behind its own counted leaf, so pools_ ends up
  // with four entries and anyReserved() can ask each of them.
  AORefactorSupervisorsTest() {
    for (u32 c = 0; c < 3; ++c) {
      dacs_.emplace_back(c, log_);
      pools_.emplace_back(&dacs_.back(), outstanding_);
      add("AO_DAC", c, &pools_.back());
    }
    pools_.emplace_back(&timing_, outstanding_);
    add("AOTiming", 0, &pools_.back());
    facade_.add(&events_, status_);
  }
  // The pool outlives the fixture, so an entry left behind would lead the next test to a destroyed
  // leaf. A fresh status is used so that an error left in status_ by the test is not carried into
  // the clean-up.
  ~AORefactorSupervisorsTest() override {
    tStatus2 status;
    tResourcePool& pool = *tResourcePool::instance(status);
    for (auto& identifier : identifiers_) pool.removeResource(&identifier, status, 1);
  }
  void add(const char* name, u32 number, nRSLAY100::iLeafResourcePool* leaf) {
    // The identifier is built in place in the deque because its address is what gets registered,
    // and the destructor later removes by that same address.
    nRSLAY100::tGeneralIdentifier& identifier = identifiers_.emplace_back();
    identifier.setText(name, status_);
    identifier.setNumber(number);
    tResourcePool::instance(status_)->addResource(&identifier, leaf, status_);
  }
  static tAORefactorDACSettings channels(u32 count) {
    tAORefactorDACSettings settings;
    tStatus2 status;
    for (u32 c = 0; c < count; ++c) {
      tAO_DACChannel channel;
      channel.identifier.setText("AO_DAC", status);
      channel.identifier.setNumber(c);
      // The output mode equals the channel number, which makes a configuration traceable to its
      // DAC: DAC 1 must end up with mode 1, so swapped channels would show.
      channel.config.outputMode = static_cast<i32>(c);
      settings.channels.pushBack(channel);
    }
    return settings;
  }
  // Initialized, linked and with its channels reserved and linked: state 40.
  void bringUp(tAO_DACSupervisor& dac, u32 count, tStatus2& status) {
    const tAORefactorDACSettings settings = channels(count);
    // The order is fixed: initialize, link to the other supervisors, reserve the DACs, then link
    // the resources. Each step goes on from the state that the one before it reached, and all
    // share one status, so a test checks it once after the call.
    dac.initialize(&settings, &facade_, status);
    dac.link(map_, status);
    dac.reserveResource(status);
    dac.linkResource(status);
  }
  bool anyReserved() {
    // Covers the timing controller's leaf as well as the DACs' leaves. refusing_ is not in pools_
    // and is not asked.
    for (auto& pool : pools_)
      if (isReserved(pool) != 0) return true;
    return false;
  }

  // Members are destroyed in reverse order, so the leaves go before the timing fake and the DACs
  // they point to, and those go before the log they write to.
  tStatus2 status_;
  std::string log_;
  std::deque<tLoggingDAC> dacs_;
  tLoggingTiming timing_{log_};
  nKOSVA::tSyncAtomicU32 outstanding_;
  std::deque<tCountedLeafPool<nOBMOD100::tObject>> pools_;
  tRefusingLeaf refusing_;
  std::deque<nRSLAY100::tGeneralIdentifier> identifiers_;
  nRSLAY110::tSoftwareActionStream events_;
  nRSLAY100::tRuntimeFacade facade_;
  nRSLAY100::tSupervisorMap map_;
};

TEST_F(AORefactorSupervisorsTest, TheDACGroupCommitsAllOrNoneAndUncommitsEveryChannel) {
  tAO_DACSupervisor dac;
  tStatus2 status;
  bringUp(dac, 3, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(dac.getState(), 40);
  // Bringing the group up configures each DAC exactly once, in channel order, and commits nothing
  // yet.
  EXPECT_EQ(log_, "f0 f1 f2 ");
  ASSERT_NE(dac.getChannelTable(status), nullptr);
  EXPECT_EQ(dac.getChannelTable(status)->count, 3u);
  EXPECT_EQ(dac.getChannelTable(status)->dacs[2], &dacs_[2]);
  EXPECT_EQ(dacs_[1].config_.outputMode, 1);

  // A commit failing on the third channel uncommits the second, then the first.
  log_.clear();
  dacs_[2].failCommit = kFault;
  tStatus2 commit;
  dac.control(nRSLAY100::kCommit, nullptr, nullptr, commit);
  EXPECT_EQ(commit.getCode(), kFault);
  // Channel 2 shows its attempt, c2, but no u2: a channel whose own commit failed is not
  // uncommitted. Those that succeeded are undone in reverse order, and the group stays in state
  // 40, from which the next commit is accepted.
  EXPECT_EQ(log_, "c0 c1 c2 u1 u0 ");
  EXPECT_EQ(dac.getState(), 40);

  dacs_[2].failCommit = 0;
  tStatus2 again;
  dac.control(nRSLAY100::kCommit, nullptr, nullptr, again);
  EXPECT_EQ(dac.getState(), 50);
  // Start is refused before any channel hears of it.
  log_.clear();
  tStatus2 start;
  dac.control(nRSLAY100::kStart, nullptr, nullptr, start);
  EXPECT_EQ(start.getCode(), -50256);
  EXPECT_EQ(dac.getState(), 50);
  EXPECT_EQ(log_, "");
  // An uncommit reaches every channel although the second fails.
  dacs_[1].failUncommit = kFault;
  tStatus2 uncommit;
  dac.control(nRSLAY100::kUncommit, nullptr, nullptr, uncommit);
  EXPECT_EQ(uncommit.getCode(), kFault);
  // The u2 proves that the error of channel 1 is not handed on. The fake logs nothing on a fatal
  // status, so the group has to call each channel with a status that is still good and report the
  // failure afterwards.
  EXPECT_EQ(log_, "u0 u1 u2 ");
  // The switch reaches the first channel only; a cancel every channel.
  log_.clear();
  tStatus2 other;
  dac.control(tAO_DACSupervisor::kSwitchOn, nullptr, nullptr, other);
  dac.control(tAO_DACSupervisor::kSwitchOff, nullptr, nullptr, other);
  dac.requestCancel(other);
  EXPECT_EQ(log_, "s1-0 s0-0 x0 x1 x2 ");
  EXPECT_EQ(other.getCode(), 0);
}

TEST_F(AORefactorSupervisorsTest, ARedeployedGroupReconfiguresItsDACsButKeepsItsLength) {
  tAO_DACSupervisor dac;
  tStatus2 status;
  bringUp(dac, 2, status);
  log_.clear();
  tAORefactorDACSettings same = channels(2);
  // Only channel 1 is changed, yet both DACs are configured again: a deploy on a reserved group
  // passes the whole list on, not just the differences.
  same.channels[1].config.polarity = 0;
  dac.deploy(&same, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(log_, "f0 f1 ");
  EXPECT_EQ(dacs_[1].config_.polarity, 0);
  // Another length would strand reserved DACs: refused, nothing changes.
  const tAORefactorDACSettings longer = channels(3);
  tStatus2 refused;
  dac.deploy(&longer, refused);
  EXPECT_EQ(refused.getCode(), -50150);
  EXPECT_EQ(dac.getChannelTable(status)->count, 2u);
  // The resources are unlinked before they are released, the reverse of the way up. Once released,
  // the group has no channel table, and with no DACs held its length is free to change.
  dac.unlinkResource(status);
  dac.releaseResource(status);
  EXPECT_FALSE(anyReserved());
  EXPECT_EQ(dac.getChannelTable(status), nullptr);
  // Released, any length is taken.
  dac.deploy(&longer, status);
  EXPECT_EQ(status.getCode(), 0);
  // A channel that names no DAC, or whose pool refuses without an error, gives back those reserved
  // before it; the group holds none.
  add("AO_DAC", 7, &refusing_);
  // Two ways for the second channel to fail after the first has been reserved. AOTiming 0 exists
  // but is not a DAC, giving -89000; AO_DAC 7 leads to the refusing leaf, whose silent null has to
  // become -50004.
  struct tCase {
    const char* name;
    u32 number;
    i32 code;
  };
  for (const tCase& c : {tCase{"AOTiming", 0, -89000}, tCase{"AO_DAC", 7, -50004}}) {
    tAORefactorDACSettings second = channels(2);
    second.channels[1].identifier.setText(c.name, status);
    second.channels[1].identifier.setNumber(c.number);
    dac.deploy(&second, status);
    // The failure gets its own status, so that the next round can still deploy through the shared
    // one.
    tStatus2 failed;
    dac.reserveResource(failed);
    EXPECT_EQ(failed.getCode(), c.code) << c.name;
    EXPECT_FALSE(anyReserved());
    EXPECT_EQ(dac.getChannelTable(status), nullptr);
  }

  // No channels: control has no DAC to drive, and opens no guard.
  tAO_DACSupervisor empty;
  const tAORefactorDACSettings none = channels(0);
  tStatus2 s;
  empty.initialize(&none, &facade_, s);
  empty.control(tAO_DACSupervisor::kSwitchOn, nullptr, nullptr, s);
  EXPECT_EQ(s.getCode(), -50004);
  EXPECT_EQ(empty.getState(), 10);
}

TEST_F(AORefactorSupervisorsTest, TheTimingSupervisorChangesTheIntervalOnlyWhileRunning) {
  tAOTimingControllerSupervisor timing;
  tOutputTimingControllerSettings settings;
  tStatus2 status;
  settings.identifier.setText("AOTiming", status);
  settings.timing.runtimeValue = 50;
  timing.initialize(&settings, &facade_, status);
  timing.link(map_, status);
  timing.reserveResource(status);
  // The configured value of 50 is on the controller as soon as it is reserved, before linkResource
  // or a commit.
  EXPECT_EQ(timing_.interval, 50u);
  timing.linkResource(status);
  timing.control(nRSLAY100::kCommit, nullptr, nullptr, status);
  ASSERT_EQ(status.getCode(), 0);
  // The value is written into one block, and a second block is made from its bytes for the command
  // to read, so writing and reading do not share a position.
  auto block = [](u32 value) {
    tControlParameterBlock in(4);
    i32 code = 0;
    in.writeU32(value, code);
    return tControlParameterBlock(std::span<const u8>(in.getData(), in.getSize()));
  };
  tControlParameterBlock in = block(77);
  tControlParameterBlock out(4);
  timing.control(tAOTimingControllerSupervisor::kSetUpdateInterval, &in, &out, status);
  EXPECT_EQ(timing_.interval, 50u);  // committed, not running
  // A change that comes too early is no error. The output block carries a 32-bit 0 for "not
  // applied" and the status stays good; once running, the same request gives 1 and the interval
  // becomes 77.
  EXPECT_EQ(std::vector<u8>(out.getData(), out.getData() + out.getSize()), (std::vector<u8>{0, 0, 0, 0}));
  timing.control(nRSLAY100::kArm, nullptr, nullptr, status);
  timing.control(nRSLAY100::kStart, nullptr, nullptr, status);
  tControlParameterBlock in2 = block(77);
  tControlParameterBlock out2(4);
  timing.control(tAOTimingControllerSupervisor::kSetUpdateInterval, &in2, &out2, status);
  EXPECT_EQ(timing_.interval, 77u);
  i32 code = 0;
  tControlParameterBlock read(std::span<const u8>(out2.getData(), out2.getSize()));
  EXPECT_EQ(read.readU32(code), 1u);
  // Twelve bytes hold a 64-bit count followed by a 32-bit value. The count the fake supplies,
  // 0x123456789, does not fit in 32 bits, so a truncated read or write would show.
  tControlParameterBlock count(12);
  timing.control(tAOTimingControllerSupervisor::kGetUpdateCount, nullptr, &count, status);
  tControlParameterBlock counted(std::span<const u8>(count.getData(), count.getSize()));
  EXPECT_EQ(counted.readU64(code), 0x123456789u);
  EXPECT_EQ(counted.readU32(code), 0u);
  // The missing input block is tried with a separate status, which leaves the shared one able to
  // prove that everything else succeeded.
  tStatus2 missing;
  timing.control(tAOTimingControllerSupervisor::kSetUpdateInterval, nullptr, &out, missing);
  EXPECT_EQ(missing.getCode(), -50004);
  EXPECT_EQ(status.getCode(), 0);
  // One commit, one arm and one start in all: neither the commands nor the request without a block
  // reached the controller as a change of state.
  EXPECT_EQ(log_, "C A G ");

  // Settings that refuse the commit keep it from the controller.
  tAOTimingControllerSupervisor refusing;
  settings.commitRefused = 1;
  settings.runtimeAccessDisabled = 1;
  tStatus2 s;
  refusing.initialize(&settings, &facade_, s);
  tStatus2 commit;
  refusing.control(nRSLAY100::kCommit, nullptr, nullptr, commit);
  EXPECT_EQ(commit.getCode(), -201025);
  tControlParameterBlock disabled(12);
  refusing.control(tAOTimingControllerSupervisor::kGetUpdateCount, nullptr, &disabled, s);
  EXPECT_EQ(s.getCode(), -50004);  // nothing reserved
}

TEST_F(AORefactorSupervisorsTest, TheWaitSupervisorWaitsThroughItsCodesAndACancelEndsTheWait) {
  tAOTimingControllerSupervisor timing;
  tOutputTimingControllerSettings timingSettings;
  tStatus2 status;
  timingSettings.identifier.setText("AOTiming", status);
  timing.initialize(&timingSettings, &facade_, status);
  // The key under which the timing supervisor is entered has to equal
  // timingControllerSupervisorKey in the wait settings, and the entry must exist before wait.link
  // looks it up.
  map_.add(5, &timing, status);
  tAOWaitForNextSampleClockSupervisor wait;
  tAOWaitForNextSampleClockSettings settings;
  settings.pollingWait = 0;
  settings.timingControllerSupervisorKey = 5;
  wait.initialize(&settings, &facade_, status);
  timing.link(map_, status);
  wait.link(map_, status);
  timing.reserveResource(status);
  wait.reserveResource(status);
  // Not yet linked to the controller: the wait has nothing to wait on.
  tStatus2 unlinked;
  wait.control(tAOWaitForNextSampleClockSupervisor::kWait, nullptr, nullptr, unlinked);
  EXPECT_EQ(unlinked.getCode(), -50004);
  wait.linkResource(status);
  wait.control(nRSLAY100::kCommit, nullptr, nullptr, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(timing_.listener, wait.getPrimitive());
  wait.control(nRSLAY100::kArm, nullptr, nullptr, status);
  tStatus2 started;
  wait.control(nRSLAY100::kStart, nullptr, nullptr, started);
  // A wait supervisor has no start of its own. The refusal leaves it armed, in state 60, where its
  // wait codes still work, as the following waits show.
  EXPECT_EQ(started.getCode(), -50256);
  EXPECT_EQ(wait.getState(), 60);

  tStatus2 cancelled;
  // The cancel may run before the thread has entered its wait. The same code is expected in either
  // order, so a cancel must also end a wait that begins after it. The join comes before cancelled
  // is read, as the thread writes to it.
  std::thread waiter(
      [&] { wait.control(tAOWaitForNextSampleClockSupervisor::kWait, nullptr, nullptr, cancelled); });
  tStatus2 cancel;
  wait.requestCancel(cancel);
  waiter.join();
  EXPECT_EQ(cancelled.getCode(), -88709);

  // A clock ends the wait; through iSampleClockWaiter as well.
  wait.control(nRSLAY100::kArm, nullptr, nullptr, status = tStatus2());
  // Expecting 0 here also shows that the earlier cancel does not linger: after arming again, only
  // a clock may end the wait.
  tStatus2 clocked;
  std::atomic<bool> done{false};
  // The clock is signalled over and over because a single signal could come before the wait has
  // begun and be lost. The loop ends only once the wait has returned, and the flag is atomic as
  // two threads use it.
  std::thread clock([&] {
    while (!done) timing_.listener->sampleClockOccurred();
  });
  static_cast<iSampleClockWaiter&>(wait).waitForNextSampleClock(clocked);
  done = true;
  clock.join();
  EXPECT_EQ(clocked.getCode(), 0);

  // With the wait disabled code 401 only changes the time-out.
  settings.waitDisabled = 1;
  wait.deploy(&settings, status);
  tControlParameterBlock in(4);
  i32 code = 0;
  in.writeU32(250, code);
  tControlParameterBlock timeout(std::span<const u8>(in.getData(), in.getSize()));
  // No clock thread runs any more, so a wait that was not really disabled could not end with 0
  // here. The time-out of 250 is stored all the same.
  tStatus2 quick;
  wait.control(tAOWaitForNextSampleClockSupervisor::kWaitWithTimeout, &timeout, nullptr, quick);
  EXPECT_EQ(quick.getCode(), 0);
  EXPECT_EQ(wait.getPrimitive()->getTimeout(), 250u);
  wait.control(nRSLAY100::kUncommit, nullptr, nullptr, status);
  // The primitive is the controller's listener only while committed. It has to be taken off before
  // releaseResource drops the primitive, or the controller would go on signalling an object that
  // is gone.
  EXPECT_EQ(timing_.listener, nullptr);
  wait.unlinkResource(status);
  wait.releaseResource(status);
  EXPECT_EQ(wait.getPrimitive(), nullptr);
  EXPECT_EQ(status.getCode(), 0);
}

// One combination of transfer factory and strobe settings, with the exact log that two samples on
// two channels must leave.
struct tImmediateCase {
  const char* factory;
  u32 strobeAfterEachSample, strobeSuppressed;
  const char* written;
};

class AOImmediateTest : public AORefactorSupervisorsTest,
                        public ::testing::WithParamInterface<tImmediateCase> {};

TEST_P(AOImmediateTest, SamplesReachTheBoardAsTheFactoryAndStrobeSettingsSay) {
  // The settings name the factory by its class name, so both classes are registered before
  // reserveResource looks one up.
  tRegistered<nACQPM::tAOImmedTransferPrimitiveFactory> dacFactory;
  tRegistered<nACQPM::tAOImmedUsingFIFOTransferPrimitiveFactory> fifoFactory;
  tStatus2 status;
  tAO_DACSupervisor dac;
  bringUp(dac, 2, status);
  map_.add(1, &dac, status);
  tAOTimingControllerSupervisor timing;
  tOutputTimingControllerSettings timingSettings;
  timingSettings.identifier.setText("AOTiming", status);
  timing.initialize(&timingSettings, &facade_, status);
  // The controller is reserved before the immediate transfer links its resources, since the
  // transfer takes what it needs for the FIFO and the strobe from this supervisor.
  timing.reserveResource(status);
  map_.add(2, &timing, status);

  tAOImmedTransferSupervisor immediate;
  tAOImmedTransferSettings settings;
  settings.sampleStride = 1;
  settings.strobeAfterEachSample = GetParam().strobeAfterEachSample;
  settings.strobeSuppressed = GetParam().strobeSuppressed;
  settings.dacSupervisorKey = 1;
  settings.timingControllerSupervisorKey = 2;
  settings.factoryClassName.set(GetParam().factory);
  immediate.initialize(&settings, &facade_, status);
  immediate.link(map_, status);
  immediate.reserveResource(status);
  immediate.linkResource(status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_TRUE(events_.isRegistered(nRSLAY110::kEventKindDone));
  // Bringing up the DACs left "f0 f1 " in the log; it is cleared so that only the write is
  // compared.
  log_.clear();
  const u8 samples[] = {1, 2, 3, 4};
  // The count is in samples per channel: four one-byte codes on two channels are two samples. They
  // are interleaved, so channel 0 gets 1 and 3 and channel 1 gets 2 and 4.
  EXPECT_EQ(immediate.getOutputStream(status)->write(2, 0, samples, nullptr, status), 2u);
  EXPECT_EQ(log_, GetParam().written);
  immediate.control(nRSLAY100::kStop, nullptr, nullptr, status);
  // The stop adds exactly one action to the event stream. The done event stays registered from
  // bring-up until the release.
  EXPECT_EQ(events_.getActions().size(), 1u);
  tStatus2 commit;
  immediate.control(nRSLAY100::kCommit, nullptr, nullptr, commit);
  EXPECT_EQ(commit.getCode(), -50256);
  immediate.unlinkResource(status);
  immediate.releaseResource(status);
  EXPECT_FALSE(events_.isRegistered(nRSLAY110::kEventKindDone));
  EXPECT_EQ(immediate.getOutputStream(status), nullptr);
  EXPECT_EQ(status.getCode(), 0);
}

// The first row sends each sample for both channels to the FIFO as one block, the others write DAC
// by DAC. A "t" is the strobe after a sample. The third row sets both strobe flags and expects no
// "t", so suppression wins over strobing after each sample.
INSTANTIATE_TEST_SUITE_P(
    AORefactor, AOImmediateTest,
    ::testing::Values(
        tImmediateCase{"nACQRT100::tAOImmedUsingFIFOTransferPrimitiveFactory", 1, 0, "F12 t F34 t "},
        tImmediateCase{"nACQRT100::tAOImmedTransferPrimitiveFactory", 1, 0, "w0:1 w1:2 t w0:3 w1:4 t "},
        tImmediateCase{"nACQRT100::tAOImmedTransferPrimitiveFactory", 1, 1, "w0:1 w1:2 w0:3 w1:4 "},
        tImmediateCase{"nACQRT100::tAOImmedTransferPrimitiveFactory", 0, 0, "w0:1 w1:2 w0:3 w1:4 "}));

TEST_F(AORefactorSupervisorsTest, TheImmediateWriteStopsAtAFailingDACAndAFactoryMustBeOne) {
  tRegistered<nACQPM::tAOImmedTransferPrimitiveFactory> dacFactory;
  // Registered on purpose: its name can then be found, and the factory lookup fails on the type
  // with -89000 instead of on an unknown name.
  tRegistered<tAO_DACSupervisor> notAFactory;
  tStatus2 status;
  tAO_DACSupervisor dac;
  bringUp(dac, 1, status);
  map_.add(1, &dac, status);
  tAOImmedTransferSupervisor immediate;
  tAOImmedTransferSettings settings;
  settings.sampleStride = 1;
  settings.dacSupervisorKey = 1;
  settings.doneEventInhibit = 1;
  settings.factoryClassName.set("nACQRT100::tAOImmedTransferPrimitiveFactory");
  immediate.initialize(&settings, &facade_, status);
  immediate.link(map_, status);
  immediate.reserveResource(status);
  nSTRMA100::iOutputStream* stream = immediate.getOutputStream(status);
  // Before linkResource there is no channel table.
  const u8 samples[] = {1, 2, 3, 4, 5};
  tStatus2 early;
  EXPECT_EQ(stream->write(5, 0, samples, nullptr, early), 0u);
  EXPECT_EQ(early.getCode(), -50004);
  immediate.linkResource(status);
  // The early write never reached the DAC, so its counter is still 0. Of the five samples, 1 and 2
  // are written and the third fails, and write() returns 2, the samples that got through, together
  // with the error.
  dacs_[0].failWrite = 3;
  tStatus2 failed;
  EXPECT_EQ(stream->write(5, 0, samples, nullptr, failed), 2u);
  EXPECT_EQ(failed.getCode(), kFault);
  tStatus2 refused;
  EXPECT_EQ(stream->rejectUnsupported(refused), 0u);
  EXPECT_EQ(refused.getCode(), -200454);
  immediate.control(nRSLAY100::kStop, nullptr, nullptr, status);
  // With doneEventInhibit set, a stop adds no action, where the same stop in the parameterized
  // test adds one.
  EXPECT_EQ(events_.getActions().size(), 0u);
  EXPECT_EQ(status.getCode(), 0);
  immediate.unlinkResource(status);
  immediate.releaseResource(status);

  for (const char* name : {"nACQRT100::tAO_DACSupervisor", "nACQRT100::tNoSuchFactory"}) {
    tAOImmedTransferSupervisor other;
    settings.factoryClassName.set(name);
    tStatus2 s;
    other.initialize(&settings, &facade_, s);
    other.reserveResource(s);
    // For the unregistered name only some error is required; the exact code is checked just for
    // the class that exists but is no factory.
    EXPECT_NE(s.getCode(), 0) << name;
    if (std::string(name) == "nACQRT100::tAO_DACSupervisor") {
      EXPECT_EQ(s.getCode(), -89000);
    }
    EXPECT_EQ(other.getOutputStream(s), nullptr);
  }
}

// The coordination library's peers of the DMA transfer: a channel supervisor whose channel is a real
// one of a board built no further, and a coordinator whose sink keeps each report.
class tNoChannels final : public nDMACO100::iDMAChannelProvider {
 public:
  nDMACO100::tDMAChannel* reserveChannel(u32, tStatus2&) override { return nullptr; }
  void releaseChannel(nDMACO100::tDMAChannel*&, tStatus2&) override {}
  u64 connectHandler(nDMACO100::tDMAChannel&, nDMACO100::iDMAChannelInterruptHandler&, tStatus2&) override {
    return 0;
  }
  void disconnectHandler(u64&, tStatus2&) override {}
};

class tChannelSupervisor final
    : public nOBMOD100::tClassHead<
          tChannelSupervisor, "nTest::tChannelSupervisor",
          nRSLAY100::tPlainSupervisor<nACQTEST::tBulkPeerSettings, nDMACO100::iDMAChannelSupervisor>> {
 public:
  nDMACO100::tDMAChannel* getChannel(tStatus2&) override { return &channel; }
  u32 getChannelNumber(tStatus2&) override { return 3; }

  // The declaration order is needed: the bus is built on the window, and the channel on the
  // provider and the bus, so each exists before its user and is destroyed after it.
  nACQTEST::tRecordingWindow window;
  nBUSDV100::tBus bus{window};
  tNoChannels provider;
  nDMACO100::tDMAChannel channel{provider, bus, 3, 0x800};
};

class tReportingSink final : public nDMACO100::iCompletionSink {
 public:
  // Every call is kept, including repeated ones, so a test can prove that a run was reported once
  // and not merely that it was reported.
  void complete(const tStatus2& outcome, tStatus2&) override { reports.push_back(outcome.getCode()); }
  void setSampleSource(nDMACO100::iSampleSource*, tStatus2&) override {}
  void setDataMovementObserver(nDMACO100::iCoordinatorDataMovementCompleteObserver*, tStatus2&) override {}
  void setPipe(nDMACO100::iTransferPipe*, tStatus2&) override {}
  void setEndpointIndex(u32, tStatus2&) override {}
  std::vector<i32> reports;
};

class tCoordinatorSupervisor final
    : public nOBMOD100::tClassHead<
          tCoordinatorSupervisor, "nTest::tCoordinatorSupervisor",
          nRSLAY100::tPlainSupervisor<nACQTEST::tBulkPeerSettings,
                                      nDMACO100::iDMATransferCoordinatorSupervisor>> {
 public:
  nDMACO100::iCompletionSink* getCompletionSink(tStatus2&) override { return &sink; }
  tReportingSink sink;
};

// A rival for the channel's first-transfer record. It does nothing when signalled, as only its
// registration is of interest.
struct tOtherTarget final : nDMACO100::iDMACompletionTarget {
  void signalFirstTransfer() override {}
};

TEST_F(AORefactorSupervisorsTest, TheDMATransferLinksItsPeersRunsItsPrimitiveAndReportsEachRunOnce) {
  nKOSVA::tManualClock clock;
  // The override is declared after the clock it refers to and so ends before it.
  nKOSVA::tClockOverride override(clock);
  tStatus2 status;
  tAOTimingControllerSupervisor timing;
  tOutputTimingControllerSettings timingSettings;
  timingSettings.identifier.setText("AOTiming", status);
  timing.initialize(&timingSettings, &facade_, status);
  tChannelSupervisor channel;
  tCoordinatorSupervisor coordinator;
  map_.add(5, &timing, status);
  map_.add(6, &channel, status);
  map_.add(7, &coordinator, status);
  tAO_DMATransferSupervisor dma;
  tOutputDMATransferSettings settings;
  settings.waitForNotification = 1;
  settings.dmaChannelSupervisorKey = 6;
  settings.transferCoordinatorSupervisorKey = 7;
  settings.timingControllerSupervisorKey = 6;
  dma.initialize(&settings, &facade_, status);
  // The timing key names the channel supervisor.
  tStatus2 wrong;
  dma.link(map_, wrong);
  EXPECT_EQ(wrong.getCode(), -89000);
  settings.timingControllerSupervisorKey = 5;
  // The failed link leaves the supervisor able to take corrected settings and to be linked again
  // without starting over.
  dma.deploy(&settings, status);
  dma.link(map_, status);
  dma.reserveResource(status);
  ASSERT_NE(dma.getPrimitive(), nullptr);
  EXPECT_EQ(dma.getPrimitive()->getConfig().waitForFirstTransfer, 1u);
  // The timing supervisor holds no controller yet: there is no FIFO to hand the channel to.
  tStatus2 unreserved;
  dma.linkResource(unreserved);
  EXPECT_EQ(unreserved.getCode(), -50004);
  // Once the controller is reserved, the same linkResource call succeeds, so the failed attempt
  // must not have left a half-made link. The FIFO then learns channel number 3 from the channel
  // supervisor.
  timing.reserveResource(status);
  dma.linkResource(status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(timing_.fifo.channelIndex, 3u);

  dma.control(nRSLAY100::kCommit, nullptr, nullptr, status);
  // Commit makes the primitive both the owner of the FIFO and the listener for the controller's
  // stop; uncommit has to clear both, as checked further down.
  EXPECT_EQ(timing_.fifo.owner.load(), dma.getPrimitive());
  EXPECT_EQ(timing_.stopListener.load(), dma.getPrimitive());
  // The channel holds the primitive's first-transfer record, so it takes no other.
  tOtherTarget other;
  tStatus2 taken;
  channel.channel.registerCompletion({nDMACO100::kCompletionFirstTransfer, &other}, taken);
  EXPECT_EQ(taken.getCode(), -50103);
  dma.control(nRSLAY100::kArm, nullptr, nullptr, status);
  tStatus2 early;
  dma.control(nRSLAY100::kStart, nullptr, nullptr, early);
  // No data has moved yet, so the start gives up with -50400 but stays armed in state 60. After
  // the first-transfer signal the same start goes through without arming again.
  EXPECT_EQ(early.getCode(), -50400);
  EXPECT_EQ(dma.getState(), 60);
  dma.getPrimitive()->signalFirstTransfer();  // as the channel does after its first block
  dma.control(nRSLAY100::kStart, nullptr, nullptr, status);
  dma.control(nRSLAY100::kStop, nullptr, nullptr, status);
  dma.control(nRSLAY100::kStop, nullptr, nullptr, status);
  // Two stops, one report: the second stop finds the run already reported and must not report it
  // again.
  EXPECT_EQ(coordinator.sink.reports, (std::vector<i32>{200010}));
  dma.control(nRSLAY100::kDisarm, nullptr, nullptr, status);
  dma.control(nRSLAY100::kUncommit, nullptr, nullptr, status);
  EXPECT_EQ(timing_.fifo.owner.load(), nullptr);
  EXPECT_EQ(timing_.stopListener.load(), nullptr);
  // The registration refused with -50103 while committed now succeeds, which proves that uncommit
  // gave the record back. It is removed again at once, since the channel outlives the local
  // target.
  channel.channel.registerCompletion({nDMACO100::kCompletionFirstTransfer, &other}, status);
  channel.channel.unregisterCompletion({nDMACO100::kCompletionFirstTransfer, &other}, status);
  EXPECT_EQ(log_, "h1 h0 ");  // held from arm until the first data moved
  tStatus2 unknown;
  dma.control(300, nullptr, nullptr, unknown);
  EXPECT_EQ(unknown.getCode(), -50256);

  dma.unlinkResource(status);
  EXPECT_EQ(timing_.fifo.channelIndex, 0xFFFFFFFFu);
  dma.releaseResource(status);
  EXPECT_EQ(dma.getPrimitive(), nullptr);
  dma.unlink(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(dma.getState(), 10);
}

TEST_F(AORefactorSupervisorsTest, TheInterruptTransferFeedsTheFIFOFromTheTaskBufferAndReportsToIt) {
  tRegistered<tAOTimingControllerSupervisor> timingClass;
  tRegistered<tOutputTimingControllerSettings> timingSettingsClass;
  tRegistered<tAOInterruptTransferSupervisor> transferClass;
  tRegistered<tAOInterruptTransferSettings> transferSettingsClass;
  tRegistered<nACQPM::tAOInterruptTransferPrimitiveFactory> factoryClass;
  tRegistered<tAO_DACSupervisor> notAFactory;
  // Builds a task of three supervisors under keys 0, 1 and 2. The transfer finds the timing
  // controller and the buffer through keys 0 and 1, so these must match the numbers the settings
  // are written with. The factory name is a parameter so that the same task can also be built to
  // fail.
  auto addTask = [](nRSLAY100::tTaskRunner& runner, const char* factory, tStatus2& status) {
    tOutputTimingControllerSettings timing;
    timing.identifier.setText("AOTiming", status);
    runner.addSupervisor("nACQRT100::tAOTimingControllerSupervisor", nACQTEST::written(timing, 0), status);
    nSTRMA100::tOutputBufferSettings buffer;
    // The eight bytes hold four samples of two bytes, and each byte equals its position. The first
    // fill of two samples is thus 0123 and the next pass 4567, which the log shows directly.
    for (u8 b = 0; b < 8; ++b) buffer.data.pushBack(b);
    runner.addSupervisor("nSTRMA100::tOutputBufferSupervisor", nACQTEST::written(buffer, 1), status);
    tAOInterruptTransferSettings transfer;
    transfer.totalSamples = 4;
    transfer.samplesPerPass = 2;
    transfer.maxSamplesPerInterrupt = 10;
    transfer.firstFillSamples = 2;
    transfer.timingControllerSupervisorKey = 0;
    transfer.outputBufferSupervisorKey = 1;
    transfer.factoryClassName.set(factory);
    runner.addSupervisor("nACQRT100::tAOInterruptTransferSupervisor", nACQTEST::written(transfer, 2), status);
  };
  tStatus2 status;
  nRSLAY100::tTaskRunner runner(status);
  addTask(runner, "nACQRT100::tAOInterruptTransferPrimitiveFactory", status);
  runner.start(status);
  ASSERT_EQ(status.getCode(), 0);
  // The prefill reaches the FIFO at arm; start lets the FIFO ask for the rest.
  EXPECT_EQ(log_, "C A F0123 G on ");
  ASSERT_NE(timing_.fifo.dataListener, nullptr);
  // The fake lets the FIFO ask once. That fill moves the last two samples, and with nothing left
  // to send the transfer turns the request off, hence "off" after F4567.
  timing_.fifo.requestsLeft = 1;
  EXPECT_EQ(timing_.fifo.dataListener->fillFIFO(), 1u);
  EXPECT_EQ(log_, "C A F0123 G on F4567 off ");
  // Codes the transfer does not know pass without effect.
  tStatus2 unknown;
  runner.getMap().find(2)->control(300, nullptr, nullptr, unknown);
  EXPECT_EQ(unknown.getCode(), 0);
  runner.stop(status);
  EXPECT_EQ(status.getCode(), 0);
  // Stopped before the timing controller said the generation was complete.
  tStatus2 outcome;
  // A time of 0 means that the report must already be there: stopping the runner delivers the
  // outcome to the buffer before it returns. The buffer supervisor can still be found in the map
  // after the stop.
  EXPECT_TRUE(
      nOBMOD100::cast<nSTRMA100::tOutputBufferSupervisor>(runner.getMap().find(1))->waitFinished(0, outcome));
  EXPECT_EQ(outcome.getCode(), 200010);
  EXPECT_EQ(timing_.fifo.dataListener, nullptr);
  EXPECT_EQ(timing_.fifo.owner.load(), nullptr);
  EXPECT_EQ(nOBMOD100::cast<tAOInterruptTransferSupervisor>(runner.getMap().find(2))->getPrimitive(),
            nullptr);

  // Each allocation of a start fails in turn: the start reports it and the stop leaves nothing behind.
  nACQTEST::failEachAllocationOfStart(
      [&](nRSLAY100::tTaskRunner& task, tStatus2& s) {
        // The task is built anew for every attempt, so each start begins without traces of the
        // failed one before.
        addTask(task, "nACQRT100::tAOInterruptTransferPrimitiveFactory", s);
      },
      [&](u64 n) { EXPECT_FALSE(anyReserved()) << n; });

  // A factory name whose class makes no interrupt transfer primitives.
  nRSLAY100::tTaskRunner wrong(status);
  // The class is registered above and found by its name, so the start fails because it is not a
  // factory. The timing controller belongs to this task too, and must not stay reserved after the
  // refusal.
  addTask(wrong, "nACQRT100::tAO_DACSupervisor", status);
  tStatus2 refused;
  wrong.start(refused);
  EXPECT_EQ(refused.getCode(), -89000);
  EXPECT_FALSE(anyReserved());
}

}  // namespace
}  // namespace nTest
