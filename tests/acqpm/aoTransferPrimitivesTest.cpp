// The analog-output DMA and interrupt transfer primitives over a timing controller, FIFO, completion
// sink and output buffer that the test supplies: no board offers their whole path.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/kosva/tClock.h"
#include "source/acqpm/aoRefactor/tAOInterruptTransferPrimitive.h"
#include "source/acqpm/aoRefactor/tAO_DMATransferPrimitive.h"
#include "tests/acqpm/fakeOutputTiming.h"

namespace nTest {
namespace {

using nACQPM::tAO_DMATransferPrimitive;
using nACQPM::tAOInterruptTransferPrimitive;
using nACQPM::tVanticAO_DMATransferPrimitive;

constexpr i32 kFault = -200361;

class tRecordingSink final : public nDMACO100::iCompletionSink {
 public:
  void complete(const tStatus2& outcome, tStatus2&) override {
    std::lock_guard<std::mutex> guard(lock_);
    reports.push_back(outcome.getCode());
  }
  void setSampleSource(nDMACO100::iSampleSource*, tStatus2&) override {}
  void setDataMovementObserver(nDMACO100::iCoordinatorDataMovementCompleteObserver* o, tStatus2&) override {
    observer = o;
  }
  void setPipe(nDMACO100::iTransferPipe*, tStatus2&) override {}
  void setEndpointIndex(u32, tStatus2&) override {}
  std::vector<i32> got() {
    std::lock_guard<std::mutex> guard(lock_);
    return reports;
  }
  nDMACO100::iCoordinatorDataMovementCompleteObserver* observer = nullptr;

