// The interrupt transfer on the virtual PCI board: the data mover's steps and its limit, a short
// write, the drain at the end of the acquisition, one report per arm, and the life cycle.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/kosva/tClock.h"
#include "source/acqpm/zarvo/ai/tAIInterruptTransferPrimitive.h"
#include "source/acqpm/zarvo/ai/tZarvoAIDeviceFIFOPrimitive.h"
#include "source/acqpm/zarvo/ai/tZarvoAI_ADCPrimitive.h"
#include "tests/acqpm/fakeTimingEvents.h"
#include "tests/acqpm/zarvoBoard.h"

using nACQPM::tAIInterruptTransferPrimitive;
using nACQSIM::tCause;
using nACQSIM::tSpaceId;
using nACQTEST::tTimingEvents;
using nERTRC100::tStatus2;

namespace {

// The stream writer: what it was asked to write, how much it takes, and the final statuses.
class tWriter final : public nACQPM::iSampleSourceWriter, public nACQTEST::tOutcomes {
 public:
  u32 writeFromSource(u32 count, tStatus2& /*status*/) override {
    const std::scoped_lock guard(lock_);
    asked_.push_back(count);
    return std::min(count, room.load());
  }
  void complete(const tStatus2& outcome, tStatus2& /*status*/) override { add(outcome); }
  std::vector<u32> asked() {
    const std::scoped_lock guard(lock_);
    return asked_;
  }
  std::atomic<u32> room{0xFFFFFFFF};

 private:
  std::mutex lock_;
  std::vector<u32> asked_;
};

constexpr u32 kFIFOEmpty = 0x1000;
constexpr u32 kGranule = 2;

class tInterruptTransferTest : public nACQTEST::tZarvoBoard {
 protected:
  tInterruptTransferTest() {
    nACQPM::tAIDeviceFIFOConfig config;
    config.words[2] = 512;
    fifo_.configure(config, status_);
    transfer_.setWriter(&writer_);
    setFIFO(kFIFOEmpty);
  }
  void setFIFO(u32 value) { board_.setReadValue(tSpaceId::controller, 0x104, 16, value); }
  void upToArmed() {
    transfer_.prepare(status_);
    transfer_.attach(status_);
    adc_.commit(status_);
    fifo_.commit(status_);
    transfer_.commit(status_);
    adc_.arm(status_);
    fifo_.arm(status_);
    transfer_.arm(status_);
    ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
    ASSERT_EQ(transfer_.lifeCycle(), 5u);
  }
  void downToIdle() {
    transfer_.disarm(status_);
    fifo_.disarm(status_);
    adc_.disarm(status_);
    transfer_.uncommit(status_);
    fifo_.uncommit(status_);
    adc_.uncommit(status_);
    transfer_.detach(status_);
    transfer_.cleanup(status_);
  }
  // The FIFO's data walk, as its interrupt runs it.
  u32 dataInterrupt(tStatus2& status) { return transfer_.dataListener()->handleInterrupt(&fifo_, status); }

