// A small supervisor built on the toolbox, run through its whole life cycle against the framework's
// pool of pools and event stream, with a failure injected at every step.
#include <gtest/gtest.h>

#include <functional>

#include "platform/kosva/memory.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "platform/rslay/tLeafResourcePool.h"
#include "platform/rslay/tResourcePool.h"
#include "platform/rslay/tSoftwareActionStream.h"
#include "source/toolbox/tDoneAndErrorEventRegistrarAndLinker.h"
#include "source/toolbox/tLifeCycleSupervisor.h"
#include "source/toolbox/tMultiLinker.h"
#include "source/toolbox/tMultiReserver.h"
#include "source/toolbox/tSingularLinker.h"
#include "source/toolbox/tSingularReserver.h"
#include "tests/toolbox/toolboxFakes.h"

namespace {

using namespace nACQRT100;
using namespace nToolboxTest;
using nOBMOD100::tClassHead;
using nRSLAY100::tResourcePool;
using nRSLAY110::iSoftwareActionStreamWritable;

// A primitive that keeps its life-cycle state and what it was linked to; an operation named in
// `failures` reports that code instead of acting.
class tTestPrimitive {
 public:
  void configure(tStatus2& status) { act("configure", status); }
  void commit(tStatus2& status) { committed = act("commit", status) || committed; }
  void arm(tStatus2& status) { armed = act("arm", status) || armed; }
  void start(tStatus2& status) { running = act("start", status) || running; }
  void stop(tStatus2& status) { running = !act("stop", status) && running; }
  void disarm(tStatus2& status) { armed = !act("disarm", status) && armed; }
  void uncommit(tStatus2& status) { committed = !act("uncommit", status) && committed; }
  void setDoneAndErrorTarget(iSoftwareActionStreamWritable* target, tStatus2& status) {
    if (act("setDoneAndErrorTarget", status)) writable = target;
  }
  void setInputBuffer(int* target, tStatus2& status) {
    if (act("setInputBuffer", status)) buffer = target;
  }

  std::map<std::string, i32> failures;
  bool committed = false, armed = false, running = false;
  iSoftwareActionStreamWritable* writable = nullptr;
  int* buffer = nullptr;