 private:
  std::mutex lock_;
  std::vector<i32> reports;
};

struct tDMARig {
  template <class Primitive>
  std::unique_ptr<Primitive> make(nACQPM::tAOOutputDMAConfig config = {}) {
    tStatus2 status;
    auto primitive = nERTRC100::makeOwned<Primitive>(status, status);
    primitive->setTimingController(&timing, status);
    primitive->setCoordinator(&sink, status);
    primitive->configure(config, status);
    EXPECT_EQ(status.getCode(), 0);
    return primitive;
  }
  std::string log;
  tFakeOutputTiming timing{log};
  tRecordingSink sink;
};

TEST(AO_DMATransfer, EachRunIsReportedOnceAndAStopBeforeTheEndWarns) {
  tDMARig rig;
  auto dma = rig.make<tAO_DMATransferPrimitive>();
  tStatus2 status;
  dma->commit(status);
  EXPECT_EQ(rig.timing.fifo.owner.load(), dma.get());
  EXPECT_EQ(rig.timing.stopListener.load(), dma.get());
  dma->arm(status);
  dma->start(status);
  tStatus2 error;
  error.raise(kFault);
  dma->notifyError(error);
  dma->stop(status);  // the second report of the run does nothing
  EXPECT_EQ(rig.sink.got(), (std::vector<i32>{kFault}));
  // Arm starts a fresh run: a stop before the generation is complete warns.
  dma->arm(status);
  dma->stop(status);
  rig.timing.complete = 1;
  dma->arm(status);
  dma->stop(status);
  EXPECT_EQ(rig.sink.got(), (std::vector<i32>{kFault, 200010, 0}));
  dma->disarm(status);
  dma->uncommit(status);
  EXPECT_EQ(rig.timing.fifo.owner.load(), nullptr);
  EXPECT_EQ(rig.timing.stopListener.load(), nullptr);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(rig.log, "h1 h1 h1 h0 ");  // held at each arm, free at disarm
}

TEST(AO_DMATransfer, AnUnexpectedStopIsJudgedByTheFIFOAndTheFirstErrorStays) {
  struct tCase {
    bool usb;
    u32 aborted, ranDry, complete;
    i32 reported;
  };
  const tCase cases[] = {
      {false, 0, 1, 0, -200016}, {true, 0, 1, 0, -200621}, {false, 0, 0, 0, -200018},
      {true, 1, 1, 1, -200018},  {false, 0, 1, 1, 0},
  };
  for (const tCase& c : cases) {
    tDMARig rig;
    std::unique_ptr<tAO_DMATransferPrimitive> dma;
    if (c.usb) {
      dma = rig.make<tVanticAO_DMATransferPrimitive>();
    } else {
      dma = rig.make<tAO_DMATransferPrimitive>();
    }
    tStatus2 status;
    dma->commit(status);
    dma->arm(status);
    rig.timing.fifo.ranDry = c.ranDry;
    rig.timing.complete = c.complete;
    rig.log.clear();
    if (rig.timing.fifo.owner.load()->outputStopped(c.aborted) == 2)
      rig.timing.fifo.owner.load()->reportFinalStatus();
    EXPECT_EQ(rig.log, "P ");  // the timing controller is stopped first
    EXPECT_EQ(rig.sink.got(), (std::vector<i32>{c.reported})) << c.usb << c.aborted << c.ranDry << c.complete;
  }
  // An abort after a starved output keeps the first error.
  tDMARig rig;
  auto dma = rig.make<tAO_DMATransferPrimitive>();
  tStatus2 status;
  dma->commit(status);
  dma->arm(status);
  rig.timing.fifo.ranDry = 1;
  dma->outputStopped(0);
  dma->outputStopped(1);
  EXPECT_EQ(dma->getFinalStatus().getCode(), -200016);
  // The timing controller's end reports once too.
  EXPECT_EQ(rig.timing.stopListener.load()->timingStopped(), 2u);
  rig.timing.stopListener.load()->reportFinalStatus();
  dma->stop(status);
  EXPECT_EQ(rig.sink.got(), (std::vector<i32>{-200016}));
}

TEST(AO_DMATransfer, WithoutCompletionCheckThereIsNoStopListenerAndNoWarning) {
  tDMARig rig;
  auto dma = rig.make<tAO_DMATransferPrimitive>({1, 0, 1, 0});
  tStatus2 status;
  dma->commit(status);
  EXPECT_EQ(rig.timing.stopListener.load(), nullptr);
  dma->arm(status);
  dma->stop(status);
  EXPECT_EQ(rig.sink.got(), (std::vector<i32>{0}));
}

TEST(AO_DMATransfer, StartWaitsForTheFirstDataMovementBeforeItFreesTheFIFO) {
  nKOSVA::tManualClock clock;
  nKOSVA::tClockOverride override(clock);
  tDMARig rig;
  auto usb = rig.make<tVanticAO_DMATransferPrimitive>({0, 1, 1, 0});
  tStatus2 status;
  usb->commit(status);
  EXPECT_EQ(rig.sink.observer, usb.get());
  usb->arm(status);
  tStatus2 late;
  usb->start(late);
  EXPECT_EQ(late.getCode(), -50400);
  EXPECT_EQ(rig.log, "h1 ");  // still held
  usb->arm(status);
  rig.sink.observer->notifyDataMovementComplete(tStatus2(), status);
  usb->start(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(rig.log, "h1 h1 h0 ");
  usb->disarm(status);  // the wait freed the FIFO: disarm leaves it
  usb->uncommit(status);
  EXPECT_EQ(rig.sink.observer, nullptr);
  tStatus2 channel;
  usb->setChannel(nullptr, channel);
  EXPECT_EQ(channel.getCode(), -50256);
  usb->setChannelIndex(3, status);
  EXPECT_EQ(rig.timing.fifo.channelIndex, 3u);
  usb->clearChannelIndex(status);
  EXPECT_EQ(rig.timing.fifo.channelIndex, 0xFFFFFFFFu);
  // Unlinked from the timing controller, nothing can be owned.
  usb->setTimingController(nullptr, status);
  tStatus2 unlinked;
  usb->commit(unlinked);
  EXPECT_EQ(unlinked.getCode(), -50004);
}

template <class Primitive>
void raceAStopWithTheEnd() {
  for (int round = 0; round < 50; ++round) {
    tDMARig rig;
    auto dma = rig.make<Primitive>();
    tStatus2 status;
    dma->commit(status);
    dma->arm(status);
    rig.timing.fifo.ranDry = 1;
    std::thread event([&] {
      if (dma->outputStopped(0) == 2) dma->reportFinalStatus();
    });
    tStatus2 stopped;
    dma->stop(stopped);
    event.join();
    ASSERT_EQ(rig.sink.got().size(), 1u);
  }
}

TEST(AO_DMATransfer, AStopRacingTheEndOfATransferGivesExactlyOneReport) {
  raceAStopWithTheEnd<tAO_DMATransferPrimitive>();
  raceAStopWithTheEnd<tVanticAO_DMATransferPrimitive>();
}

// A buffer of `bytes` that delivers at most what is asked.
class tFakeBuffer final
    : public nOBMOD100::tClassHead<tFakeBuffer, "nTest::tFakeBuffer", nSTRMA100::iBufferReadable<u8>,
                                   nSTRMA100::iReadable<u8>> {
 public:
  explicit tFakeBuffer(u32 bytes) : left(bytes) {}
  u32 deliver(nSTRMA100::iByteSink& sink, u32 count, tStatus2& status) override {
    const u32 n = std::min(count, left);
    std::vector<u8> data(n);
    for (u32 i = 0; i < n; ++i) data[i] = static_cast<u8>(next++);
    left -= n;
    if (n < count && shortWarns) status.raise(50400);
    return n == 0 ? 0 : sink.write(data.data(), n, status);
  }
  void finish(const tStatus2& outcome, tStatus2&) override { finished.push_back(outcome.getCode()); }
  u32 left;
  u32 next = 0;
  bool shortWarns = false;
  std::vector<i32> finished;
};

struct tInterruptRig {
  explicit tInterruptRig(nACQPM::tAOInterruptTransferConfig config, u32 bytes) : buffer(bytes) {
    tStatus2 status;
    primitive = nERTRC100::makeOwned<tAOInterruptTransferPrimitive>(status, status);
    primitive->setTimingController(&timing, status);
    primitive->setOutputBuffer(&buffer, &buffer, status);
    primitive->configure(config, status);
    primitive->commit(status);
    EXPECT_EQ(status.getCode(), 0);
    log.clear();
  }
  std::string log;
  tFakeOutputTiming timing{log};
  tFakeBuffer buffer;
  std::unique_ptr<tAOInterruptTransferPrimitive> primitive;
};

TEST(AOInterruptTransfer, PrefillAndDataRequestsFillTheFIFOUpToTheCount) {
  struct tCase {
    nACQPM::tAOInterruptTransferConfig config;
    u32 bufferBytes = 0;
    u32 requests = 0;
    const char* log = nullptr;
    i32 outcome = 0;
    u64 written = 0;
  };
  const tCase cases[] = {
      // The prefill holds the whole generation: no data requests.
      {{4, 2, 0, 10, 0, 0, 4, 0}, 100, 0, "F01234567 ", 0, 4},
      // Prefill only: requests are never enabled.
      {{8, 2, 0, 10, 0, 1, 2, 0}, 100, 0, "F0123 ", 0, 2},
      // A request that takes exactly the rest ends without error.
      {{6, 2, 0, 10, 0, 0, 2, 0}, 100, 5, "F0123 on F4567 F891011 off ", 0, 6},
      // The buffer runs short.
      {{8, 2, 0, 10, 0, 0, 2, 0}, 10, 5, "F0123 on F4567 F89 off ", -200290, 5},
      // One request takes more than its limit.
      {{0, 2, 0, 3, 1, 0, 0, 0}, 100, 9, "on F0123 F4567 off ", -200322, 4},
      // A request size of 0 while samples are owed would never end.
      {{8, 0, 0, 10, 0, 0, 2, 0}, 100, 5, "F0123 on off ", -200290, 2},
      // The alternate size when the FIFO's flags ask for it.
      {{8, 2, 3, 10, 0, 0, 0, 1}, 100, 1, "on F012345 ", 0, 3},
  };
  for (const tCase& c : cases) {
    tInterruptRig rig(c.config, c.bufferBytes);
    rig.timing.fifo.flagB = 1;
    tStatus2 status;
    rig.primitive->arm(status);
    rig.primitive->start(status);
    rig.timing.fifo.requestsLeft = c.requests;
    if (c.requests > 0) {
      ASSERT_EQ(rig.timing.fifo.dataListener, rig.primitive.get());
      EXPECT_EQ(rig.timing.fifo.dataListener->fillFIFO(), 1u);
    }
    EXPECT_EQ(rig.log, c.log) << c.config.totalSampleCount << " " << c.bufferBytes;
    EXPECT_EQ(rig.primitive->getFinalStatus().getCode(), c.outcome) << rig.log;
    EXPECT_EQ(rig.primitive->getSamplesWritten(), c.written) << rig.log;
    EXPECT_EQ(status.getCode(), 0);
  }
}

TEST(AOInterruptTransfer, StopReportsOnceToTheBufferAndAShortPrefillIsNoFault) {
  tInterruptRig rig({8, 2, 0, 10, 0, 0, 8, 0}, 6);
  rig.buffer.shortWarns = true;
  tStatus2 status;
  rig.primitive->arm(status);
  EXPECT_EQ(status.getCode(), 0);  // the buffer's warning 50400 is dropped
  rig.primitive->start(status);
  rig.primitive->stop(status);
  rig.primitive->stop(status);
  EXPECT_EQ(rig.buffer.finished, (std::vector<i32>{200010}));
  // The FIFO's stop event: the output ran dry.
  rig.primitive->arm(status);
  rig.timing.fifo.ranDry = 1;
  if (rig.timing.fifo.owner.load()->outputStopped(0) == 2) rig.timing.fifo.owner.load()->reportFinalStatus();
  EXPECT_EQ(rig.buffer.finished, (std::vector<i32>{200010, -200016}));
  rig.primitive->uncommit(status);
  EXPECT_EQ(rig.timing.fifo.dataListener, nullptr);
  EXPECT_EQ(rig.timing.fifo.owner.load(), nullptr);
  EXPECT_EQ(rig.timing.stopListener.load(), nullptr);
  EXPECT_EQ(status.getCode(), 0);
  // Without the buffer a run has nothing to move and no one to tell: arm refuses it.
  rig.primitive->setOutputBuffer(nullptr, nullptr, status);
  rig.log.clear();
  tStatus2 unlinked;
  rig.primitive->arm(unlinked);
  EXPECT_EQ(unlinked.getCode(), -50004);
  EXPECT_EQ(rig.log, "");
}

// The supervisor may delete a primitive whose commit failed before any uncommit: the FIFO and the
// timing controller must not be left holding it.
TEST(AOTransferCommit, AFailedCommitGivesBackWhatItTook) {
  tDMARig dmaRig;
  auto dma = dmaRig.make<tAO_DMATransferPrimitive>({0, 1, 1, 0});
  tStatus2 noChannel;
  dma->commit(noChannel);  // no channel to hear the first data movement from
  EXPECT_EQ(noChannel.getCode(), -50004);
  EXPECT_EQ(dmaRig.timing.fifo.owner.load(), nullptr);
  EXPECT_EQ(dmaRig.timing.stopListener.load(), nullptr);

  tInterruptRig rig({8, 2, 0, 10, 0, 0, 2, 0}, 16);
  tStatus2 status;
  rig.primitive->uncommit(status);
  rig.timing.refuseStopListener = kFault;
  tStatus2 refused;
  rig.primitive->commit(refused);
  EXPECT_EQ(refused.getCode(), kFault);
  EXPECT_EQ(rig.timing.fifo.owner.load(), nullptr);
  EXPECT_EQ(rig.timing.fifo.dataListener, nullptr);
}

}  // namespace
}  // namespace nTest
