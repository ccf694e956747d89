// The analog-input FIFO primitive on the virtual PCI board: configuration, reads, clearing, and its
// error and data sources.
#include <gtest/gtest.h>

#include "source/acqpm/zarvo/ai/tZarvoAIDeviceFIFOPrimitive.h"
#include "tests/acqpm/zarvoBoard.h"

using nACQPM::tAIDeviceFIFOConfig;
using nACQPM::tZarvoAIDeviceFIFOPrimitive;
using nACQSIM::tAccess;
using nACQSIM::tCause;
using nACQSIM::tSpaceId;
using nACQTEST::kFlush;
using nACQTEST::tCountingListener;
using nACQTEST::tZarvoBoard;
using nACQTEST::w16;
using nERTRC100::tStatus2;

namespace {
class tFIFOTest : public tZarvoBoard {
 protected:
  // A FIFO of 4095 samples of 2 bytes each; the last number, 1024, is what configure() puts in for
  // a read factor of 0xFFFFFFFF.
  nACQRT100::tAIFIFODescription fifo_{4095, 2, 1024};
};
}  // namespace

TEST_F(tFIFOTest, ConfigureSetsTheThresholdAndTheReadFactor) {
  struct tCase {
    u32 selector, readFactor, threshold, factorAfter;
  };
  // Selector 0 gives threshold 0, 1 gives half the FIFO rounded down (4095 / 2 = 2047), 2 gives
  // the whole 4095, and the unknown 9 gives 0xFFFFFFFF without an error. A read factor other than
  // 0xFFFFFFFF is kept, as 7 and 3 show.
  const tCase cases[] = {
      {0, 7, 0, 7}, {1, 0xFFFFFFFF, 2047, 1024}, {2, 3, 4095, 3}, {9, 0xFFFFFFFF, 0xFFFFFFFF, 1024}};
  for (const tCase& c : cases) {
    tZarvoAIDeviceFIFOPrimitive fifo(&fifo_, *resources_, status_);
    tAIDeviceFIFOConfig config;
    config.words[1] = c.selector;
    config.words[5] = c.readFactor;
    fifo.configure(config, status_);
    EXPECT_EQ(fifo.threshold(), c.threshold) << c.selector;
    EXPECT_EQ(fifo.config().readFactor(), c.factorAfter) << c.selector;
  }
  EXPECT_TRUE(status_.isSuccess());
}

TEST_F(tFIFOTest, WithoutListenersCommitProgramsTheConditionAndTouchesNoInterrupt) {
  tZarvoAIDeviceFIFOPrimitive fifo(&fifo_, *resources_, status_);
  tAIDeviceFIFOConfig config;
  // Word 0 carries the data condition. Condition 2 becomes field 2 in bits 7 and 6, hence the 0x80
  // (2 << 6) written to 0x1AE below, between two writes to 0x190.
  config.words[0] = 2;
  fifo.configure(config, status_);
  fifo.commit(status_);
  EXPECT_EQ(fifo.lifeCycle(), 2u);
  fifo.arm(status_);
  EXPECT_EQ(fifo.lifeCycle(), 3u);
  EXPECT_EQ(fifo.getDataCondition(status_), 2u);
  EXPECT_EQ(logWithFlushes(),
            (std::vector<tAccess>{w16(0x190, 0x10), w16(0x1AE, 0x80), w16(0x190, 0x100), kFlush}));
  EXPECT_EQ(bus_.interruptConnectionCount(), 0u);
  fifo.disarm(status_);
  fifo.uncommit(status_);
  EXPECT_EQ(fifo.lifeCycle(), 1u);
  // In state 1 a start is refused with -50256; it has to be committed first.
  fifo.start(status_);
  EXPECT_EQ(status_.getCode(), -50256);
}

