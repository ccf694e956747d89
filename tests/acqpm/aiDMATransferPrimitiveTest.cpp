// The DMA transfer's end on the virtual PCI board: the channel selection while armed, the one report
// per arm whichever of the worker, a FIFO overflow or a converter error comes first, and the
// roll-back of attach and arm.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "platform/kosva/tClock.h"
#include "source/acqpm/zarvo/ai/tAI_DMATransferPrimitive.h"
#include "source/acqpm/zarvo/ai/tZarvoAIDeviceFIFOPrimitive.h"
#include "source/acqpm/zarvo/ai/tZarvoAI_ADCPrimitive.h"
#include "tests/acqpm/fakeTimingEvents.h"
#include "tests/acqpm/zarvoBoard.h"

using nACQPM::tAI_DMATransferPrimitive;
using nACQSIM::tAccess;
using nACQSIM::tCause;
using nACQSIM::tSpaceId;
using nACQTEST::kFlush;
using nACQTEST::tTimingEvents;
using nACQTEST::w8;
using nERTRC100::tStatus2;

namespace {

using tSink = nACQTEST::tCompletionSink;

constexpr u32 kFIFOEmpty = 0x1000;

class tDMATest : public nACQTEST::tZarvoBoard {
 protected:
  tDMATest() {
    board_.setReadValue(tSpaceId::controller, 0x104, 16, kFIFOEmpty);
    dma_.setCompletionSink(&sink_);
    dma_.setChannel(4);
  }
  // The converter and the FIFO committed and armed, as the subsystem orders them around the transfer.
  void attachAndArm() {
    dma_.attach(status_);
    adc_.commit(status_);
    fifo_.commit(status_);
    adc_.arm(status_);
    fifo_.arm(status_);
    dma_.arm(status_);
    ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
  }
  void disarmAndDetach() {
    dma_.disarm(status_);
    fifo_.disarm(status_);
    adc_.disarm(status_);
    fifo_.uncommit(status_);
    adc_.uncommit(status_);
    dma_.detach(status_);
  }

