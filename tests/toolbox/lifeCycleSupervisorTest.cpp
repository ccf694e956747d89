/*
 * Drives a supervisor built on tLifeCycleSupervisor up and down its states, with fake parts that
 * append their calls to one shared log. A test can so check the state number, the status code and
 * the order of calls together. driveTo climbs from a fresh supervisor to the wanted state, and the
 * tests then walk down, send refused codes, cancel a commit or make a part fail. The log belongs
 * to the fixture and outlives the supervisors, so it is cleared after the climb when just the
 * later calls matter.
 */
#include <gtest/gtest.h>

#include <functional>

#include "source/toolbox/tLifeCycleSupervisor.h"
#include "source/toolbox/tMultiReserver.h"
#include "tests/toolbox/toolboxFakes.h"

namespace {

using namespace nACQRT100;
using namespace nToolboxTest;
using nOBMOD100::tClassHead;

class tTestSettings : public tFakeSettings<tTestSettings, "test::tTestSettings"> {
 public:
  u32 value = 0;
};

class tOtherSettings : public tFakeSettings<tOtherSettings, "test::tOtherSettings"> {};

// Reserves two fake parts, links one, controls a fake primitive, and has one parameter operation.
class tTestSupervisor : public tClassHead<tTestSupervisor, "test::tTestSupervisor",
                                          tLifeCycleSupervisor<tTestSettings, tFakePrimitive>> {
 public:
  tTestSupervisor(tLog& log, tControlFlags flags, tUndoScope undoScope = tUndoScope::kWholeControl)
      : log_(log), primitive(log), first("first", log), second("second", log), linker("linker", log) {
    // Called in the body, when the members are constructed, because setUp is handed the addresses
    // of reservers_ and linker.
    setUp(flags, &reservers_, &linker, undoScope);
  }

  // Clearing hasPrimitive makes the primitive missing at run time, which a later control call
  // answers with -50004.
  tFakePrimitive* getControlledPrimitive() override { return hasPrimitive ? &primitive : nullptr; }
  void prepare(tStatus2& status) override {
    reservers_.checkAllocation(status);
    // The order of these two calls shows in the log: first is reserved before second and released
    // after it.
    reservers_.addReserver(&first, status);
    reservers_.addReserver(&second, status);
  }
  void applySettings(tStatus2&) override {
    log_.push_back("settings " + std::to_string(getSettings().value));
  }
  // Runs after both reservers have succeeded, so a negative prepareResult makes the supervisor
  // release them again.
  void prepareReserved(tStatus2& status) override { report(prepareResult, status); }
  void controlParameter(u32 code, nRSLAY100::iControlParameterBlock* in,
                        nRSLAY100::iControlParameterBlock* out, tStatus2& status) override {
    // Codes other than 4103 go to the base class, whose answer stands. The 4103 branch touches
    // neither parameter block, so tests can pass null for both.
    if (code != 4103) return tLifeCycleSupervisor::controlParameter(code, in, out, status);
    log_.push_back("range");
  }
  using tLifeCycleSupervisor::getRuntimeFacade;

  tLog& log_;
  tFakePrimitive primitive;
  tFakeReserver first;
  tFakeReserver second;
  tFakeLinker linker;
  bool hasPrimitive = true;
  i32 prepareResult = 0;

 private:
  tMultiReserver reservers_;
};

// A code whose flag is clear is refused: with start alone set, control(1) ends in -50256.
constexpr tControlFlags kAllFlags{1, 1, 1, 1, 1, 1};

class tFakeFacade : public nRSLAY100::iRuntimeFacade {
 public:
  nOBMOD100::tObject* getObject(const nOBMOD100::tClass&) override { return nullptr; }
};

struct LifeCycleSupervisorTest : ::testing::Test {
  // Brings the supervisor to `state` by the operations of the life cycle.
  void driveTo(tTestSupervisor& supervisor, i32 state) {
    tStatus2 status;
    // This call takes the state from 0 to 10, so the supervisor passed in must be fresh. Each step
    // below adds ten: link 20, reserveResource 30, linkResource 40, code 1 gives 50, code 4100
    // gives 60 and code 2 gives 70.
    supervisor.initialize(&settings, &facade, status);
    const std::function<void()> steps[] = {
        [&] { supervisor.link(map, status); },
        [&] { supervisor.reserveResource(status); },
        [&] { supervisor.linkResource(status); },
        [&] { supervisor.control(1, nullptr, nullptr, status); },
        [&] { supervisor.control(4100, nullptr, nullptr, status); },
        [&] { supervisor.control(2, nullptr, nullptr, status); },
    };
    for (const auto& step : steps) {
      // Tested before each step, so a target of 40 runs three steps and sends no control code.
      // That is why a supervisor with few flags can still be driven to 40.
      if (supervisor.getState() >= state) break;
      step();
    }
    // A fatal assertion returns from driveTo alone; the calling test carries on after it.
    ASSERT_EQ(status.getCode(), 0);
    ASSERT_EQ(supervisor.getState(), state);
  }