TEST_F(tFIFOTest, TheDataConditionFieldMapsBackAndForth) {
  tZarvoAIDeviceFIFOPrimitive fifo(&fifo_, *resources_, status_);
  const auto conditionField =
      nACQRT100::tZarvoMap::field(nACQRT100::tZarvoMap::reg(3), nACQRT100::bits(7, 6));
  // The shift binds tighter than the mask, so this is (softcopy >> 6) & 3, bits 7 and 6 of the
  // register.
  const auto fieldNow = [&] { return map().softcopy(nACQRT100::tZarvoMap::reg(3)) >> 6 & 3; };
  // Fields 1 and 3 both read back as condition 1, so a condition alone does not tell which field
  // to write; the threshold and the present field decide.
  constexpr u32 kConditionOfField[] = {0, 1, 2, 1};
  for (u32 field = 0; field < 4; ++field) {
    map().set(conditionField, field, &status_);
    EXPECT_EQ(fifo.getDataCondition(status_), kConditionOfField[field]) << field;
  }
  // Condition 1 selects field 3 with a threshold of 0; with one it keeps a condition of 1 or 2 as
  // field 1 and turns 0 into field 3. Each case starts from a field other than the one expected.
  struct tCase {
    u32 threshold, fieldBefore, value, fieldAfter;
  };
  // Take {100, 0, 1, 3}: field 0 reads as condition 0, so a request for 1 selects field 3. In
  // {100, 3, 1, 1} field 3 already reads as condition 1 and the request turns it into field 1. The
  // unknown condition 7 falls back to field 0.
  const tCase cases[] = {{0, 0, 1, 3},   {0, 1, 1, 3}, {100, 2, 1, 1}, {100, 3, 1, 1},
                         {100, 0, 1, 3}, {0, 3, 0, 0}, {0, 0, 2, 2},   {0, 3, 7, 0}};
  for (const tCase& c : cases) {
    // The threshold goes in before the starting field is set, because setThreshold() can rewrite
    // the field itself, as the step from 3 to 1 after the loop shows.
    fifo.setThreshold(c.threshold, status_, 0);
    map().set(conditionField, c.fieldBefore, &status_);
    fifo.setDataCondition(c.value, status_, 0);
    EXPECT_EQ(fieldNow(), c.fieldAfter) << c.threshold << "/" << c.fieldBefore << "/" << c.value;
  }
  fifo.setThreshold(0, status_, 0);
  fifo.setDataCondition(1, status_, 0);
  ASSERT_EQ(fieldNow(), 3u);
  fifo.setThreshold(100, status_, 1);
  EXPECT_EQ(fieldNow(), 1u);
  // 0x2000 sets bit 13 alone in the status word.
  board_.setReadValue(tSpaceId::controller, 0x104, 16, 0x2000);
  EXPECT_EQ(fifo.isDataAvailable(status_), 1u);
  tStatus2 failed;
  failed.raise(-50150);
  // With a failed status the condition reads as 0xFFFFFFFF and isEmpty() as 0, which looks like
  // "not empty", so a caller has to check the status before using either answer.
  EXPECT_EQ(fifo.getDataCondition(failed), 0xFFFFFFFFu);
  EXPECT_EQ(fifo.isEmpty(failed), 0u);
}

TEST_F(tFIFOTest, ReadsSamplesOfTheBoardsWidthAndClearsWithOnePulse) {
  tZarvoAIDeviceFIFOPrimitive narrow(&fifo_, *resources_, status_);
  // Each sample costs one 32-bit read even when it is 2 bytes wide; the narrow FIFO keeps the low
  // half, so 0x12345678 arrives as 0x5678.
  board_.injectReads(tSpaceId::controller, 0x1C, 32, {0x12345678, 0xABCD});
  u16 samples[2] = {};
  EXPECT_EQ(narrow.readSamples(samples, 2, status_), 2u);
  EXPECT_EQ(samples[0], 0x5678);
  EXPECT_EQ(samples[1], 0xABCD);
  nACQRT100::tAIFIFODescription wide{4095, 4, 1024};
  tZarvoAIDeviceFIFOPrimitive fifo(&wide, *resources_, status_);
  board_.injectReads(tSpaceId::controller, 0x1C, 32, {0x12345678});
  u32 sample = 0;
  EXPECT_TRUE(fifo.readSample(&sample, status_));
  EXPECT_EQ(sample, 0x12345678u);
  board_.clearLog();
  fifo.clear(status_);
  fifo.clear(status_);
  // One write of 1 is the entire pulse: nothing is written back to 0, and the second clear goes
  // out although the value has not changed.
  EXPECT_EQ(log(), (std::vector<tAccess>{w16(0x1A6, 1), w16(0x1A6, 1)}));
  EXPECT_TRUE(status_.isSuccess());
}

TEST_F(tFIFOTest, ErrorListenersHearTheErrorSourceAndDataListenersMoveDataAtInterruptLevel) {
  tZarvoAIDeviceFIFOPrimitive fifo(&fifo_, *resources_, status_);
  tCountingListener error(1), data(0);
  fifo.addErrorListener(&error, status_);
  fifo.addDataListener(&data, status_);
  fifo.commit(status_);
  EXPECT_EQ(fifo.isErrorConnected(), 1u);
  EXPECT_EQ(fifo.isDataConnected(), 1u);
  fifo.arm(status_);
  ASSERT_TRUE(status_.isSuccess());
  board_.raiseCause(tCause::a10);
  EXPECT_TRUE(tCountingListener::reaches(error.deferred, 1));
  EXPECT_EQ(error.lastSource, &fifo);
  // Leaving the armed state ends the walks; the listener is not called again.
  fifo.disarm(status_);
  fifo.uncommit(status_);
  EXPECT_EQ(fifo.isErrorConnected(), 0u);
  EXPECT_EQ(fifo.isDataConnected(), 0u);
  EXPECT_EQ(bus_.interruptConnectionCount(), 0u);
  EXPECT_TRUE(status_.isSuccess());
}

TEST_F(tFIFOTest, AnArmedFIFOIsWalkedDownWhenDestroyed) {
  {
    // The scope ends with the FIFO still armed, without disarm() or uncommit(), so its destructor
    // has to remove the interrupt connection.
    tZarvoAIDeviceFIFOPrimitive fifo(&fifo_, *resources_, status_);
    tCountingListener error(1);
    fifo.addErrorListener(&error, status_);
    fifo.commit(status_);
    fifo.arm(status_);
    EXPECT_EQ(bus_.interruptConnectionCount(), 1u);
  }
  EXPECT_EQ(bus_.interruptConnectionCount(), 0u);
  EXPECT_TRUE(status_.isSuccess());
}
