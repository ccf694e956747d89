// The analog trigger of the PCI boards on the virtual board: its codes, its register traces and the
// settling wait, and the lock kind of the transfer primitives.
#include <gtest/gtest.h>

#include <memory>

#include "platform/kosva/tClock.h"
#include "source/acqpm/tDeviceSyncObject.h"
#include "source/acqpm/zarvo/ai/tZarvoAnalogTriggerPrimitive.h"
#include "tests/acqpm/zarvoBoard.h"

namespace {

using namespace nACQTEST;
using nACQPM::tZarvoAnalogTriggerPrimitive;
using nERTRC100::tStatus2;

// Drives the primitive with a manual clock in place of real time, so the settling wait can be
// measured exactly and costs the test no real delay.
class AnalogTriggerPrimitiveTest : public tZarvoBoard {
 protected:
  // Clears the log after construction, so a test that uses it sees just the accesses of its own
  // calls.
  std::unique_ptr<tZarvoAnalogTriggerPrimitive> make() {
    auto primitive =
        std::unique_ptr<tZarvoAnalogTriggerPrimitive>(new (std::nothrow) tZarvoAnalogTriggerPrimitive(
            nACQPM::tZarvoLevelRegister(&map(), 1), nACQPM::tZarvoLevelRegister(&map(), 0), 1000, *resources_,
            status_));
    board_.clearLog();
    return primitive;
  }
  // Parameter indices are fixed: 0 source, 1 mode, 2 the level for 0x046, 3 the level for 0x044.
  void setUp(tZarvoAnalogTriggerPrimitive& primitive, u32 source, u32 mode, u32 a, u32 b) {
    for (u32 i = 0; i < 4; ++i) primitive.setParameter(i, std::array<u32, 4>{source, mode, a, b}[i]);
  }

  // The clock must be declared before the override that refers to it, so that it is destroyed
  // after it.
  nKOSVA::tManualClock clock_;
  nKOSVA::tClockOverride clockOverride_{clock_};
};

TEST_F(AnalogTriggerPrimitiveTest, ConstructionLeavesTheTriggerIdle) {
  // Built directly, not through make(), which would clear the very trace checked here.
  board_.clearLog();
  tZarvoAnalogTriggerPrimitive primitive(nACQPM::tZarvoLevelRegister(&map(), 1),
                                         nACQPM::tZarvoLevelRegister(&map(), 0), 1000, *resources_, status_);
  // Both levels are already 0, so no level write appears, but the flush that follows them still
  // goes out.
  EXPECT_EQ(logWithFlushes(), (std::vector<tAccess>{kFlush, w8(0x08C, 0x03), kFlush}));
  EXPECT_EQ(primitive.lifeState(), 1u);
  EXPECT_EQ(primitive.isPresent(), 1u);
}

TEST_F(AnalogTriggerPrimitiveTest, ModeAndSourceCodes) {
  // Modes 3 and 4 map to 4 and 6, not to themselves; the unknown mode 9 falls back to 0.
  const u32 modes[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 6}, {9, 0}};
  for (const auto& [mode, code] : modes)
    EXPECT_EQ(tZarvoAnalogTriggerPrimitive::modeCode(mode), code) << mode;
  // Sources 0 and 7 get the same code as source 2.
  const u32 sources[][2] = {{0, 1}, {1, 0}, {2, 1}, {3, 2}, {7, 1}};
  for (const auto& [source, code] : sources)
    EXPECT_EQ(tZarvoAnalogTriggerPrimitive::sourceCode(source), code) << source;
}

TEST_F(AnalogTriggerPrimitiveTest, CommitWaitsOutTheSettlingTimeAndWritesOnlyChanges) {
  auto primitive = make();
  setUp(*primitive, 3, 2, 0x0100, 0x0200);
  const u64 before = clock_.nowNs();
  primitive->commit(status_);
  ASSERT_TRUE(status_.isSuccess());
  // The constructor's 1000 is in microseconds: 1000 * 1000 = 1000000 ns. The test never advances
  // the clock, so the time passes inside commit.
  EXPECT_GE(clock_.nowNs() - before, 1000000u);
  EXPECT_EQ(primitive->lifeState(), 2u);
  // Source 3 becomes code 2 in 0x08C, and mode 2 becomes code 2 in 0x17A.
  EXPECT_EQ(logWithFlushes(), (std::vector<tAccess>{w8(0x08C, 0x02), w16(0x17A, 0x0002), kFlush,
                                                    w16(0x046, 0x0100), w16(0x044, 0x0200), kFlush}));
  board_.clearLog();
  primitive->commit(status_);
  EXPECT_EQ(logWithFlushes(), (std::vector<tAccess>{kFlush, kFlush}));
  board_.clearLog();
  primitive->start(status_);
  // Start adds bit 3 to the committed mode code: 0x0002 | 0x0008 = 0x000A.
  EXPECT_EQ(logWithFlushes(), (std::vector<tAccess>{w16(0x17A, 0x000A)}));
}

TEST_F(AnalogTriggerPrimitiveTest, OnlyACommittedTriggerIsStoppedAndIdledAtDestruction) {
  auto primitive = make();
  primitive->stopIfCommitted();
  EXPECT_TRUE(board_.accessLog().empty());
  setUp(*primitive, 1, 4, 5, 6);
  primitive->commit(status_);
  // Changed parameters drop the state from 2 to 1, so a new commit must come before start.
  primitive->parametersChanged();
  EXPECT_EQ(primitive->lifeState(), 1u);
  primitive->commit(status_);
  primitive->start(status_);
  board_.clearLog();
  primitive.reset();
  // Mode 4 has code 6, so the stop leaves 0x0006 with bit 3 clear. It comes before the source goes
  // idle and the levels 5 and 6 return to 0.
  EXPECT_EQ(logWithFlushes(), (std::vector<tAccess>{w16(0x17A, 0x0006), kFlush, w8(0x08C, 0x03),
                                                    w16(0x046, 0), w16(0x044, 0), kFlush}));
}

TEST(DeviceSyncObjectTest, LockKindFollowsTheBusAndTheFlag) {
  struct tCase {
    u32 flag;
    u32 busType;
    u32 kind;
  };
  // Without the flag only bus type 5 of those tried gives kind 4; with it, type 6 does too.
  for (const tCase& c : {tCase{0, 6, 0}, tCase{0, 4, 0}, tCase{0, 9, 0}, tCase{0, 5, 4}, tCase{1, 6, 4}}) {
    tStatus2 status;
    std::unique_ptr<nKOSVA::tSync> sync(nACQPM::openDeviceSyncObject({c.flag, c.busType}, status));
    ASSERT_NE(sync, nullptr);
    EXPECT_EQ(sync->kind(), c.kind) << c.busType;
  }
  // A status that already holds an error yields no object, though the same arguments succeed
  // above.
  tStatus2 failed(-1);
  EXPECT_EQ(nACQPM::openDeviceSyncObject({0, 6}, failed), nullptr);
}

}  // namespace
