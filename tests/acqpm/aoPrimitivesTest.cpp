// The analog-output primitives on the virtual PCI board: the DACs' codes and traces, the FIFO's channel
// order, refusals and generation end, the timing controller's counters and waits, and the subsystem
// that builds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/dmaco/tKOSVADMAReservationStrategy.h"
#include "platform/kosva/tClock.h"
#include "platform/rslay/tSoftwareActionStream.h"
#include "platform/stdsc/tDeviceGUIDStatusDescription.h"
#include "simulator/pci/tVirtualAnalogOutput.h"
#include "source/acqpm/zarvo/ai/tZarvoAI_ADCPrimitive.h"
#include "source/acqpm/zarvo/ao/tZarvoAOSubsystem.h"
#include "tests/acqpm/zarvoBoard.h"

using nACQPM::tZarvoAO_DACChannel;
using nACQPM::tZarvoAO_DACPrimitive;
using nACQPM::tZarvoAO_FIFOPrimitive;
using nACQPM::tZarvoAO_PWM_DACPrimitive;
using nACQPM::tZarvoAOGroundRefPrimitive;
using nACQPM::tZarvoAOSubsystem;
using nACQPM::tZarvoAOTimingControllerPrimitive;
using nACQSIM::tAccess;
using nACQSIM::tCause;
using nACQSIM::tSpaceId;
using nACQTEST::kFlush;
using nACQTEST::r16;
using nACQTEST::tZarvoBoard;
using nACQTEST::w16;
using nACQTEST::w32;
using nACQTEST::w8;
using nERTRC100::tStatus2;
using tTrace = std::vector<tAccess>;

namespace {

class tAOTest : public tZarvoBoard {
 protected:
  tAOTest() {
    fifoDescription_.depth = 8;
    fifoDescription_.refillChunk = 1;
    fifoDescription_.channelCapacity = 4;
    ao_.channelCount = 4;
    ao_.fifo = &fifoDescription_;
    ao_.timing = &options_;
  }
  nACQRT100::tAOFIFODescription fifoDescription_;
  nACQRT100::tAOTimingOptions options_{};
  nACQRT100::tAODescription ao_;
};

// A sample source that writes a counted ramp into the FIFO and remembers the final status.
class tRampSource final : public nACQPM::iAOSampleSource {
 public:
  tRampSource(nACQPM::tBaseAO_FIFOPrimitive& fifo, u32 available) : fifo_(fifo), available_(available) {}
  u32 fillFIFO(u32 count, tStatus2& status) override {
    u32 written = 0;
    while (written < count && next_ < available_) {
      const i16 sample = static_cast<i16>(next_++);
      fifo_.writeSample(&sample, status);
      ++written;
    }
    return written;
  }
  u32 fillOne(tStatus2& status) override { return fillFIFO(1, status); }
  void reportFinalStatus(const tStatus2& finalStatus) override {
    if (timing != nullptr) {
      tStatus2 scratch;
      totalAtReport.store(timing->readTotalUpdates(scratch, 0));
    }
    reports.fetch_add(1);
    finalCode.store(finalStatus.getCode());
    const nERTRC100::tStatusDescription* description = finalStatus.getDescription();
    if (description != nullptr) finalDevice = description->findItem(nSTDSC100::kDeviceGUIDItem);
  }
  std::atomic<u32> reports{0};
  std::atomic<i32> finalCode{0};
  std::string finalDevice;  // read only after the generation ended
  // When set, the total of updates that the timing answers as the end is reported.
  nACQPM::tZarvoAOTimingControllerPrimitive* timing = nullptr;
  std::atomic<u64> totalAtReport{0};

 private:
  nACQPM::tBaseAO_FIFOPrimitive& fifo_;
  u32 available_;
  u32 next_ = 0;
};

}  // namespace

TEST(tAODACCodes, ReferenceAndOffsetSelectionsNameTheOtherChannelsInOrder) {
  struct tCase {
    u32 word;
    u32 channel;
    bool reference;
    u32 code;
    i32 error;
  };
  const tCase cases[] = {
      {8, 2, true, 4, 0},        {9, 2, true, 5, 0},        {11, 2, true, 6, 0},  {10, 2, true, 0, -200153},
      {5, 0, true, 0, 0},        {6, 0, true, 1, 0},        {3, 0, true, 2, 0},   {2, 0, true, 0, -200153},
      {12, 0, true, 0, -200153}, {9, 0, false, 4, 0},       {8, 0, false, 0, -1}, {0, 0, false, 0, -200269},
      {5, 0, false, 0, -200268}, {6, 1, false, 0, -200268}, {7, 3, false, 0, 0},  {4, 3, false, 3, 0},
      {8, 3, false, 4, 0},       {10, 3, false, 6, 0},      {2, 3, false, 0, -1},
  };
  for (const tCase& c : cases) {
    tStatus2 status;
    const u32 code = c.reference ? tZarvoAO_DACChannel::referenceCode(c.word, c.channel, status)
                                 : tZarvoAO_DACChannel::offsetCode(c.word, c.channel, status);
    EXPECT_EQ(code, c.code) << c.word << " on " << c.channel;
    EXPECT_EQ(status.getCode(), c.error) << c.word << " on " << c.channel;
  }
}