  nKOSVA::tManualClock clock_;
  nKOSVA::tClockOverride override_{clock_};
  nACQRT100::tAIDescription ai_;
  nACQRT100::tAIFIFODescription fifoDescription_{4095, 2, 1024};
  nACQPM::tZarvoAI_ADCPrimitive adc_{&ai_, *resources_, status_};
  nACQPM::tZarvoAIDeviceFIFOPrimitive fifo_{&fifoDescription_, *resources_, status_};
  tTimingEvents timing_;
  tSink sink_;
  tAI_DMATransferPrimitive dma_{resources_->map(), timing_, adc_, fifo_, &guid_, status_};
};

TEST_F(tDMATest, ArmSelectsTheChannelAndDisarmSelectsNone) {
  struct tCase {
    u32 channel, code;
  };
  for (const tCase c : {tCase{4, 3}, tCase{0, 1}, tCase{15, 0}}) {
    dma_.setChannel(c.channel);
    dma_.attach(status_);
    board_.clearLog();
    dma_.arm(status_);
    dma_.disarm(status_);
    dma_.detach(status_);
    EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
    // The stopped worker still looks at the FIFO once before it reports.
    EXPECT_EQ(logWithFlushes(), (std::vector<tAccess>{w8(0x09, c.code), kFlush, w8(0x09, 0), kFlush,
                                                      nACQTEST::r16(0x104, kFIFOEmpty)}))
        << c.channel;
  }
  // The upper bits of the select register stay as they were.
  resources_->map()->set(nACQRT100::tZarvoMap::field(nACQRT100::tZarvoMap::reg(76), nACQRT100::bits(7, 4)),
                         0xA, &status_);
  dma_.setChannel(4);
  dma_.attach(status_);
  board_.clearLog();
  dma_.arm(status_);
  EXPECT_EQ(logWithFlushes(), (std::vector<tAccess>{w8(0x09, 0xA3), kFlush}));
  dma_.disarm(status_);
  dma_.detach(status_);
}

TEST_F(tDMATest, TheEndOfTheAcquisitionIsReportedOnceAfterTheFIFODrained) {
  attachAndArm();
  // Still data in the FIFO: the worker looks again until it is empty.
  board_.injectReads(tSpaceId::controller, 0x104, 16, {0, 0, 0});
  board_.setReadValue(tSpaceId::controller, 0x136, 16, 0);
  timing_.endAcquisition();
  ASSERT_TRUE(sink_.reaches(1));
  EXPECT_EQ(sink_.outcomes(), std::vector<i32>{0});
  EXPECT_EQ(dma_.isReported(), 1u);
  // An overflow after the report changes nothing at the coordinator.
  board_.raiseCause(tCause::a10);
  for (int i = 0; i < 10000 && timing_.halts.load() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(timing_.halts.load(), 1u);
  EXPECT_EQ(sink_.outcomes(), std::vector<i32>{0});
  disarmAndDetach();
  EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
}

TEST_F(tDMATest, AnOverflowOrAConverterErrorEndsTheTransferOnceAndTheNextArmWorks) {
  struct tCase {
    tCause cause;
    i32 code;
  };
  for (const tCase c : {tCase{tCause::a10, -200010}, tCase{tCause::a11, -200019}}) {
    tSink sink;
    dma_.setCompletionSink(&sink);
    attachAndArm();
    board_.raiseCause(c.cause);
    ASSERT_TRUE(sink.reaches(1));
    EXPECT_EQ(sink.outcomes(), std::vector<i32>{c.code});
    EXPECT_EQ(timing_.halts.exchange(0), 1u);
    // The worker has ended; disarm does not wait for it.
    dma_.disarm(status_);
    EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
    // Armed again without a new attach, the transfer still reports its end.
    board_.clearCause(c.cause);
    dma_.arm(status_);
    timing_.endAcquisition();
    ASSERT_TRUE(sink.reaches(2));
    EXPECT_EQ(sink.outcomes(), (std::vector<i32>{c.code, 0}));
    disarmAndDetach();
    EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
    EXPECT_FALSE(dma_.worker().hasThread());
  }
}

TEST_F(tDMATest, DisarmBeforeTheEndReportsTheStoppedWorker) {
  attachAndArm();
  board_.setReadValue(tSpaceId::controller, 0x104, 16, 0);  // never drains
  dma_.disarm(status_);
  EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
  EXPECT_EQ(sink_.outcomes(), std::vector<i32>{0});
  board_.setReadValue(tSpaceId::controller, 0x104, 16, kFIFOEmpty);
  disarmAndDetach();
}

TEST_F(tDMATest, TheEndOfTheAcquisitionWaitsBoundedForTheStatusBit) {
  attachAndArm();
  board_.clearLog();
  // Bit 15 stuck: the wait runs to its deadline and the worker is woken all the same.
  board_.setReadValue(tSpaceId::controller, 0x136, 16, 0x8000);
  std::atomic<bool> done{false};
  std::thread ticker([&] {
    while (!done.load()) {
      clock_.advanceNs(1'000'000);
      std::this_thread::yield();
    }
  });
  timing_.endAcquisition();
  done = true;
  ticker.join();
  ASSERT_TRUE(sink_.reaches(1));
  EXPECT_EQ(sink_.outcomes(), std::vector<i32>{0});
  const std::vector<tAccess> reads = log();
  ASSERT_GE(reads.size(), 2u);
  EXPECT_EQ(reads.front(), nACQTEST::r16(0x136, 0x8000));
  disarmAndDetach();
}

TEST_F(tDMATest, FailedAttachOrArmLeavesNoListenerThreadOrSelection) {
  // The timing controller refuses the subscription: nothing stays subscribed, no worker runs.
  timing_.failAdd = -50352;
  dma_.attach(status_);
  EXPECT_EQ(status_.getCode(), -50352);
  timing_.failAdd = 0;
  EXPECT_FALSE(dma_.worker().hasThread());
  EXPECT_FALSE(timing_.dataList.hasActive());
  tStatus2 commit;
  fifo_.commit(commit);
  adc_.commit(commit);
  EXPECT_EQ(fifo_.isErrorConnected(), 0u);
  EXPECT_EQ(adc_.isConnected(), 0u);
  fifo_.uncommit(commit);
  adc_.uncommit(commit);

  // An unlinked channel: -50005, nothing written, no report opened.
  tStatus2 arm;
  dma_.attach(arm);
  dma_.setChannel(nACQPM::tBaseAI_DMATransferPrimitive::kUnlinked);
  board_.clearLog();
  dma_.arm(arm);
  EXPECT_EQ(arm.getCode(), -50005);
  EXPECT_TRUE(logWithFlushes().empty());
  EXPECT_EQ(dma_.isReported(), 1u);
  tStatus2 detach;
  dma_.detach(detach);
  EXPECT_TRUE(detach.isSuccess()) << detach.getCode();
  EXPECT_FALSE(dma_.worker().hasThread());
  EXPECT_TRUE(sink_.outcomes().empty());
}

TEST_F(tDMATest, ConfigureKeepsTheValueStartAndStopAreRefused) {
  const u32 config = 7;
  dma_.configure(&config, status_);
  EXPECT_EQ(dma_.transferConfig(), 7u);
  tStatus2 start, stop;
  dma_.start(start);
  dma_.stop(stop);
  EXPECT_EQ(start.getCode(), -50256);
  EXPECT_EQ(stop.getCode(), -50256);
  EXPECT_TRUE(dma_.isValid());
  EXPECT_NE(dma_.dynamicCast(nACQPM::tBaseAI_DMATransferPrimitive::classID()), nullptr);
}

}  // namespace