  tLog log;
  tTestSettings settings;
  tFakeFacade facade;
  tFakeMap map;
};

TEST_F(LifeCycleSupervisorTest, RunsTheLifeCycleUpAndDownThroughItsParts) {
  tTestSupervisor supervisor(log, kAllFlags);
  // Must be set before driveTo, since initialize applies the settings and logs the value.
  settings.value = 9;
  driveTo(supervisor, 70);
  EXPECT_EQ(supervisor.getRuntimeFacade(), &facade);
  tStatus2 status;
  const std::pair<std::function<void()>, i32> down[] = {
      {[&] { supervisor.control(3, nullptr, nullptr, status); }, 60},
      {[&] { supervisor.control(4101, nullptr, nullptr, status); }, 50},
      {[&] { supervisor.control(4, nullptr, nullptr, status); }, 40},
      {[&] { supervisor.unlinkResource(status); }, 30},
      {[&] { supervisor.releaseResource(status); }, 20},
      {[&] { supervisor.unlink(status); }, 10},
  };
  for (const auto& [step, state] : down) {
    step();
    EXPECT_EQ(supervisor.getState(), state);
  }
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(log, (tLog{"settings 9", "link linker", "reserve first", "reserve second", "linkResource linker",
                       "commit", "arm", "start", "stop", "disarm", "uncommit", "unlinkResource linker",
                       "release second", "release first", "unlink linker"}));
}

TEST_F(LifeCycleSupervisorTest, RefusesUnflaggedCodesAfterThePrimitiveHasRunThem) {
  tTestSupervisor supervisor(log, {.start = 1});
  driveTo(supervisor, 40);
  log.clear();
  tStatus2 status;
  supervisor.control(1, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), -50256);
  EXPECT_NE(std::string(status.getFile()).find("lifeCycleSupervisorTest.cpp"), std::string::npos);
  EXPECT_EQ(supervisor.getState(), 40);
  tStatus2 unknown;
  supervisor.control(5, nullptr, nullptr, unknown);
  EXPECT_EQ(unknown.getCode(), -50256);
  // The refused code 1 still reached the primitive, while code 5 left no trace. No uncommit
  // follows because that flag is clear here; the next test sets it and gets one.
  EXPECT_EQ(log, tLog{"commit"});
}