TEST_F(tAOTest, APlainDACProgramsItsChannelAndWritesCodesAtOnce) {
  tZarvoAO_DACPrimitive dac(*resources_, 2, 0, 1, nullptr, status_);
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_EQ(dac.getState(), 1u);
  // Reference code 0 and offset code 0 with the output disabled and the option set; then code 0.
  EXPECT_EQ(logWithFlushes(), (tTrace{w8(0xCB, 0x80), kFlush, w32(0xC8, 0), kFlush}));
  board_.clearLog();
  const i16 samples[] = {-2, -1, 5};
  EXPECT_EQ(dac.writeSamples(samples, 3, status_), 3u);
  EXPECT_EQ(logWithFlushes(),
            (tTrace{w32(0xC8, 0xFFFFFFFE), kFlush, w32(0xC8, 0xFFFFFFFF), kFlush, w32(0xC8, 5), kFlush}));
  EXPECT_EQ(map().softcopy(nACQRT100::tZarvoMap::reg(143)), 0u);
  EXPECT_EQ(dac.writeSamples(samples, 0, status_), 0u);
  board_.clearLog();
  dac.configWord1 = 1;
  dac.configWord2 = 1;
  dac.configWord4 = 8;  // channel 0: reference code 4
  dac.configWord5 = 3;
  dac.commit(status_);
  EXPECT_EQ(dac.getState(), 2u);
  dac.uncommit(status_);
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_EQ(dac.getState(), 1u);
  // No source extension on this board: only the configuration register.
  EXPECT_EQ(logWithFlushes(), (tTrace{w8(0xCB, 0xE2), kFlush, w8(0xCB, 0xA2), kFlush}));
}

TEST_F(tAOTest, AnInvalidWordFailsCommitAndLeavesTheRegisterAsItWas) {
  tZarvoAO_DACPrimitive dac(*resources_, 0, 1, 1, nullptr, status_);
  board_.clearLog();
  dac.configWord1 = 2;
  dac.configWord4 = 5;  // reference 0, source extension set
  dac.commit(status_);
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_EQ(logWithFlushes(), (tTrace{w8(0x264, 1), w8(0xC3, 0xC0), kFlush}));
  board_.clearLog();
  dac.configWord5 = 0;
  dac.commit(status_);
  EXPECT_EQ(status_.getCode(), -200269);
  EXPECT_EQ(dac.getState(), 1u);
  // The undo clears the enable on the register as the hardware has it.
  tTrace expected{w8(0xC3, 0x80), kFlush};
  EXPECT_EQ(logWithFlushes(), expected);
  tStatus2 status;
  tZarvoAO_DACPrimitive beyond(*resources_, 4, 0, 0, nullptr, status);
  EXPECT_EQ(status.getCode(), -50005);
}

TEST_F(tAOTest, APWMDACSplitsTheCodeIntoCoarseAndFineWidths) {
  tZarvoAO_PWM_DACPrimitive pwm(*resources_, 1, nullptr, status_);
  ASSERT_TRUE(status_.isSuccess());
  // Construction outputs 32700: coarse 511, fine 861.
  EXPECT_EQ(logWithFlushes(), (tTrace{w8(0xC7, 0x80), kFlush, w16(0x46, 511), w16(0x4A, 861), kFlush}));
  board_.clearLog();
  const i16 minusOne = -1;
  EXPECT_EQ(pwm.writeSample(&minusOne, status_), 1u);
  EXPECT_EQ(log(), (tTrace{w16(0x46, 255), w16(0x4A, 966)}));
  tStatus2 status;
  tZarvoAO_PWM_DACPrimitive third(*resources_, 2, nullptr, status);
  EXPECT_EQ(status.getCode(), -50005);
  board_.clearLog();
  third.writeSample(&minusOne, status_);
  EXPECT_EQ(status_.getCode(), -50005);
  EXPECT_TRUE(log().empty());
}

TEST_F(tAOTest, TheGroundReferenceFollowsEngageAndDisengage) {
  tZarvoAOGroundRefPrimitive ground(*resources_, status_);
  EXPECT_EQ(ground.isEngaged(), 0u);
  ground.engage(status_, nullptr, nullptr);
  EXPECT_EQ(ground.isEngaged(), 1u);
  ground.engage(status_, nullptr, nullptr);
  ground.disengage(status_, nullptr, nullptr);
  EXPECT_EQ(ground.isEngaged(), 0u);
  // Each change is written once; an unchanged one only flushes the bus.
  EXPECT_EQ(logWithFlushes(), (tTrace{kFlush, w8(0xA3, 1), kFlush, kFlush, w8(0xA3, 0), kFlush}));
}