 private:
  bool act(const std::string& name, tStatus2& status) {
    if (status.isFatal()) return false;
    report(failures[name], status);
    return status.isNotFatal();
  }
};

class tTestSettings : public tFakeSettings<tTestSettings, "test::tPoolTestSettings"> {
 public:
  bool allocationFailed() const { return identifier.allocationFailed(); }
  nRSLAY100::tStringIdentifier identifier;
  u32 peerIndex = 0;
};

using tTestLeafPool = nRSLAY100::tPrimitiveLeafPool<tTestPrimitive>;

// Reserves its primitive from the pool and registers its events; links the event stream and a peer's
// buffer to the primitive.
class tTestSupervisor : public tClassHead<tTestSupervisor, "test::tPoolTestSupervisor",
                                          tLifeCycleSupervisor<tTestSettings, tTestPrimitive>> {
 public:
  tTestSupervisor() { setUp({1, 1, 1, 1, 1, 1}, &reservers_, &linkers_, tUndoScope::kWholeControl); }

  tTestPrimitive* getControlledPrimitive() override { return primitive_.getPrimitive(); }
  void prepare(tStatus2& status) override {
    primitive_.setRuntimeFacade(getRuntimeFacade());
    primitive_.setIdentifier(&getSettings().identifier);
    events_.setRuntimeFacade(getRuntimeFacade());
    events_.setEventFlags(1, 1);
    reservers_.checkAllocation(status);
    reservers_.addReserver(&primitive_, status);
    reservers_.addReserver(&events_, status);
    linkers_.checkAllocation(status);
    linkers_.addLinker(&events_, status);
    linkers_.addLinker(&buffer_, status);
  }
  void applySettings(tStatus2&) override { buffer_.setLinkIndex(getSettings().peerIndex); }
  void prepareReserved(tStatus2& status) override {
    tTestPrimitive* primitive = primitive_.getPrimitive();
    events_.setPrimitive(primitive);
    buffer_.setTarget(primitive);
    primitive->configure(status);
  }

 private:
  tSingularReserver<tTestLeafPool> primitive_;
  tDoneAndErrorEventRegistrarAndLinker<&tTestPrimitive::setDoneAndErrorTarget> events_;
  tSingularLinker<&tBufferSupervisor::getBuffer, &tTestPrimitive::setInputBuffer> buffer_;
  tMultiReserver reservers_;
  tMultiLinker linkers_;
};

class tStreamFacade : public nRSLAY100::iRuntimeFacade {
 public:
  nOBMOD100::tObject* getObject(const nOBMOD100::tClass& type) override {
    return type.getClassId() == iSoftwareActionStreamWritable::classID() ? object : nullptr;
  }
  nOBMOD100::tObject* object = nullptr;
};

struct tStep {
  const char* name;
  std::function<void(tTestSupervisor&, tStatus2&)> up;
  std::function<void(tTestSupervisor&, tStatus2&)> down;
  i32 state;
};

class SupervisorOnThePoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tStatus2 status;
    settings.identifier.setText("TestPrimitive", status);
    settings.peerIndex = 3;
    map.supervisors[3] = &peer;
    facade.object = &stream;
    pool().addResource(&settings.identifier, &leaf, status);
    ASSERT_EQ(status.getCode(), 0);
  }
  void TearDown() override {
    tStatus2 status;
    pool().removeResource(&settings.identifier, status, 1);
    EXPECT_EQ(pool().getEntryCount(), 0u);
  }
  static tResourcePool& pool() {
    tStatus2 status;
    return *tResourcePool::instance(status);
  }

  const std::vector<tStep> steps = {
      {"initialize", [&](tTestSupervisor& s, tStatus2& st) { s.initialize(deployed, &facade, st); },
       [](tTestSupervisor&, tStatus2&) {}, 10},
      {"link", [&](tTestSupervisor& s, tStatus2& st) { s.link(map, st); },
       [](tTestSupervisor& s, tStatus2& st) { s.unlink(st); }, 20},
      {"reserveResource", [](tTestSupervisor& s, tStatus2& st) { s.reserveResource(st); },
       [](tTestSupervisor& s, tStatus2& st) { s.releaseResource(st); }, 30},
      {"linkResource", [](tTestSupervisor& s, tStatus2& st) { s.linkResource(st); },
       [](tTestSupervisor& s, tStatus2& st) { s.unlinkResource(st); }, 40},
      {"commit", [](tTestSupervisor& s, tStatus2& st) { s.control(1, nullptr, nullptr, st); },
       [](tTestSupervisor& s, tStatus2& st) { s.control(4, nullptr, nullptr, st); }, 50},
      {"arm", [](tTestSupervisor& s, tStatus2& st) { s.control(4100, nullptr, nullptr, st); },
       [](tTestSupervisor& s, tStatus2& st) { s.control(4101, nullptr, nullptr, st); }, 60},
      {"start", [](tTestSupervisor& s, tStatus2& st) { s.control(2, nullptr, nullptr, st); },
       [](tTestSupervisor& s, tStatus2& st) { s.control(3, nullptr, nullptr, st); }, 70},
  };

  // Runs the steps up until one fails, checking the state after each. Answers how many succeeded.
  std::size_t runUp(tTestSupervisor& supervisor, tStatus2& status) {
    std::size_t done = 0;
    for (; done < steps.size(); ++done) {
      const i32 before = supervisor.getState();
      steps[done].up(supervisor, status);
      EXPECT_EQ(supervisor.getState(), status.isFatal() ? before : steps[done].state) << steps[done].name;
      if (status.isFatal()) break;
    }
    return done;
  }

  // Unwinds the steps that succeeded, last first, as the framework does after a failure.
  void runDown(tTestSupervisor& supervisor, std::size_t done) {
    while (done-- > 0) {
      tStatus2 down;
      steps[done].down(supervisor, down);
      EXPECT_EQ(down.getCode(), 0) << steps[done].name;
      EXPECT_EQ(supervisor.getState(), done == 0 ? 10 : steps[done - 1].state) << steps[done].name;
    }
  }

  i32 runUpAndDown(tTestSupervisor& supervisor) {
    tStatus2 status;
    runDown(supervisor, runUp(supervisor, status));
    return status.getCode();
  }

  // Nothing reserved, registered or linked, and the primitive idle; the pool grants the primitive again.
  void expectNothingHeld() {
    EXPECT_EQ(isReserved(leaf), 0u);
    EXPECT_FALSE(stream.isRegistered(1));
    EXPECT_FALSE(stream.isRegistered(2));
    EXPECT_EQ(primitive.writable, nullptr);
    EXPECT_EQ(primitive.buffer, nullptr);
    EXPECT_FALSE(primitive.committed || primitive.armed || primitive.running);
    tStatus2 status;
    EXPECT_EQ(pool().reserveResource(&settings.identifier, &facade, status), &leaf);
    pool().releaseResource(&settings.identifier, &facade, status);
    EXPECT_EQ(status.getCode(), 0);
  }

  tTestPrimitive primitive;
  tTestLeafPool leaf{&primitive};
  tBufferSupervisor peer;
  tFakeMap map;
  nRSLAY110::tSoftwareActionStream stream;
  tStreamFacade facade;
  tTestSettings settings;
  const nRSLAY100::tPrimitiveSettings* deployed = &settings;
  tStatus2 scratch;
};