  nKOSVA::tManualClock clock_;
  nKOSVA::tClockOverride override_{clock_};
  nACQRT100::tAIDescription ai_;
  nACQRT100::tAIFIFODescription fifoDescription_{4096, 2, 1024};
  nACQPM::tZarvoAI_ADCPrimitive adc_{&ai_, *resources_, status_};
  nACQPM::tZarvoAIDeviceFIFOPrimitive fifo_{&fifoDescription_, *resources_, status_};
  tTimingEvents timing_;
  tWriter writer_;
  tAIInterruptTransferPrimitive transfer_{resources_->map(), timing_, adc_, fifo_, &guid_, kGranule, status_};
};

TEST_F(tInterruptTransferTest, TheDataMoverMovesUntilTheFIFOIsEmpty) {
  upToArmed();
  EXPECT_EQ(transfer_.callLimit(), 4096u);
  board_.injectReads(tSpaceId::controller, 0x104, 16, {0, 0});
  tStatus2 status;
  EXPECT_EQ(dataInterrupt(status), 1u);
  EXPECT_TRUE(status.isSuccess());
  // Steps of 512 units of two samples, two bytes each.
  EXPECT_EQ(writer_.asked(), (std::vector<u32>{2048, 2048}));
  EXPECT_TRUE(writer_.outcomes().empty());
  // Nothing available: nothing asked.
  EXPECT_EQ(dataInterrupt(status), 1u);
  EXPECT_EQ(writer_.asked().size(), 2u);
  downToIdle();
}

TEST_F(tInterruptTransferTest, TheCallLimitAndAShortWriteEndTheTransferOnce) {
  struct tCase {
    u32 room;
    std::size_t steps;
    i32 code;
  };
  // Full FIFO for ever: the eighth step of 512 units reaches the limit of 4096.
  for (const tCase c : {tCase{0xFFFFFFFF, 8, -200322}, tCase{100, 1, -200222}}) {
    tWriter writer;
    writer.room = c.room;
    timing_.halts = 0;
    transfer_.setWriter(&writer);
    upToArmed();
    setFIFO(0);
    tStatus2 status;
    EXPECT_EQ(dataInterrupt(status), 1u);
    EXPECT_EQ(status.getCode(), c.code);
    EXPECT_EQ(writer.asked().size(), c.steps);
    EXPECT_EQ(writer.outcomes(), std::vector<i32>{c.code});
    EXPECT_EQ(timing_.halts.exchange(0), 1u);
    // Later calls report nothing more.
    tStatus2 again;
    dataInterrupt(again);
    timing_.endAcquisition();
    EXPECT_EQ(writer.outcomes(), std::vector<i32>{c.code});
    setFIFO(kFIFOEmpty);
    downToIdle();
  }
}

TEST_F(tInterruptTransferTest, TheEndOfTheAcquisitionDrainsTheFIFOAndReportsOnce) {
  upToArmed();
  board_.setReadValue(tSpaceId::controller, 0x136, 16, 0x8000);
  // Two more granules in the FIFO, then empty.
  board_.injectReads(tSpaceId::controller, 0x104, 16, {0, 0});
  timing_.endAcquisition();
  EXPECT_EQ(writer_.asked(), (std::vector<u32>{4, 4})) << "a granule of two samples, in bytes";
  EXPECT_EQ(writer_.outcomes(), std::vector<i32>{0});
  EXPECT_EQ(timing_.halts.load(), 0u);
  // Armed again, an empty FIFO reports success at once.
  transfer_.disarm(status_);
  transfer_.arm(status_);
  timing_.endAcquisition();
  EXPECT_EQ(writer_.outcomes(), (std::vector<i32>{0, 0}));
  EXPECT_EQ(writer_.asked().size(), 2u);
  downToIdle();
  EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
}

TEST_F(tInterruptTransferTest, AnOverflowIsReportedOnceAndTheDrainThenTouchesNothing) {
  upToArmed();
  board_.raiseCause(tCause::a10);
  ASSERT_TRUE(writer_.reaches(1));
  EXPECT_EQ(writer_.outcomes(), std::vector<i32>{-200010});
  EXPECT_EQ(timing_.halts.load(), 1u);
  board_.clearCause(tCause::a10);
  board_.clearLog();
  timing_.endAcquisition();
  EXPECT_TRUE(log().empty());
  EXPECT_EQ(writer_.outcomes(), std::vector<i32>{-200010});
  // The next run works.
  transfer_.disarm(status_);
  transfer_.arm(status_);
  board_.setReadValue(tSpaceId::controller, 0x136, 16, 0x8000);
  timing_.endAcquisition();
  EXPECT_EQ(writer_.outcomes(), (std::vector<i32>{-200010, 0}));
  downToIdle();
}

TEST_F(tInterruptTransferTest, LifeCycleWordsAndRefusals) {
  const std::vector<std::pair<void (tAIInterruptTransferPrimitive::*)(tStatus2&), u32>> steps = {
      {&tAIInterruptTransferPrimitive::prepare, 2}, {&tAIInterruptTransferPrimitive::attach, 3},
      {&tAIInterruptTransferPrimitive::commit, 4},  {&tAIInterruptTransferPrimitive::arm, 5},
      {&tAIInterruptTransferPrimitive::disarm, 4},  {&tAIInterruptTransferPrimitive::uncommit, 3},
      {&tAIInterruptTransferPrimitive::detach, 2},  {&tAIInterruptTransferPrimitive::cleanup, 1}};
  for (const auto& [step, word] : steps) {
    (transfer_.*step)(status_);
    EXPECT_EQ(transfer_.lifeCycle(), word);
  }
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_FALSE(timing_.dataList.hasActive());
  tStatus2 start, stop;
  transfer_.start(start);
  transfer_.stop(stop);
  EXPECT_EQ(start.getCode(), -50256);
  EXPECT_EQ(stop.getCode(), -50256);
}

TEST_F(tInterruptTransferTest, AZeroGranuleOrStepIsRefusedAndAFailedAttachLeavesNoListener) {
  tStatus2 construction;
  tAIInterruptTransferPrimitive zero(resources_->map(), timing_, adc_, fifo_, &guid_, 0, construction);
  EXPECT_EQ(construction.getCode(), -50005);
  EXPECT_FALSE(zero.isValid());

  nACQPM::tAIDeviceFIFOConfig config;
  config.words[2] = 0;
  fifo_.configure(config, status_);
  transfer_.prepare(status_);
  transfer_.attach(status_);
  transfer_.commit(status_);
  tStatus2 arm;
  transfer_.arm(arm);
  EXPECT_EQ(arm.getCode(), -50005);
  EXPECT_EQ(transfer_.lifeCycle(), 4u);
  transfer_.uncommit(status_);
  transfer_.detach(status_);

  timing_.failAdd = -50352;
  tStatus2 attach;
  transfer_.attach(attach);
  timing_.failAdd = 0;
  EXPECT_EQ(attach.getCode(), -50352);
  EXPECT_EQ(transfer_.lifeCycle(), 2u);
  tStatus2 commit;
  fifo_.commit(commit);
  adc_.commit(commit);
  EXPECT_EQ(fifo_.isErrorConnected(), 0u);
  EXPECT_EQ(fifo_.isDataConnected(), 0u);
  EXPECT_EQ(adc_.isConnected(), 0u);
  fifo_.uncommit(commit);
  adc_.uncommit(commit);
}

TEST_F(tInterruptTransferTest, DestroyingAnArmedTransferDetachesIt) {
  {
    tAIInterruptTransferPrimitive transfer(resources_->map(), timing_, adc_, fifo_, &guid_, kGranule,
                                           status_);
    transfer.prepare(status_);
    transfer.attach(status_);
    transfer.commit(status_);
    transfer.arm(status_);
    EXPECT_TRUE(timing_.dataList.hasActive());
  }
  EXPECT_FALSE(timing_.dataList.hasActive());
  tStatus2 commit;
  fifo_.commit(commit);
  EXPECT_EQ(fifo_.isDataConnected(), 0u);
  fifo_.uncommit(commit);
}

}  // namespace