TEST_F(tAOTest, TheChannelOrderGivesEachChannelItsPlaceAndRefusesWhatHasNoRegister) {
  tZarvoAO_FIFOPrimitive fifo(&ao_, *resources_, nullptr, status_);
  ASSERT_TRUE(status_.isSuccess());
  fifo.channelCount = 3;
  fifo.getChannelOrder()[0] = 5;
  fifo.getChannelOrder()[1] = 0;
  fifo.getChannelOrder()[2] = 9;
  board_.clearLog();
  fifo.programChannelOrder(status_);
  ASSERT_TRUE(status_.isSuccess());
  tTrace expected{w16(0x190, 0x20), w16(0x14C, 0x20), w16(0x1AC, 0x80), w16(0x190, 0x200)};
  const u32 places[16] = {1, 15, 15, 15, 15, 0, 15, 15, 15, 2, 15, 15, 15, 15, 15, 15};
  for (u32 j = 0; j < 16; ++j) expected.push_back(w8(0xC2 + 4 * j, places[j]));
  EXPECT_EQ(log(), expected);
  struct tCase {
    u32 count;
    u32 channel;
  };
  for (const tCase c : {tCase{5, 0}, tCase{3, 16}}) {
    tStatus2 status;
    fifo.channelCount = c.count;
    fifo.getChannelOrder()[2] = c.channel;
    board_.clearLog();
    fifo.programChannelOrder(status);
    EXPECT_EQ(status.getCode(), -50005);
    EXPECT_TRUE(log().empty());
  }
}

TEST_F(tAOTest, CommitProgramsTheConditionAndTheDMASelectOrRefusesAChannelWithoutCode) {
  tZarvoAO_FIFOPrimitive fifo(&ao_, *resources_, nullptr, status_);
  fifo.channelCount = 1;
  struct tCase {
    u32 fifoMode;
    u32 condition;
    u32 channel;
    u32 conditionWord;  // what reaches 0x14E
    i32 dmaWord;        // what reaches 0x009, -1 for nothing
  };
  const tCase cases[] = {{1, 0, 4, 0xA000, -1}, {0, 7, 4, 0x0000, 0x30}, {0, 1, 15, 0x4000, 0x00}};
  for (const tCase& c : cases) {
    tStatus2 status;
    fifo.fifoMode = c.fifoMode;
    fifo.transferCondition = c.condition;
    fifo.dataSourceKind =
        c.dmaWord < 0 ? tZarvoAO_FIFOPrimitive::kSourceNone : tZarvoAO_FIFOPrimitive::kSourceDMA;
    fifo.dmaChannelNumber = c.channel;
    board_.clearLog();
    fifo.commit(status);
    ASSERT_TRUE(status.isSuccess()) << status.getCode();
    EXPECT_EQ(board_.written(tSpaceId::controller, 0x14E, 16), c.conditionWord);
    if (c.dmaWord >= 0) {
      EXPECT_EQ(board_.written(tSpaceId::controller, 0x009, 8), u32(c.dmaWord));
    }
    fifo.uncommit(status);
    if (c.dmaWord >= 0) {
      EXPECT_EQ(board_.written(tSpaceId::controller, 0x009, 8), 0u);
    }
  }
  fifo.dataSourceKind = tZarvoAO_FIFOPrimitive::kSourceDMA;
  fifo.dmaChannelNumber = 0xFF;  // no channel linked
  board_.clearLog();
  fifo.commit(status_);
  EXPECT_EQ(status_.getCode(), -50005);
  EXPECT_TRUE(log().empty());
  EXPECT_EQ(fifo.getState(), 1u);
}

TEST_F(tAOTest, SoftwareWritesAreRefusedWhenTheFIFOCannotTakeThem) {
  fifoDescription_.depth = 0;
  tZarvoAO_FIFOPrimitive fifo(&ao_, *resources_, nullptr, status_);
  fifo.dataSourceKind = tZarvoAO_FIFOPrimitive::kSourceNone;
  fifo.channelCount = 2;
  const i16 samples[] = {7, 8};
  board_.setReadValue(tSpaceId::controller, 0x106, 16, 0x1000);  // empty
  EXPECT_EQ(fifo.writeSamples(samples, 2, status_), 0u);
  EXPECT_EQ(status_.getCode(), -200795);
  tStatus2 status;
  board_.clearLog();
  EXPECT_EQ(fifo.writeSamples(samples, 1, status), 1u);
  EXPECT_TRUE(status.isSuccess());
  EXPECT_EQ(log(), (tTrace{r16(0x106, 0x1000), w32(0xA4, 7)}));
  board_.setReadValue(tSpaceId::controller, 0x106, 16, 0x0000);  // not empty
  EXPECT_EQ(fifo.writeSample(samples, status), 1u);
  EXPECT_EQ(status.getCode(), -200795);
}