TEST_F(LifeCycleSupervisorTest, ARefusedCommitIsUndoneOnlyWhileTheAutoControllerLives) {
  const struct {
    tUndoScope scope;
    // With kWholeControl the undo is still pending when the refusal comes, so the commit is taken
    // back. With kPrimitiveCallOnly it has ended with the primitive's own call, and the commit
    // stays.
    tLog expected;
  } cases[] = {{tUndoScope::kWholeControl, {"commit", "uncommit"}},
               {tUndoScope::kPrimitiveCallOnly, {"commit"}}};
  for (const auto& each : cases) {
    tTestSupervisor supervisor(log, {.uncommit = 1}, each.scope);
    driveTo(supervisor, 40);
    log.clear();
    tStatus2 status;
    supervisor.control(1, nullptr, nullptr, status);
    EXPECT_EQ(status.getCode(), -50256);
    EXPECT_EQ(log, each.expected);
    EXPECT_EQ(supervisor.getState(), 40);
  }
}

TEST_F(LifeCycleSupervisorTest, ParameterCodesRunTheSupervisorsOperationAndLeaveTheStateAlone) {
  tTestSupervisor supervisor(log, kAllFlags);
  driveTo(supervisor, 50);
  log.clear();
  tStatus2 status;
  supervisor.control(4103, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(supervisor.getState(), 50);
  for (u32 code : {4102u, 4104u, 300u}) {
    tStatus2 refused;
    supervisor.control(code, nullptr, nullptr, refused);
    EXPECT_EQ(refused.getCode(), -50256) << code;
    EXPECT_EQ(supervisor.getState(), 50) << code;
  }
  EXPECT_EQ(log, tLog{"range"});
  // The missing primitive is found before the supervisor's own operation runs, so the log keeps
  // its single entry.
  supervisor.hasPrimitive = false;
  tStatus2 missing;
  supervisor.control(4103, nullptr, nullptr, missing);
  EXPECT_EQ(missing.getCode(), -50004);
  EXPECT_EQ(log, tLog{"range"});
}

TEST_F(LifeCycleSupervisorTest, CommitCancelWalksDownByTheFlaggedCodes) {
  struct tCase {
    tControlFlags flags;
    i32 from;
    tLog expected;
  } cases[] = {
      {kAllFlags, 70, {"stop", "disarm", "uncommit"}},
      {{.commit = 1, .arm = 1, .start = 1, .uncommit = 1}, 70, {"uncommit"}},
      {kAllFlags, 50, {"uncommit"}},
      {kAllFlags, 40, {}},
  };
  // The cancel ends at 40 even where the stop and disarm flags are clear: from 70 such a
  // supervisor logs uncommit alone. From 40 there is nothing to take back.
  for (const tCase& each : cases) {
    log.clear();
    tTestSupervisor supervisor(log, each.flags);
    driveTo(supervisor, each.from);
    log.clear();
    tStatus2 status;
    supervisor.commitCancel(status);
    EXPECT_EQ(log, each.expected);
    EXPECT_EQ(supervisor.getState(), 40);
  }
}

TEST_F(LifeCycleSupervisorTest, FailuresLeaveTheStateAndGiveBackWhatWasTaken) {
  tTestSupervisor supervisor(log, kAllFlags);
  tOtherSettings other;
  tStatus2 wrongClass;
  supervisor.initialize(&other, &facade, wrongClass);
  EXPECT_EQ(wrongClass.getCode(), -89000);
  EXPECT_EQ(supervisor.getState(), 0);
  // A status that already carries an error makes initialize do nothing, even with settings of the
  // right class.
  tStatus2 failed(-1);
  supervisor.initialize(&settings, &facade, failed);
  EXPECT_EQ(supervisor.getState(), 0);

  tTestSupervisor preparing(log, kAllFlags);
  driveTo(preparing, 20);
  log.clear();
  // Set after the climb to 20, so the failure hits the step from 20 to 30. Both reservers are
  // taken by then and are given back in reverse order.
  preparing.prepareResult = -6;
  tStatus2 status;
  preparing.reserveResource(status);
  EXPECT_EQ(status.getCode(), -6);
  EXPECT_EQ(preparing.getState(), 20);
  EXPECT_EQ(log, (tLog{"reserve first", "reserve second", "release second", "release first"}));
}

}  // namespace
