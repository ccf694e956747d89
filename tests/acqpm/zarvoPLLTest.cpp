// The phase-locked loop of the PCI boards on the virtual board: the register sequences that start
// and stop it, the reference codes, and the wait for lock.
#include <gtest/gtest.h>

#include <thread>

#include "platform/kosva/tClock.h"
#include "simulator/pci/tVirtualPLL.h"
#include "source/acqpm/zarvo/tZarvoPLLPrimitive.h"
#include "tests/acqpm/zarvoBoard.h"

namespace {

using namespace nACQTEST;
using nACQPM::tZarvoPLLPrimitive;
using nERTRC100::tStatus2;

class ZarvoPLLTest : public tZarvoBoard {
 protected:
  // The lock wait measures its deadline on this clock, which moves only when a test moves it.
  nKOSVA::tManualClock clock_;
  nKOSVA::tClockOverride useClock_{clock_};
  nACQSIM::tVirtualPLL loop_{board_};
  tZarvoPLLPrimitive pll_{&map()};
};

TEST_F(ZarvoPLLTest, LocksAfterItsStatusShowsLockAndStopsKeepingItsDividers) {
  loop_.setLockDelay(2);
  pll_.setFieldA(0x134);
  pll_.setFieldB(0x15);
  pll_.setReferenceSelector(8);
  pll_.apply(status_);
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_EQ(logWithFlushes(), (std::vector<tAccess>{w16(0x1C4, 0x007B), w16(0x1C6, 0x7534), kFlush,
                                                    r16(0x1C8, 0), r16(0x1C8, 0), r16(0x1C8, 1)}));
  EXPECT_TRUE(loop_.isLocked());
  EXPECT_EQ(loop_.dividerA(), 0x34u);
  EXPECT_EQ(loop_.dividerB(), 0x5u);

  board_.clearLog();
  pll_.setReferenceSelector(0);
  pll_.apply(status_);
  EXPECT_EQ(logWithFlushes(), (std::vector<tAccess>{w16(0x1C4, 0x001B), w16(0x1C6, 0x6534), kFlush}));
  EXPECT_FALSE(loop_.isRunning());
  EXPECT_EQ(map().softcopy(nACQRT100::nZarvo::kR97), 0x6534u);
  EXPECT_TRUE(status_.isSuccess());
}

TEST_F(ZarvoPLLTest, EachSelectorPicksItsReferenceAndAnUnknownOneTheFirst) {
  struct tCase {
    u32 selector;
    u32 code;
  };
  for (const tCase& c : {tCase{1, 11}, tCase{7, 17}, tCase{8, 27}, tCase{9, 20}, tCase{10, 29}, tCase{11, 11},
                         tCase{0xFFFFFFFF, 11}}) {
    SCOPED_TRACE(c.selector);
    board_.clearLog();
    pll_.setReferenceSelector(c.selector);
    pll_.apply(status_);
    EXPECT_EQ(loop_.referenceCode(), c.code);
    // A loop that shows lock at once is read once.
    std::vector<tAccess> reads = log();
    std::erase_if(reads, [](const tAccess& a) { return a.direction != nACQSIM::tDirection::read; });
    EXPECT_EQ(reads, (std::vector<tAccess>{r16(0x1C8, 1)}));
  }
  EXPECT_TRUE(status_.isSuccess());
}

TEST_F(ZarvoPLLTest, AnAbsentReferenceTimesOutAndTheNextLockStartsAFreshTimer) {
  loop_.setReferencePresent(12, false);
  pll_.setReferenceSelector(2);
  std::thread time([&] {
    // Ends: the primitive keeps reading the status until its deadline.
    while (board_.accessLog().size() < 8) std::this_thread::yield();
    clock_.advanceNs(5'000'000);
  });
  pll_.apply(status_);
  time.join();
  EXPECT_EQ(status_.getCode(), -200245);

  tStatus2 next;
  pll_.setReferenceSelector(3);
  pll_.apply(next);
  EXPECT_TRUE(next.isSuccess());
  EXPECT_TRUE(loop_.isLocked());
}

TEST_F(ZarvoPLLTest, AnErrorInTheStatusWritesNothing) {
  tStatus2 failed;
  failed.raise(-50150);
  pll_.setReferenceSelector(1);
  pll_.apply(failed);
  pll_.lockToReference(failed);
  pll_.disable(failed);
  EXPECT_TRUE(logWithFlushes().empty());
  EXPECT_EQ(failed.getCode(), -50150);
  EXPECT_TRUE(pll_.isValid());
  EXPECT_FALSE(tZarvoPLLPrimitive(nullptr).isValid());
}

}  // namespace