TEST_F(tAOTest, UncommitOfAStartedFIFODisarmsItAndTellsTheSourceOnce) {
  tZarvoAO_FIFOPrimitive fifo(&ao_, *resources_, nullptr, status_);
  tRampSource source(fifo, 1000);
  fifo.sampleSource = &source;
  fifo.dataSourceKind = tZarvoAO_FIFOPrimitive::kSourceStream;
  fifo.channelCount = 2;
  fifo.transferCondition = 1;
  fifo.sampleCount = 1000;
  fifo.commit(status_);
  fifo.arm(status_);
  ASSERT_TRUE(status_.isSuccess());
  // The prefill takes the channel count and half the depth.
  EXPECT_EQ(fifo.getSamplesWritten(), 6u);
  fifo.start(status_);
  EXPECT_EQ(fifo.getState(), 4u);
  fifo.uncommit(status_);
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_EQ(fifo.getState(), 1u);
  EXPECT_EQ(source.reports.load(), 1u);
  EXPECT_EQ(bus_.interruptConnectionCount(), 0u);
  // A FIFO that was never given a source is disarmed without calling one.
  tZarvoAO_FIFOPrimitive lone(&ao_, *resources_, nullptr, status_);
  lone.channelCount = 1;
  lone.commit(status_);
  lone.arm(status_);
  lone.disarm(status_);
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_EQ(lone.getState(), 2u);
}

TEST_F(tAOTest, AShortPrefillNamesTheDeviceInTheFinalStatus) {
  tZarvoAO_FIFOPrimitive fifo(&ao_, *resources_, nullptr, status_);
  tRampSource source(fifo, 3);
  fifo.sampleSource = &source;
  fifo.dataSourceKind = tZarvoAO_FIFOPrimitive::kSourceStream;
  fifo.channelCount = 2;
  fifo.transferCondition = 1;
  fifo.sampleCount = 10;
  fifo.commit(status_);
  fifo.arm(status_);
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_EQ(fifo.getSamplesWritten(), 3u);
  fifo.disarm(status_);
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_EQ(source.finalCode.load(), -200166);
  EXPECT_EQ(source.finalDevice, "{2599561A-EF61-44A2-9E7C-82046945FCC2}");
  fifo.uncommit(status_);
}

