// The converter primitive on the virtual PCI board: its reset, its status bits, and its interrupt
// offered to listeners.
#include <gtest/gtest.h>

#include "source/acqpm/zarvo/ai/tZarvoAI_ADCPrimitive.h"
#include "tests/acqpm/zarvoBoard.h"

using nACQPM::tZarvoAI_ADCPrimitive;
using nACQSIM::tCause;
using nACQTEST::kFlush;
using nACQTEST::r16;
using nACQTEST::tCountingListener;
using nACQTEST::tZarvoBoard;
using nACQTEST::w16;
using nACQTEST::w8;
using nERTRC100::tStatus2;

namespace {
// The description is a fixture member because the primitives receive its address; it outlives
// those made inside a test.
class tADCTest : public tZarvoBoard {
 protected:
  nACQRT100::tAIDescription ai_;
};
}  // namespace

TEST_F(tADCTest, ResetsTheConverterAtStartUpOnlyWhenTheBoardAsks) {
  {
    // The scope ends this primitive before the description changes. Its empty log means the
    // accesses compared below all come from the second one.
    tZarvoAI_ADCPrimitive quiet(&ai_, *resources_, status_);
    EXPECT_TRUE(logWithFlushes().empty());
  }
  ai_.resetConverterAtStart = 1;
  tZarvoAI_ADCPrimitive adc(&ai_, *resources_, status_);
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_TRUE(adc.isValid());
  // The exact comparison fixes order and count as well as values: 0 then 1 at 0x64, a flush, three
  // equal writes at 0x110, and a final flush.
  EXPECT_EQ(logWithFlushes(), (std::vector<nACQSIM::tAccess>{w8(0x64, 0), w8(0x64, 1), kFlush, w16(0x110, 1),
                                                             w16(0x110, 1), w16(0x110, 1), kFlush}));
}

TEST_F(tADCTest, StatusBitsAreReadFreshAndAnErrorAnswersOne) {
  tZarvoAI_ADCPrimitive adc(&ai_, *resources_, status_);
  // 0x0820 has just bits 11 (0x800) and 5 (0x20) set, so both queries answer 1. The log must show
  // one read per query, and the acknowledge must write 0x800 alone, without bit 5.
  board_.setReadValue(nACQSIM::tSpaceId::controller, 0x104, 16, 0x0820);
  EXPECT_EQ(adc.readStatusBit11(status_), 1u);
  EXPECT_EQ(adc.isStatusBit5Set(&status_), 1u);
  adc.acknowledgeStatusBit11(&status_);
  EXPECT_EQ(log(),
            (std::vector<nACQSIM::tAccess>{r16(0x104, 0x0820), r16(0x104, 0x0820), w16(0x104, 0x800)}));
  // Cleared so that the empty log expected below covers just the calls made with an error status.
  board_.clearLog();
  tStatus2 failed;
  failed.raise(-50150);
  // Under an error status the two queries differ: bit 5 answers 1 and bit 11 answers 0, both
  // without a register access. The softcopy of register 15 then reads all ones.
  EXPECT_EQ(adc.isStatusBit5Set(&failed), 1u);
  EXPECT_EQ(map().softcopy(nACQRT100::tZarvoMap::reg(15)), 0xFFFFu);
  EXPECT_EQ(adc.readStatusBit11(failed), 0u);
  adc.acknowledgeStatusBit11(&failed);
  EXPECT_TRUE(log().empty());
  adc.start(status_);
  EXPECT_EQ(status_.getCode(), -50256);
  // A fresh status is needed: status_ already holds -50256 from start and would hide a stop that
  // raised nothing.
  tStatus2 stop;
  adc.stop(stop);
  EXPECT_EQ(stop.getCode(), -50256);
}

TEST_F(tADCTest, WithoutListenersTheLifeCycleTouchesNothing) {
  tZarvoAI_ADCPrimitive adc(&ai_, *resources_, status_);
  adc.commit(status_);
  adc.arm(status_);
  adc.disarm(status_);
  adc.uncommit(status_);
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_EQ(adc.isConnected(), 0u);
  // Checked on the bus as well as on the primitive, so a connection the primitive failed to report
  // would show.
  EXPECT_EQ(bus_.interruptConnectionCount(), 0u);
  EXPECT_TRUE(logWithFlushes().empty());
}

TEST_F(tADCTest, AListenerHearsTheConverterInterruptAtBothLevels) {
  tZarvoAI_ADCPrimitive adc(&ai_, *resources_, status_);
  tCountingListener listener(1);
  // Added before commit, which is where the interrupt gets connected; the test above shows that
  // commit connects nothing without a listener.
  adc.addListener(&listener, status_);
  adc.commit(status_);
  EXPECT_EQ(adc.isConnected(), 1u);
  EXPECT_EQ(bus_.interruptConnectionCount(), 1u);
  adc.arm(status_);
  // Stops the test here on failure, since the interrupt checks below need an armed converter.
  ASSERT_TRUE(status_.isSuccess());
  board_.raiseCause(tCause::a11);
  EXPECT_TRUE(tCountingListener::reaches(listener.deferred, 1));
  EXPECT_EQ(listener.primary.load(), 1u);
  EXPECT_EQ(listener.lastSource, &adc);
  // The deferred pass enabled the source again.
  board_.raiseCause(tCause::a11);
  EXPECT_TRUE(tCountingListener::reaches(listener.deferred, 2));
  adc.disarm(status_);
  adc.uncommit(status_);
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_EQ(adc.isConnected(), 0u);
  EXPECT_EQ(bus_.interruptConnectionCount(), 0u);
  // A second uncommit finds nothing to undo.
  adc.uncommit(status_);
  EXPECT_TRUE(status_.isSuccess());
}
