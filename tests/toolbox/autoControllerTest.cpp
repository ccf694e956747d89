#include <gtest/gtest.h>

#include "source/toolbox/tAutoController.h"
#include "source/toolbox/tAutoReserver.h"
#include "source/toolbox/tForwardingReserver.h"
#include "tests/toolbox/toolboxFakes.h"

namespace {

using namespace nACQRT100;
using namespace nToolboxTest;

struct tControllerCase {
  u32 code;
  u32 flags;          // the tracker's uncommit, stop and disarm flags: 1, 2, 4
  i32 primitiveCode;  // what the primitive's operation reports
  i32 callerCode;     // the caller's status before the controller
  i32 laterCode;      // raised in the same scope after the controller
  tLog expectedLog;
  i32 expectedCode;
};

void runController(const tControllerCase& each) {
  tLog log;
  tFakePrimitive primitive(log);
  for (const char* name : {"commit", "arm", "start", "stop", "disarm", "uncommit"}) {
    primitive.results[name] = each.primitiveCode;
  }
  primitive.results["uncommit"] = primitive.results["stop"] = primitive.results["disarm"] =
      each.code == 3 || each.code == 4 || each.code == 4101 ? each.primitiveCode : -9;
  tSupervisorStateTracker tracker;
  tStatus2 ignored;
  tracker.setUncommitFlag(each.flags & 1, ignored);
  tracker.setStopFlag(each.flags & 2, ignored);
  tracker.setDisarmFlag(each.flags & 4, ignored);
  tStatus2 status(each.callerCode);
  {
    tAutoController<tFakePrimitive> controller(each.code, &primitive, &tracker, status);
    if (each.laterCode != 0) status.raise(each.laterCode);
  }
  EXPECT_EQ(log, each.expectedLog) << "code " << each.code;
  EXPECT_EQ(status.getCode(), each.expectedCode) << "code " << each.code;
}

TEST(AutoControllerTest, AppliesTheCodeAndUndoesOnlyWhatSucceededWhenTheScopeFails) {
  const tControllerCase cases[] = {
      {1, 1, 0, 0, 0, {"commit"}, 0},
      {1, 1, -3, 0, 0, {"commit"}, -3},
      {1, 1, 0, 0, -8, {"commit", "uncommit"}, -8},
      {1, 0, 0, 0, -8, {"commit"}, -8},
      {2, 2, 0, 0, -8, {"start", "stop"}, -8},
      {2, 5, 0, 0, -8, {"start"}, -8},
      {4100, 4, 0, 0, -8, {"arm", "disarm"}, -8},
      {4100, 4, 6, 0, 0, {"arm"}, 6},
      {3, 7, 6, 5, 0, {"stop"}, 5},
      {3, 7, -2, 5, 0, {"stop"}, -2},
      {4101, 7, 6, 0, -8, {"disarm"}, -8},
      {4, 7, -4, 0, 0, {"uncommit"}, -4},
      {4102, 7, -4, 0, 0, {}, 0},
      {257, 7, -4, 0, 0, {}, 0},
      {1, 7, 0, -1, 0, {}, -1},
  };
  for (const tControllerCase& each : cases) runController(each);
}

TEST(AutoControllerTest, NoPrimitiveIsMissingForEveryCode) {
  tSupervisorStateTracker tracker;
  for (u32 code : {1u, 3u, 4102u, 300u}) {
    tStatus2 status;
    { tAutoController<tFakePrimitive> controller(code, nullptr, &tracker, status); }
    EXPECT_EQ(status.getCode(), -50004) << code;
  }
}

class tFakeControlTarget {
 public:
  void control(u32 code, tStatus2& status) {
    codes.push_back(code);
    report(code == failingCode ? -6 : 0, status);
  }
  std::vector<u32> codes;
  u32 failingCode = 0;
};

TEST(AutoControlGuardTest, SendsTheInverseCodeWithoutAskingATracker) {
  struct tCase {
    u32 code;
    u32 failingCode;
    i32 laterCode;
    std::vector<u32> expected;
    i32 expectedCode;
  } cases[] = {
      {2, 0, -8, {2, 3}, -8},
      {1, 0, -8, {1, 4}, -8},
      {4100, 0, -8, {4100, 4101}, -8},
      {4100, 4101, -8, {4100, 4101}, -8},
      {1, 1, 0, {1}, -6},
      {2, 0, 0, {2}, 0},
      {3, 0, -8, {3}, -8},
  };
  for (const tCase& each : cases) {
    tFakeControlTarget target;
    target.failingCode = each.failingCode;
    tStatus2 status;
    {
      tAutoControlGuard guard(each.code, &target, status);
      if (each.laterCode != 0) status.raise(each.laterCode);
    }
    EXPECT_EQ(target.codes, each.expected) << each.code;
    EXPECT_EQ(status.getCode(), each.expectedCode) << each.code;
  }
  tFakeControlTarget untouched;
  tStatus2 failed(-1);
  { tAutoControlGuard guard(1, &untouched, failed); }
  EXPECT_TRUE(untouched.codes.empty());
}

TEST(AutoReserverTest, KeepsTheReservationOnlyWhenTheScopeSucceedsAndReleaseIsNotForced) {
  struct tCase {
    u32 releaseAlways;
    i32 reserveResult;
    i32 laterCode;
    tLog expected;
    i32 expectedCode;
  } cases[] = {
      {0, 0, 0, {"reserve r"}, 0},
      {0, 3, 0, {"reserve r"}, 3},
      {0, 0, -8, {"reserve r", "release r"}, -8},
      {1, 0, 0, {"reserve r", "release r"}, 0},
      {1, -2, 0, {"reserve r"}, -2},
  };
  for (const tCase& each : cases) {
    tLog log;
    tFakeReserver reserver("r", log, each.reserveResult, -5);
    tStatus2 status;
    {
      tAutoReserver hold(&reserver, status, each.releaseAlways);
      if (each.laterCode != 0) status.raise(each.laterCode);
    }
    EXPECT_EQ(log, each.expected);
    EXPECT_EQ(status.getCode(), each.expectedCode);
  }
}

class iHooks {
 public:
  virtual ~iHooks() = default;
  virtual void acquire(tStatus2& status) = 0;
  virtual void giveBack(tStatus2& status) = 0;
};

class tHookedPrimitive : public tFakePrimitive, public iHooks {
 public:
  tHookedPrimitive(tLog& log, std::string name) : tFakePrimitive(log), log_(log), name_(std::move(name)) {}
  void acquire(tStatus2& status) override { log_.push_back("acquire " + name_), report(-3, status); }
  void giveBack(tStatus2&) override { log_.push_back("giveBack " + name_); }

 private:
  tLog& log_;
  std::string name_;
};

TEST(ForwardingReserverTest, ForwardsToTheObjectOrToWhatTheFieldHoldsAtEachCall) {
  tLog log;
  tHookedPrimitive first(log, "first");
  tHookedPrimitive second(log, "second");
  tForwardingReserver<&iHooks::acquire, &iHooks::giveBack> direct(&first);
  tHookedPrimitive* field = nullptr;
  tForwardingReserver<&iHooks::acquire, &iHooks::giveBack, tHookedPrimitive> throughField(&field);

  tStatus2 status;
  direct.reserve(status);
  EXPECT_EQ(status.getCode(), -3);
  direct.release(status);
  tStatus2 missing;
  throughField.release(missing);
  EXPECT_EQ(missing.getCode(), -50004);
  field = &second;
  tStatus2 good;
  throughField.release(good);
  field = &first;
  throughField.release(good);
  EXPECT_EQ(log, (tLog{"acquire first", "giveBack second", "giveBack first"}));
  EXPECT_EQ(good.getCode(), 0);
}

}  // namespace