TEST_F(SupervisorOnThePoolTest, GoesUpToRunningAndBackDownHoldingEverythingOnTheWay) {
  tTestSupervisor supervisor;
  tStatus2 status;
  for (const tStep& step : steps) step.up(supervisor, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(supervisor.getState(), 70);
  EXPECT_EQ(isReserved(leaf), 1u);
  EXPECT_TRUE(stream.isRegistered(1) && stream.isRegistered(2));
  EXPECT_EQ(primitive.writable, &stream);
  EXPECT_EQ(primitive.buffer, &peer.buffer);
  EXPECT_TRUE(primitive.committed && primitive.armed && primitive.running);
  tTestSupervisor rival;
  tStatus2 refused;
  rival.initialize(&settings, &facade, refused);
  rival.link(map, refused);
  rival.reserveResource(refused);
  EXPECT_EQ(refused.getCode(), -50103);
  EXPECT_EQ(rival.getState(), 20);

  runDown(supervisor, steps.size());
  expectNothingHeld();
}

TEST_F(SupervisorOnThePoolTest, IsCreatedByItsClassAndCastToTheFrameworksInterface) {
  i32 code = 0;
  nOBMOD100::tObject* object = tTestSupervisor::newInstance(code);
  ASSERT_NE(object, nullptr);
  auto* supervisor = nOBMOD100::cast<nRSLAY100::iPrimitiveSupervisor>(object);
  EXPECT_EQ(supervisor,
            static_cast<nRSLAY100::iPrimitiveSupervisor*>(nOBMOD100::cast<tTestSupervisor>(object)));
  tStatus2 status;
  supervisor->initialize(&settings, &facade, status);
  supervisor->link(map, status);
  supervisor->reserveResource(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(isReserved(leaf), 1u);
  supervisor->releaseResource(status);
  supervisor->unlink(status);
  EXPECT_EQ(nOBMOD100::cast<tTestSupervisor>(object)->getState(), 10);
  tTestSupervisor::deleter()(object, code);
  expectNothingHeld();
}

TEST_F(SupervisorOnThePoolTest, AFailureAtAnyStepLeavesNothingReservedOrLinked) {
  struct tCase {
    const char* what;
    std::function<void()> inject;
    i32 expected;
  } cases[] = {
      {"no settings", [&] { deployed = nullptr; }, -89000},
      {"no event stream", [&] { facade.object = nullptr; }, -89000},
      {"no peer", [&] { map.supervisors.clear(); }, -89000},
      {"primitive held elsewhere", [&] { pool().reserveResource(&settings.identifier, nullptr, scratch); },
       -50103},
      {"configure", [&] { primitive.failures["configure"] = -201; }, -201},
      {"writable", [&] { primitive.failures["setDoneAndErrorTarget"] = -202; }, -202},
      {"buffer", [&] { primitive.failures["setInputBuffer"] = -203; }, -203},
      {"peer buffer", [&] { peer.bufferResult = -204; }, -204},
      {"commit", [&] { primitive.failures["commit"] = -205; }, -205},
      {"arm", [&] { primitive.failures["arm"] = -206; }, -206},
      {"start", [&] { primitive.failures["start"] = -207; }, -207},
  };
  for (const tCase& each : cases) {
    SCOPED_TRACE(each.what);
    primitive.failures.clear();
    peer.bufferResult = 0;
    map.supervisors[3] = &peer;
    facade.object = &stream;
    deployed = &settings;
    each.inject();
    tTestSupervisor supervisor;
    EXPECT_EQ(runUpAndDown(supervisor), each.expected);
    if (std::string(each.what) == "primitive held elsewhere") {
      pool().releaseResource(&settings.identifier, nullptr, scratch);
    }
    primitive.failures.clear();
    expectNothingHeld();
  }
}

TEST_F(SupervisorOnThePoolTest, AnAllocationFailureAnywhereOnTheWayUpIsUnwoundWithoutLeaks) {
  {
    tTestSupervisor warmUp;
    ASSERT_EQ(runUpAndDown(warmUp), 0);
  }
  const u64 live = nKOSVA::tAllocationControl::liveBlocks();
  for (u64 n = 1;; ++n) {
    SCOPED_TRACE(n);
    tStatus2 outcome;
    {
      tTestSupervisor supervisor;
      nKOSVA::tAllocationControl::failNth(n);
      const std::size_t done = runUp(supervisor, outcome);
      nKOSVA::tAllocationControl::failNth(0);
      runDown(supervisor, done);
    }
    expectNothingHeld();
    EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), live);
    if (outcome.isSuccess()) break;
    EXPECT_EQ(outcome.getCode(), -50352);
  }
}

}  // namespace