TEST_F(tAOTest, AConditionInterruptEndsTheGenerationOfTheFIFOAndItsTimingPartner) {
  tZarvoAO_FIFOPrimitive fifo(&ao_, *resources_, nullptr, status_);
  tZarvoAOTimingControllerPrimitive timing(&ao_, *resources_, 0, &fifo, nullptr, status_);
  fifo.setTimingPartner(&timing);
  tRampSource source(fifo, 1000);
  fifo.sampleSource = &source;
  fifo.channelCount = 1;
  fifo.sampleCount = 1000;
  timing.parameters.repeatMode = 1;
  timing.commit(status_);
  fifo.commit(status_);
  timing.arm(status_);
  fifo.arm(status_);
  fifo.start(status_);
  timing.start(status_);
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_EQ(timing.getState(), 4u);
  board_.raiseCause(tCause::c0);
  for (int i = 0; i < 10000 && (fifo.getState() != 2 || timing.getState() != 2); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(fifo.getState(), 2u);
  EXPECT_EQ(timing.getState(), 2u);
  EXPECT_EQ(source.reports.load(), 1u);
  EXPECT_EQ(source.finalCode.load(), -200018);
  fifo.uncommit(status_);
  timing.uncommit(status_);
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_EQ(bus_.interruptConnectionCount(), 0u);
}

// A listener whose deferred call holds the board's deferred thread until it is let go.
class tHoldingListener final : public nACQPM::iPrimitiveListener {
 public:
  u32 handleInterrupt(nACQPM::tPrimitive*, tStatus2&) override { return 1; }
  void handleDeferred(nACQPM::tPrimitive*, tStatus2&) override {
    std::unique_lock guard(lock_);
    ++entered_;
    changed_.notify_all();
    changed_.wait(guard, [&] { return !holding_; });
  }
  void waitEntered(u32 n) {
    std::unique_lock guard(lock_);
    changed_.wait_for(guard, std::chrono::seconds(10), [&] { return entered_ >= n; });
  }
  void letGo() {
    std::lock_guard guard(lock_);
    holding_ = false;
    changed_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  u32 entered_ = 0;
  bool holding_ = true;
};

// An end of a generation whose deferred pass comes only after the stop of its run and the arm of the
// next leaves the next generation running, whether the timing saw it (the end of the generation) or
// the FIFO (an error or a condition): the stop already ended the one it belonged to.
TEST_F(tAOTest, AnEndWhoseDeferredPassComesAfterTheStopLeavesTheNextGenerationRunning) {
  struct tCase {
    const char* name;
    tCause cause;
    u32 source;
  };
  namespace nSource = nACQPM::nZarvoInterruptSource;
  for (const tCase& c :
       {tCase{"timing end", tCause::b7, nSource::kB0}, tCase{"FIFO error", tCause::b9, nSource::kB5},
        tCase{"FIFO condition", tCause::c0, nSource::kC0}}) {
    SCOPED_TRACE(c.name);
    nACQRT100::tAIDescription ai;
    nACQPM::tZarvoAI_ADCPrimitive adc(&ai, *resources_, status_);
    tHoldingListener holder;
    adc.addListener(&holder, status_);
    tZarvoAO_FIFOPrimitive fifo(&ao_, *resources_, nullptr, status_);
    tZarvoAOTimingControllerPrimitive timing(&ao_, *resources_, 0, &fifo, nullptr, status_);
    fifo.setTimingPartner(&timing);
    tRampSource source(fifo, 1000);
    fifo.sampleSource = &source;
    fifo.channelCount = 1;
    fifo.sampleCount = 1000;
    adc.commit(status_);
    adc.arm(status_);
    timing.commit(status_);
    fifo.commit(status_);
    timing.arm(status_);
    fifo.arm(status_);
    fifo.start(status_);
    timing.start(status_);
    ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
    // The deferred thread is held; the end of the generation is seen at interrupt level and waits.
    board_.raiseCause(tCause::a11);
    holder.waitEntered(1);
    board_.raiseCause(c.cause);
    // The dispatcher's enables are read under its interrupt lock, as its service thread changes them.
    const auto endEnabled = [&] {
      bool enabled = false;
      nACQPM::underInterruptLock(*resources_->dispatcher(), nullptr,
                                 [&](tStatus2*) { enabled = resources_->dispatcher()->isEnabled(c.source); });
      return enabled;
    };
    for (int i = 0; i < 10000 && endEnabled(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(endEnabled());
    // The run is stopped and the next armed and started before the end's deferred pass comes.
    tStatus2 stopped;
    timing.stop(stopped);
    EXPECT_EQ(source.reports.load(), 1u);
    timing.arm(status_);
    fifo.arm(status_);
    fifo.start(status_);
    timing.start(status_);
    ASSERT_TRUE(status_.isSuccess()) << status_.getCode();
    holder.letGo();
    // The converter's next interrupt is served on the deferred thread after the late pass.
    board_.raiseCause(tCause::a11);
    holder.waitEntered(2);
    EXPECT_EQ(timing.getState(), 4u);
    EXPECT_EQ(fifo.getState(), 4u);
    EXPECT_EQ(source.reports.load(), 1u);
    EXPECT_TRUE(endEnabled());
    timing.uncommit(status_);
    fifo.uncommit(status_);
    adc.disarm(status_);
    adc.uncommit(status_);
    EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
  }
}

TEST_F(tAOTest, TheTimingControllerCountsUpdatesAndSwitchesItsIntervalOnlyAfterTheHardware) {
  tZarvoAO_FIFOPrimitive fifo(&ao_, *resources_, nullptr, status_);
  tZarvoAOTimingControllerPrimitive timing(&ao_, *resources_, 0, &fifo, nullptr, status_);
  timing.parameters.bufferCount = 5;
  timing.parameters.firstBufferUpdates = 400;
  timing.parameters.bufferUpdates = 300;
  timing.commit(status_);
  timing.arm(status_);
  timing.start(status_);
  ASSERT_EQ(timing.getState(), 4u);
  board_.setReadValue(tSpaceId::controller, 0x128, 32, 100);
  board_.setReadValue(tSpaceId::controller, 0x124, 32, 3);
  EXPECT_EQ(timing.readTotalUpdates(status_, 0), 599u);
  board_.setReadValue(tSpaceId::controller, 0x10C, 16, 0);
  timing.updateWhileRunning(1000, status_);
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_EQ(board_.written(tSpaceId::controller, 0x154, 32), 999u);
  EXPECT_EQ(timing.parameters.updateInterval, 1000u);
  timing.updateWhileRunning(2000, status_);
  EXPECT_EQ(status_.getCode(), -201261);
  EXPECT_EQ(timing.parameters.updateInterval, 1000u);
  tStatus2 status;
  timing.stop(status);
  // A finite generation stopped early warns, naming the board.
  EXPECT_EQ(status.getCode(), 200010);
  ASSERT_NE(status.getDescription(), nullptr);
  EXPECT_EQ(status.getDescription()->findItem(nSTDSC100::kDeviceGUIDItem),
            "{2599561A-EF61-44A2-9E7C-82046945FCC2}");
  EXPECT_EQ(timing.getState(), 2u);
}

TEST_F(tAOTest, UncommitWritesTheModeInTwoStepsAndClearsTheStartTriggerEachTime) {
  tZarvoAOTimingControllerPrimitive timing(&ao_, *resources_, 0, nullptr, nullptr, status_);
  // The second round finds every softcopy as the first uncommit left it, and still writes.
  for (int round = 0; round < 2; ++round) {
    timing.commit(status_);
    board_.clearLog();
    timing.uncommit(status_);
    ASSERT_TRUE(status_.isSuccess());
    tTrace configuration = log();
    std::erase_if(configuration, [](const tAccess& a) {
      return a.offset != 0x14C && a.offset != 0x186 && a.offset != 0x190;
    });
    EXPECT_EQ(configuration, (tTrace{w16(0x190, 0x20), w16(0x14C, 0x0701), w16(0x14C, 0x0701),
                                     w16(0x186, 0x0060), w16(0x190, 0x200)}))
        << "round " << round;
  }
}

TEST_F(tAOTest, AStartTriggerLeavesTheStateAndASecondArmReloadsTheCounters) {
  tZarvoAOTimingControllerPrimitive timing(&ao_, *resources_, 0, nullptr, nullptr, status_);
  timing.parameters.startTriggerSource = 3;
  timing.commit(status_);
  timing.arm(status_);
  board_.clearLog();
  timing.start(status_);
  EXPECT_EQ(timing.getState(), 3u);
  EXPECT_TRUE(log().empty());
  timing.disarm(status_);
  board_.clearLog();
  timing.arm(status_);
  ASSERT_TRUE(status_.isSuccess());
  // The counter sequence runs again: its load strobe (bit 5 of the command register) goes out.
  const tTrace trace = log();
  EXPECT_NE(std::find_if(trace.begin(), trace.end(),
                         [](const tAccess& a) { return a.offset == 0x112 && (a.value & 0x20) != 0; }),
            trace.end());
  board_.raiseCause(tCause::b8);
  for (int i = 0; i < 10000 && timing.getState() != 4; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(timing.getState(), 4u);
  timing.uncommit(status_);
  EXPECT_EQ(timing.getState(), 1u);
  EXPECT_EQ(bus_.interruptConnectionCount(), 0u);
}

TEST_F(tAOTest, WaitsEndByCancelEvenWhenTheCancelCameFirst) {
  nKOSVA::tManualClock clock;
  nKOSVA::tClockOverride use(clock);
  tZarvoAOTimingControllerPrimitive timing(&ao_, *resources_, 0, nullptr, nullptr, status_);
  timing.parameters.repeatMode = 2;
  timing.parameters.pollingWait = 0;
  timing.commit(status_);
  timing.arm(status_);
  timing.requestCancel();
  timing.waitForNextSampleClock(status_);
  EXPECT_EQ(status_.getCode(), -224608);
  tStatus2 polled;
  timing.pollForNextSampleClock(polled);
  EXPECT_EQ(polled.getCode(), -224608);
  // arm clears the cancel; with no update the bounded wait times out on the platform clock.
  tStatus2 status;
  timing.disarm(status);
  timing.arm(status);
  timing.setTimeout(5, status);
  std::thread advance([&] {
    for (int i = 0; i < 100; ++i) {
      clock.advanceNs(1000000);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  timing.waitForNextSampleClock(status);
  advance.join();
  EXPECT_EQ(status.getCode(), -200474);
}

TEST_F(tAOTest, ASubsystemBuildsTheDACsItsBoardHas) {
  struct tCase {
    u32 channels;
    u32 pwm;
  };
  for (const tCase c : {tCase{0, 0}, tCase{2, 1}, tCase{4, 0}}) {
    tStatus2 status;
    ao_.channelCount = c.channels;
    ao_.pwmOutputs = c.pwm;
    tZarvoAOSubsystem subsystem(&ao_, *resources_, nullptr, 0, status);
    ASSERT_TRUE(status.isSuccess());
    EXPECT_NE(subsystem.fifo(), nullptr);
    EXPECT_NE(subsystem.timing(), nullptr);
    EXPECT_NE(subsystem.groundRef(), nullptr);
    EXPECT_EQ(subsystem.fifo()->getTimingPartner(), subsystem.timing());
    ASSERT_EQ(subsystem.dacCount(), c.channels);
    for (u32 i = 0; i < c.channels; ++i) {
      EXPECT_EQ(subsystem.dac(i)->getChannel(), i);
      EXPECT_EQ(nOBMOD100::cast<tZarvoAO_PWM_DACPrimitive>(subsystem.dac(i)) != nullptr, c.pwm != 0);
    }
  }
  tStatus2 status;
  tZarvoAOSubsystem none(nullptr, *resources_, nullptr, 0, status);
  EXPECT_EQ(status.getCode(), -50150);
  EXPECT_EQ(none.fifo(), nullptr);
}

namespace {

// A finite generation by interrupt on the virtual board's analog output: the FIFO in channel order
// {1, 0}, refilled from a ramp source, clocked by the timing controller for `updates` scans.
struct tGeneration {
  tGeneration(tAOTest& test, nACQRT100::tAODescription& ao, const nACQPM::tZarvoBusResources& resources,
              nACQSIM::tVirtualPciBoard& board, u32 available, u32 updates)
      : output(board, 8),
        fifo(&ao, resources, nullptr, status),
        timing(&ao, resources, 0, &fifo, nullptr, status),
        source(fifo, available),
        done(&events) {
    (void)test;
    events.registerEvent(nRSLAY110::kEventKindDone, status);
    fifo.setTimingPartner(&timing);
    timing.setDoneNotifier(&done);
    fifo.sampleSource = &source;
    fifo.channelCount = 2;
    fifo.getChannelOrder()[0] = 1;
    fifo.getChannelOrder()[1] = 0;
    fifo.transferCondition = 1;
    fifo.sampleCount = u64{2} * updates;
    timing.parameters.firstBufferUpdates = updates;
    timing.parameters.bufferUpdates = updates;
    timing.parameters.bufferCount = 1;
  }
  // Runs the generation to its end, clocking the board meanwhile.
  void run(nACQSIM::tVirtualPciBoard& board) {
    fifo.commit(status);
    timing.commit(status);
    fifo.arm(status);
    timing.arm(status);
    fifo.start(status);
    timing.start(status);
    ASSERT_TRUE(status.isSuccess()) << status.getCode();
    // Ends with the last update, or with an error that disarms both.
    for (int i = 0; i < 2000000 && source.reports.load() == 0; ++i) {
      board.step(1);
      std::this_thread::yield();
    }
    ASSERT_EQ(source.reports.load(), 1u);
    for (int i = 0; i < 10000 && timing.getState() != 2; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  tStatus2 status;
  nACQSIM::tVirtualAnalogOutput output;
  tZarvoAO_FIFOPrimitive fifo;
  tZarvoAOTimingControllerPrimitive timing;
  tRampSource source;
  nRSLAY110::tSoftwareActionStream events;
  nACQRT100::tDoneObserver done;
};

}  // namespace

// The end is reported to the source once the timing's total is fixed: the total read then is the
// generation's.
TEST_F(tAOTest, AFiniteWaveformReachesTheOutputsInChannelOrderByInterrupt) {
  tGeneration generation(*this, ao_, *resources_, board_, 100, 50);
  generation.source.timing = &generation.timing;
  generation.run(board_);
  // The deferred pass marks the end after it has disarmed both.
  for (int i = 0; i < 10000 && generation.timing.isFinished() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(generation.output.updates(), 50u);
  EXPECT_EQ(generation.timing.isFinished(), 1u);
  std::vector<i32> first, second;
  for (i32 k = 0; k < 50; ++k) {
    first.push_back(2 * k);
    second.push_back(2 * k + 1);
  }
  EXPECT_EQ(generation.output.outputs(1), first);
  EXPECT_EQ(generation.output.outputs(0), second);
  EXPECT_EQ(generation.source.reports.load(), 1u);
  EXPECT_EQ(generation.source.finalCode.load(), 0);
  EXPECT_EQ(generation.source.totalAtReport.load(), 50u);
  EXPECT_EQ(generation.events.getActions().size(), 1u) << "one done report";
  tStatus2 status;
  EXPECT_EQ(generation.timing.readTotalUpdates(status, 0), 50u);
  EXPECT_EQ(generation.fifo.getState(), 2u);
  EXPECT_EQ(generation.timing.getState(), 2u);
  generation.fifo.uncommit(status);
  generation.timing.uncommit(status);
  EXPECT_EQ(bus_.interruptConnectionCount(), 0u);
}

TEST_F(tAOTest, AStarvedSourceEndsTheGenerationWithItsOwnCode) {
  tGeneration generation(*this, ao_, *resources_, board_, 60, 50);
  generation.output.setPatience(1000);
  generation.run(board_);
  EXPECT_EQ(generation.source.reports.load(), 1u);
  EXPECT_EQ(generation.source.finalCode.load(), -200290);
  EXPECT_EQ(generation.output.updates(), 30u);
  tStatus2 status;
  generation.fifo.uncommit(status);
  generation.timing.uncommit(status);
}

// Software-updated output: the partner's strobe goes out only when no update is due, the written
// update is acknowledged, and an interrupt condition still pending is acknowledged and warns once a
// sample was written before.
TEST_F(tAOTest, ASoftwareUpdatedWriteStrobesWhenNoUpdateIsDueAndWarnsOfAPendingCondition) {
  tZarvoAO_FIFOPrimitive fifo(&ao_, *resources_, nullptr, status_);
  tZarvoAOTimingControllerPrimitive timing(&ao_, *resources_, 0, &fifo, nullptr, status_);
  fifo.setTimingPartner(&timing);
  fifo.dataSourceKind = tZarvoAO_FIFOPrimitive::kSourceNone;
  fifo.fifoOption = 1;
  fifo.channelCount = 2;
  ASSERT_TRUE(status_.isSuccess());
  const auto r8 = [](u32 offset, u32 value) {
    return tAccess{tSpaceId::controller, nACQSIM::tDirection::read, 8, offset, value};
  };
  struct tCase {
    u32 aoStatus;
    u32 conditions;
    i32 before;  // the caller's status code
    u32 count;
    i32 after;
  };
  const tCase cases[] = {
      {0x0200, 0x0, 0, 1, 0},            // the first sample: pending, but nothing written before it
      {0x0220, 0x0, 0, 1, 209801},       // an update due: no strobe
      {0x0020, 0x4, 0, 2, 209801},       // a condition pending, through the block write
      {0x0000, 0x0, 0, 1, 0},            // nothing pending
      {0x0200, 0x0, 200010, 1, 200010},  // a warning already held stays
  };
  const i16 samples[] = {-3, 9};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.aoStatus | c.conditions << 16);
    board_.setReadValue(tSpaceId::controller, 0x106, 16, c.aoStatus);
    board_.setReadValue(tSpaceId::controller, 0xA1, 8, c.conditions);
    board_.clearLog();
    tStatus2 status;
    if (c.before != 0) status.raise(c.before);
    const u32 written =
        c.count == 1 ? fifo.writeSample(samples, status) : fifo.writeSamples(samples, 2, status);
    EXPECT_EQ(written, c.count);
    EXPECT_EQ(status.getCode(), c.after);
    tTrace expected{r16(0x106, c.aoStatus)};
    if ((c.aoStatus & 0x20) == 0) expected.push_back(w16(0x112, 0x0001));
    expected.push_back(w32(0xA4, 0xFFFFFFFD));
    if (c.count == 2) expected.push_back(w32(0xA4, 9));
    expected.insert(expected.end(), {w16(0x106, 0x0400), r8(0xA1, c.conditions), r16(0x106, c.aoStatus)});
    if ((c.aoStatus & 0x200) != 0 || c.conditions != 0)
      expected.insert(expected.end(), {w16(0x106, 0x2000), w8(0xA1, 0x0F)});
    EXPECT_EQ(log(), expected);
  }
}

// The polled wait tests lateness once the warm-up is over: an update that came before the wait
// began is late, an error ends the wait unacknowledged, a warning lets it go on.
TEST_F(tAOTest, APolledWaitAfterTheWarmUpFindsAnUpdateThatCameBeforeItLate) {
  struct tCase {
    u32 warmup;
    u32 lateIsWarning;
    i32 code;
  };
  for (const tCase c : {tCase{0, 0, -209802}, tCase{0, 1, 209802}, tCase{1, 0, 0}}) {
    SCOPED_TRACE(c.warmup * 10 + c.lateIsWarning);
    tZarvoAOTimingControllerPrimitive timing(&ao_, *resources_, 0, nullptr, nullptr, status_);
    timing.parameters.warmupSampleCount = c.warmup;
    timing.parameters.lateIsWarning = c.lateIsWarning;
    board_.setReadValue(tSpaceId::controller, 0x106, 16, 0x0020);
    board_.clearLog();
    tStatus2 status;
    timing.pollForNextSampleClock(status);
    EXPECT_EQ(status.getCode(), c.code);
    if (c.code < 0) {
      EXPECT_EQ(log(), (tTrace{r16(0x106, 0x20)}));
    } else {
      // The due update is taken before the poll, and the one the poll found after it.
      const tTrace trace = log();
      EXPECT_EQ(std::count(trace.begin(), trace.end(), w16(0x106, 0x400)), 2);
    }
  }
}

// With its FIFO mode on a DMA source, start waits for the channel's first transfer, which the channel
// tells at its first acknowledge after a start: without one it fails with -50400 and the clock stays
// on hold; the acknowledge lets it go. (That a ring toward the board acknowledges its first element,
// however small the held FIFO, is the transfer coordinator's.)
TEST_F(tAOTest, AStartOnDMAWaitsForTheChannelsFirstTransferAndKeepsTheHoldWithoutIt) {
  nKOSVA::tManualClock clock;
  nKOSVA::tClockOverride use(clock);
  nDMACO100::tKOSVADMAReservationStrategy strategy(5);
  tStatus2 status;
  nDMACO100::tDMAChannel* channel = strategy.reserveChannel(1, status);
  ASSERT_NE(channel, nullptr);
  tZarvoAO_FIFOPrimitive fifo(&ao_, *resources_, nullptr, status_);
  fifo.dataSourceKind = tZarvoAO_FIFOPrimitive::kSourceDMA;
  fifo.fifoMode = 1;
  fifo.channelCount = 1;
  fifo.dmaChannel = channel;
  fifo.dmaChannelNumber = 1;
  fifo.commit(status);
  fifo.arm(status);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  EXPECT_EQ(board_.written(tSpaceId::controller, 0x184, 16) & 0x1000, 0x1000u) << "held at arm";
  fifo.start(status);
  EXPECT_EQ(status.getCode(), -50400);
  EXPECT_EQ(board_.written(tSpaceId::controller, 0x184, 16) & 0x1000, 0x1000u);
  EXPECT_EQ(fifo.getState(), 3u);

  fifo.disarm(status_);
  fifo.arm(status_);
  channel->acknowledgeBlock();
  tStatus2 started;
  fifo.start(started);
  EXPECT_TRUE(started.isSuccess()) << started.getCode();
  EXPECT_EQ(board_.written(tSpaceId::controller, 0x184, 16) & 0x1000, 0u);
  EXPECT_EQ(fifo.getState(), 4u);
  fifo.uncommit(status_);
  EXPECT_TRUE(status_.isSuccess());
  // Uncommit gave the channel's first-transfer record back: another can register.
  tStatus2 again;
  channel->registerCompletion({nDMACO100::kCompletionFirstTransfer, &fifo}, again);
  EXPECT_TRUE(again.isSuccess()) << again.getCode();
  channel->unregisterCompletion({nDMACO100::kCompletionFirstTransfer, &fifo}, again);
  strategy.releaseChannel(channel, status_);
}
