/*
 * Runs a task runner against scripted supervisors that log their operations in a shared journal,
 * then compares the journal with the order of steps the runner must keep. A test serializes
 * settings into bytes, the runner rebuilds them and hands them to a supervisor, and those settings
 * decide where that supervisor fails and which peer it looks up. The journal and the flags beside
 * it are globals, so the fixture resets them before a test, and the cancel test does so again for
 * each case. The last tests leave the runner out and exercise the control parameter block and the
 * software action stream directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/kosva/memory.h"
#include "platform/obmod/tByteStream.h"
#include "platform/rslay/supervisorCodes.h"
#include "platform/rslay/tControlParameterBlock.h"
#include "platform/rslay/tTaskRunner.h"

namespace {

using namespace nRSLAY100;
using nOBMOD100::iObjectReader;
using nOBMOD100::iObjectWriter;

// Has no lock. The driving thread appends to it, and so does a cancelling thread through
// requestCancel, so it depends on the runner keeping those two apart.
std::vector<std::string> journal;
// The operation during which the scripted supervisor waits a while for a cancel from another thread
// (the first to come; set on the driving thread); whether it is waiting, whether one of its operations
// is under way, and whether a cancel ran.
std::string slowOperation;
// Tells the cancelling thread that the slow operation has begun. run clears it again by itself,
// which is why SetUp leaves it alone.
std::atomic<bool> slowing{false};
// Read by requestCancel to tell whether the cancel came in the middle of an operation.
std::atomic<bool> operating{false};
// Ends the slow operation's wait early. SetUp must clear it, or the next slow operation would not
// wait at all.
std::atomic<bool> cancelled{false};

// Settings that tell the scripted supervisor which operation fails, with which code, and which peer
// it links to.
class tScriptSettings
    : public nOBMOD100::tClassHead<tScriptSettings, "test::tScriptSettings", tPrimitiveSettings> {
 public:
  // The order of the fields here is the stream format: own fields first, then the base, which
  // carries the primitive id. readExternal must follow the same order.
  void writeExternal(iObjectWriter& writer, i32& status) const override {
    writer.writeByteVector({reinterpret_cast<const u8*>(failAt.data()), failAt.size()}, status);
    writer.writeI32(failCode, status);
    writer.writeU32(peer, status);
    writeBase(writer, status);
  }
  void readExternal(iObjectReader& reader, i32& status) override {
    const auto text = reader.readByteVector(status);
    failAt.assign(text.begin(), text.end());
    failCode = reader.readI32(status);
    peer = reader.readU32(status);
    readBase(reader, status);
  }
  // Cloning is not needed here, because the supervisor keeps its settings by plain assignment in
  // initialize.
  nOBMOD100::tObject* clone(i32&) const override { return nullptr; }

  // Compared with the operation names given to run. The extra value "declineArm" is no operation:
  // control checks for it and refuses the arm code.
  std::string failAt;
  i32 failCode = 0;
  // 0xFFFFFFFF means no peer, and link then skips its lookup.
  u32 peer = 0xFFFFFFFF;
};

// Writes each operation into the journal as "<id> <operation>" and fails the one its settings name.
class tScriptSupervisor
    : public nOBMOD100::tClassHead<tScriptSupervisor, "test::tScriptSupervisor", iPrimitiveSupervisor> {
 public:
  // Keeps a copy of the settings, so later operations do not depend on how long the caller's
  // object lives. The id used in journal entries comes from this copy, so initialize has to run
  // before any other operation.
  void initialize(const tPrimitiveSettings* settings, iRuntimeFacade* facade, tStatus2& status) override {
    settings_ = *nOBMOD100::cast<tScriptSettings>(settings);
    i32 code = 0;
    // The facade hands out the event stream by class. It is kept because control later reports the
    // end of the task through it.
    events_ = nOBMOD100::cast<nRSLAY110::iSoftwareActionStreamWritable>(
        facade->getObject(nRSLAY110::iSoftwareActionStreamWritable::staticGetClass(code)));
    run("initialize", status);
  }
  void deploy(const tPrimitiveSettings*, tStatus2& status) override { run("deploy", status); }
  // A peer has to be in the map by the time links are made. If it is not, the error is raised
  // before run is called, and run journals nothing under a fatal status.
  void link(iPrimitiveSupervisorMap& map, tStatus2& status) override {
    if (settings_.peer != 0xFFFFFFFF && map.find(settings_.peer) == nullptr) status.raise(-50004);
    run("link", status);
  }
  void reserveResource(tStatus2& status) override { run("reserve", status); }
  void linkResource(tStatus2& status) override { run("linkResource", status); }
  void unlinkResource(tStatus2& status) override { run("unlinkResource", status); }
  void releaseResource(tStatus2& status) override { run("release", status); }
  void unlink(tStatus2& status) override { run("unlink", status); }
  // Turns a control code into an operation name. The table is indexed by the code itself, so
  // commit, start, stop and uncommit have to stay the codes 1 to 4; arm and disarm lie outside it
  // and are told apart by hand.
  void control(u32 code, iControlParameterBlock* in, iControlParameterBlock* out, tStatus2& status) override {
    EXPECT_TRUE(in != nullptr && out != nullptr);
    const char* names[] = {"", "commit", "start", "stop", "uncommit"};
    // Declining returns before run, so a declined arm leaves no entry in the journal.
    if (code == kArm && settings_.failAt == "declineArm") {
      status.raise(-50256);
      return;
    }
    // A code above kUncommit that is not kArm is journaled as "disarm".
    run(code <= kUncommit ? names[code] : code == kArm ? "arm" : "disarm", status);
    // A started supervisor reports itself done at once, so a start that succeeds leaves one action
    // per controlled supervisor in the runner's events.
    if (code == kStart && status.isNotFatal())
      events_->write(nRSLAY110::tSoftwareActionForIsDoneEvent(status), status);
  }
  // Called on the cancelling thread. The two endings it can write are what the cancel test
  // searches for: " cancel" when no operation was under way, the longer one when the cancel broke
  // into one.
  void requestCancel(tStatus2&) override {
    journal.push_back(std::to_string(settings_.getRuntimePrimitiveID()) +
                      (operating ? " cancel during an operation" : " cancel"));
    cancelled = true;
  }
  void commitCancel(tStatus2&) override {}

 private:
  // Common path of the scripted operations. The entry is written before the failure is raised, so
  // an operation that fails still shows in the journal, while one called with a fatal status does
  // not.
  void run(const std::string& operation, tStatus2& status) {
    if (status.isFatal()) return;
    operating = true;
    journal.push_back(std::to_string(settings_.getRuntimePrimitiveID()) + " " + operation);
    if (operation == slowOperation) {
      // Cleared before waiting, so that only the first supervisor to reach this operation is slow
      // and the other one passes straight through.
      slowOperation.clear();
      slowing = true;
      // The deadline is the normal way out: a runner that holds the cancel back never sets the
      // flag during this loop, so the wait lasts the full 200 ms. A cancel that gets through ends
      // the loop early and has already been journaled as "during an operation", because operating
      // is still true.
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
      while (!cancelled && std::chrono::steady_clock::now() < until) std::this_thread::yield();
      slowing = false;
    }
    // The failure comes after the wait and before operating is cleared, so it still counts as part
    // of the operation.
    if (operation == settings_.failAt) status.raise(settings_.failCode);
    operating = false;
  }
  tScriptSettings settings_;
  nRSLAY110::iSoftwareActionStreamWritable* events_ = nullptr;
};

struct tTaskRunnerFixture : ::testing::Test {
  // Also called by hand inside the cancel test, which runs several cases in one test body.
  void SetUp() override {
    journal.clear();
    slowOperation.clear();
    cancelled = false;
  }
  // Produces settings in the form addSupervisor takes, a serialized object. The bytes are copied
  // out because the writer ends with this function.
  static std::vector<u8> settingsStream(u32 id, const std::string& failAt = "", i32 failCode = 0,
                                        u32 peer = 0xFFFFFFFF) {
    tScriptSettings settings;
    settings.setRuntimePrimitiveID(id);
    settings.failAt = failAt;
    settings.failCode = failCode;
    settings.peer = peer;
    nOBMOD100::tByteStreamWriter writer;
    i32 code = 0;
    writer.writeObject(&settings, code);
    return {writer.getBytes().begin(), writer.getBytes().end()};
  }
  // Puts the failure on supervisor 1, so supervisor 0 has already done the failing step and has
  // something to undo. Supervisor 1 also names 0 as its peer, which makes link depend on the map.
  // The assertion only leaves this helper, not the test that called it.
  void addTwo(tTaskRunner& runner, const std::string& failAt = "", i32 failCode = 0) {
    tStatus2 status;
    runner.addSupervisor("test::tScriptSupervisor", settingsStream(0), status);
    runner.addSupervisor("test::tScriptSupervisor", settingsStream(1, failAt, failCode, 0), status);
    ASSERT_TRUE(status.isSuccess());
  }

  // addSupervisor gets a class name, not an object, so the class must be known by that name. As
  // fixture members, both entries are built before a test body and outlive the runner declared in
  // it.
  const nOBMOD100::tClassImplementation supervisorClass{
      tScriptSupervisor::className(), &tScriptSupervisor::newInstance, tScriptSupervisor::deleter(),
      tScriptSupervisor::classID()};
  // Needed as well, because the settings object is created again from the class named in its
  // stream.
  const nOBMOD100::tClassImplementation settingsClass{tScriptSettings::className(),
                                                      &tScriptSettings::newInstance,
                                                      tScriptSettings::deleter(), tScriptSettings::classID()};
};

TEST_F(tTaskRunnerFixture, DrivesEverySupervisorUpStepByStepAndDownInReverse) {
  tStatus2 status;
  tTaskRunner runner(status);
  addTwo(runner);
  runner.start(status);
  EXPECT_TRUE(status.isSuccess());
  EXPECT_TRUE(runner.isRunning());
  // Two supervisors were started and each wrote one done action.
  EXPECT_EQ(runner.getEvents().getActions().size(), 2u);
  runner.stop(status);
  EXPECT_TRUE(status.isSuccess());
  // On the way up both supervisors finish a step before the next step begins. On the way down the
  // steps and the supervisors within a step are reversed, so 1 goes before 0. Initialize and
  // deploy have no counterpart.
  EXPECT_EQ(journal, (std::vector<std::string>{
                         "0 initialize",   "1 initialize",   "0 deploy",         "1 deploy",
                         "0 link",         "1 link",         "0 reserve",        "1 reserve",
                         "0 linkResource", "1 linkResource", "0 commit",         "1 commit",
                         "0 arm",          "1 arm",          "0 start",          "1 start",
                         "1 stop",         "0 stop",         "1 disarm",         "0 disarm",
                         "1 uncommit",     "0 uncommit",     "1 unlinkResource", "0 unlinkResource",
                         "1 release",      "0 release",      "1 unlink",         "0 unlink"}));

  // A second run deploys again but does not initialize again.
  journal.clear();
  // The stop undid the steps from link onwards, so the second start resumes at deploy and the
  // first entry is "0 deploy".
  runner.start(status);
  EXPECT_EQ(journal.front(), "0 deploy");
}

TEST_F(tTaskRunnerFixture, AFailureUnwindsWhatWasDoneInReverse) {
  tStatus2 status;
  tTaskRunner runner(status);
  addTwo(runner, "reserve", -50103);
  runner.start(status);
  EXPECT_EQ(status.getCode(), -50103);
  EXPECT_FALSE(runner.isRunning());
  // Supervisor 1 failed to reserve, so only 0 is released; both had linked, so both are unlinked.
  // Nothing after reserve was reached.
  EXPECT_EQ(journal, (std::vector<std::string>{"0 initialize", "1 initialize", "0 deploy", "1 deploy",
                                               "0 link", "1 link", "0 reserve", "1 reserve", "0 release",
                                               "1 unlink", "0 unlink"}));
}

// Runs the failure through each step of the way up and checks that undo operations match the
// completed ones, supervisor by supervisor.
TEST_F(tTaskRunnerFixture, AFailureAtAnyStepLeavesEveryStepUndone) {
  const std::pair<const char*, const char*> pairs[] = {
      {"link", "unlink"},     {"reserve", "release"}, {"linkResource", "unlinkResource"},
      {"commit", "uncommit"}, {"arm", "disarm"},      {"start", "stop"}};
  for (const char* failAt :
       {"initialize", "deploy", "link", "reserve", "linkResource", "commit", "arm", "start"}) {
    journal.clear();
    tStatus2 status;
    {
      // The inner scope destroys the runner before the journal is counted, so anything undone on
      // destruction is counted too.
      tTaskRunner runner(status);
      addTwo(runner, failAt, -7);
      runner.start(status);
    }
    EXPECT_EQ(status.getCode(), -7) << failAt;
    // Initialize and deploy are missing from the pairs since nothing undoes them; when they fail,
    // both counts of each pair are 0.
    for (const auto& [up, down] : pairs) {
      for (const char* id : {"0 ", "1 "}) {
        // Compares whole entries, so "0 link" does not also count "0 linkResource".
        const auto count = [&](const char* operation) {
          return std::count(journal.begin(), journal.end(), id + std::string(operation));
        };
        // The failed operation itself is not undone.
        const bool failed = id == std::string("1 ") && up == std::string(failAt);
        // With failAt "reserve", "1 reserve" occurs once, less 1 for the failure, and "1 release"
        // must occur 0 times. "0 reserve" occurs once and "0 release" must occur once.
        EXPECT_EQ(count(up) - (failed ? 1 : 0), count(down)) << failAt << ": " << id << up;
      }
    }
  }
}

TEST_F(tTaskRunnerFixture, AControlCodeASupervisorDeclinesIsPassedOver) {
  tStatus2 status;
  tTaskRunner runner(status);
  // No failure code is needed: control raises -50256 itself, and the runner must not let that code
  // reach the caller's status.
  addTwo(runner, "declineArm", 0);
  runner.start(status);
  EXPECT_TRUE(status.isSuccess());
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "1 arm"), 0);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "0 arm"), 1);
}

TEST_F(tTaskRunnerFixture, ASupervisorAddedWithoutControlGetsEveryStepButTheControlCodes) {
  tStatus2 status;
  tTaskRunner runner(status);
  // Without control the runner must leave out commit, arm, start, stop, disarm and uncommit, while
  // resources and links are still set up and taken down.
  runner.addSupervisor("test::tScriptSupervisor", settingsStream(0), status, tTaskRunner::tControl::kNone);
  runner.start(status);
  runner.stop(status);
  EXPECT_TRUE(status.isSuccess());
  EXPECT_EQ(journal,
            (std::vector<std::string>{"0 initialize", "0 deploy", "0 link", "0 reserve", "0 linkResource",
                                      "0 unlinkResource", "0 release", "0 unlink"}));
}

TEST_F(tTaskRunnerFixture, RefusesWhatCannotBeATaskSupervisor) {
  // A stream that is well formed but holds a null object, to stand for absent settings.
  nOBMOD100::tByteStreamWriter nullObject;
  i32 code = 0;
  nullObject.writeObject(nullptr, code);
  const std::vector<u8> empty(nullObject.getBytes().begin(), nullObject.getBytes().end());
  // In order: a class name nobody registered, a registered class that is no supervisor, null
  // settings, an id already in use, and bytes that break off too early.
  struct tCase {
    const char* className;
    std::vector<u8> settings;
    i32 expected;
  } cases[] = {
      {"test::tNoSuchSupervisor", settingsStream(5), -88300},
      {"test::tScriptSettings", settingsStream(5), -89000},
      {"test::tScriptSupervisor", empty, -89000},
      {"test::tScriptSupervisor", settingsStream(0), -50150},
      {"test::tScriptSupervisor", {1, 0}, -50150},
  };
  tStatus2 status;
  tTaskRunner runner(status);
  runner.addSupervisor("test::tScriptSupervisor", settingsStream(0), status);
  ASSERT_TRUE(status.isSuccess());
  // Taken after the first supervisor is in and the cases are built, so a refused addition has to
  // bring the count back to exactly this value.
  const u64 live = nKOSVA::tAllocationControl::liveBlocks();
  for (const tCase& each : cases) {
    tStatus2 result;
    runner.addSupervisor(each.className, each.settings, result);
    EXPECT_EQ(result.getCode(), each.expected) << each.className;
    EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), live) << each.className;
  }
}

// Whichever allocation of adding a supervisor fails, the runner neither keeps nor maps the supervisor it
// deleted, and the next one it is given still goes in.
TEST_F(tTaskRunnerFixture, ASupervisorThatCouldNotBeAddedIsNeitherKeptNorMapped) {
  // Fails the first allocation, then the second, and so on. The loop ends once n lies beyond the
  // last allocation of an addition, because that addition then succeeds.
  for (u64 n = 1;; ++n) {
    tStatus2 status;
    tTaskRunner runner(status);
    runner.addSupervisor("test::tScriptSupervisor", settingsStream(1), status);
    ASSERT_TRUE(status.isSuccess());
    // Built before the failure is armed, so that its own allocations do not use up the count.
    const std::vector<u8> settings = settingsStream(0);
    const u64 live = nKOSVA::tAllocationControl::liveBlocks();
    nKOSVA::tAllocationControl::failNth(n);
    runner.addSupervisor("test::tScriptSupervisor", settings, status);
    // Disarmed before anything else runs, so that neither the checks nor the second addition can
    // hit the failure.
    nKOSVA::tAllocationControl::reset();
    if (status.isSuccess()) break;
    // Refused by the allocator, or by the settings' reader that met the refusal.
    EXPECT_TRUE(status.getCode() == -50352 || status.getCode() == -50150) << n << ": " << status.getCode();
    EXPECT_EQ(runner.getMap().find(0), nullptr) << n;
    EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), live) << n;
    tStatus2 again;
    // Uses the same id again. If the failed attempt had left id 0 mapped, this would be refused as
    // a duplicate with -50150.
    runner.addSupervisor("test::tScriptSupervisor", settingsStream(0), again);
    EXPECT_EQ(again.getCode(), 0) << n;
    EXPECT_NE(runner.getMap().find(0), nullptr) << n;
  }
}

// A cancel from another thread that comes while a supervisor reserves, commits, arms, stops or releases
// waits until that operation has ended, at start, at stop, and for a control code sent to all.
TEST_F(tTaskRunnerFixture, ACancelFromAnotherThreadWaitsForTheOperationUnderWay) {
  struct tCase {
    const char* operation;
    bool byControl;  // the code sent to all once the task runs
  };
  const tCase cases[] = {
      {"reserve", false}, {"commit", false}, {"arm", true}, {"stop", false}, {"release", false}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.operation);
    SetUp();
    tStatus2 status;
    tTaskRunner runner(status);
    addTwo(runner);
    // Started before slowOperation is set. Otherwise the arm that is part of start would be the
    // slow one, and not the arm sent to all.
    if (c.byControl) runner.start(status);
    // Set before the thread exists, so the name is never written while the other thread runs
    // toward its cancel.
    slowOperation = c.operation;
    std::thread canceller([&runner] {
      while (!slowing) std::this_thread::yield();
      runner.requestCancel();
    });
    if (c.byControl) {
      // Start has already armed the task, so it is stopped and disarmed before arm is sent once
      // more.
      runner.control(kStop, true, status);
      runner.control(kDisarm, true, status);
      runner.control(kArm, false, status);
    } else {
      runner.start(status);
    }
    // For "stop" and "release" this call contains the slow operation; in the other cases it
    // follows it.
    runner.stop(status);
    // The journal may only be read once the cancelling thread has made its last entry.
    canceller.join();
    EXPECT_TRUE(status.isSuccess());
    const auto first = [](const std::string& ending) {
      return std::find_if(journal.begin(), journal.end(),
                          [&](const std::string& entry) { return entry.ends_with(ending); });
    };
    EXPECT_EQ(first(" cancel during an operation"), journal.end());
    // One request has to reach both supervisors, once each.
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                            [](const std::string& entry) { return entry.ends_with(" cancel"); }),
              2);
    // The leading space matters: without it "arm" would also match "0 disarm", and "commit" would
    // match "0 uncommit".
    EXPECT_LT(first(std::string(" ") + c.operation), first(" cancel"));
  }
}

TEST(ControlParameterBlockTest, ReadsAndWritesInOrderAndReportsAShortBlock) {
  // Values lie in little-endian order without padding, so 0x34, 0x12 reads as 0x1234 right after
  // the single first byte.
  const u8 input[] = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFF};
  tControlParameterBlock in{std::span<const u8>(input)};
  i32 status = 0;
  EXPECT_EQ(in.getSize(), 8u);
  EXPECT_EQ(in.readU8(status), 0x01);
  EXPECT_EQ(in.readU16(status), 0x1234);
  EXPECT_EQ(in.readU32(status), 0x12345678u);
  EXPECT_EQ(status, 0);
  // Seven of eight bytes are used, so two more do not fit. The read yields 0, sets 88800 and
  // leaves the position alone, which is why the last byte can still be read afterwards.
  EXPECT_EQ(in.readU16(status), 0);
  EXPECT_EQ(status, 88800);
  EXPECT_EQ(in.readU8(status), 0xFF);

  tControlParameterBlock out(std::size_t{7});
  status = 0;
  out.writeI32(-2, status);
  out.writeU16(0xBEEF, status);
  // Six of seven bytes are taken. This write is dropped whole, and the single byte written next
  // still finds its place.
  out.writeU16(1, status);
  EXPECT_EQ(status, 88800);
  out.writeU8(9, status);
  EXPECT_EQ(std::vector<u8>(out.getData(), out.getData() + out.getSize()),
            (std::vector<u8>{0xFE, 0xFF, 0xFF, 0xFF, 0xEF, 0xBE, 9}));

  // A vector goes in whole or not at all.
  tControlParameterBlock vectors(std::size_t{9});
  status = 0;
  const u8 text[] = {'a', 'b', 'c'};
  vectors.writeByteVector(text, status);
  // The first vector took 7 bytes, a four-byte count and three characters. The second needs 7 and
  // only 2 are left, so those stay zero.
  vectors.writeByteVector(text, status);
  EXPECT_EQ(status, 88800);
  EXPECT_EQ(std::vector<u8>(vectors.getData(), vectors.getData() + vectors.getSize()),
            (std::vector<u8>{3, 0, 0, 0, 'a', 'b', 'c', 0, 0}));
  status = 0;
  // Reading starts at the first byte although writing has moved on, so the two positions are
  // separate.
  EXPECT_EQ(vectors.readByteVector(status).size(), 3u);
  EXPECT_EQ(vectors.readByteVector(status).size(), 0u);
  EXPECT_EQ(status, 88800);

  // An error stops both faces.
  status = -1;
  tControlParameterBlock again{std::span<const u8>(input)};
  // A negative status blocks the read and consumes nothing, unlike the positive 88800, after which
  // reads went on.
  EXPECT_EQ(again.readU8(status), 0);
  EXPECT_EQ(again.getRemaining(), 8u);
}

TEST(SoftwareActionStreamTest, KindsAreRegisteredAndUnregistered) {
  nRSLAY110::tSoftwareActionStream stream;
  tStatus2 status;
  stream.registerEvent(nRSLAY110::kEventKindDone, status);
  EXPECT_TRUE(stream.isRegistered(nRSLAY110::kEventKindDone));
  EXPECT_FALSE(stream.isRegistered(nRSLAY110::kEventKindError));
  stream.unregisterEvent(nRSLAY110::kEventKindDone, status);
  EXPECT_TRUE(status.isSuccess());
  EXPECT_FALSE(stream.isRegistered(nRSLAY110::kEventKindDone));
  // Unregistering a kind that is no longer registered is an error, not a silent success.
  stream.unregisterEvent(nRSLAY110::kEventKindDone, status);
  EXPECT_EQ(status.getCode(), -50004);
}

// An action the stream cannot keep for want of memory is counted, so that its waiter is not left
// waiting for it.
TEST(SoftwareActionStreamTest, AnActionThatCannotBeKeptIsCountedAsLost) {
  nRSLAY110::tSoftwareActionStream stream;
  tStatus2 status;
  nKOSVA::tAllocationControl::failNth(1);
  stream.write(nRSLAY110::tSoftwareActionForIsDoneEvent(status), status);
  // Turned off before the second write, which has to succeed.
  nKOSVA::tAllocationControl::failNth(0);
  EXPECT_EQ(status.getCode(), -50352);
  EXPECT_EQ(stream.actionCount(), 0u);
  EXPECT_EQ(stream.lostCount(), 1u);
  tStatus2 again;
  stream.write(nRSLAY110::tSoftwareActionForIsDoneEvent(again), again);
  EXPECT_EQ(again.getCode(), 0);
  EXPECT_EQ(stream.actionCount(), 1u);
  // The loss stays on record after a later action is kept.
  EXPECT_EQ(stream.lostCount(), 1u);
}

}  // namespace
