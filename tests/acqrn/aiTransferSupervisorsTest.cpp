// The transfer and sample-clock-wait supervisors of analog input, created by name from settings in
// their stream form and driven by the task runner over the real primitives of a virtual PCI board,
// whose analog input converts the scans that end up in the task's stream.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/dmaco/tDMAChannelSupervisor.h"
#include "platform/dmaco/tDeviceRegistrar.h"
#include "platform/dmaco/tKOSVADMAReservationStrategy.h"
#include "platform/kosva/memory.h"
#include "platform/kosva/tClock.h"
#include "platform/rslay/tControlParameterBlock.h"
#include "platform/rslay/tResourcePool.h"
#include "platform/rslay/tTaskRunner.h"
#include "platform/strma/tInputBufferSupervisor.h"
#include "simulator/pci/tVirtualAnalogInput.h"
#include "source/acqpm/zarvo/ai/tAIInterruptTransferPrimitive.h"
#include "source/acqpm/zarvo/ai/tAI_DMATransferPrimitive.h"
#include "source/acqpm/zarvo/ai/tZarvoAIDeviceFIFOPrimitive.h"
#include "source/acqpm/zarvo/ai/tZarvoAI_ADCPrimitive.h"
#include "source/acqrn/ai/tBaseAIInterruptTransferSupervisor.h"
#include "source/acqrn/ai/tBaseAI_DMATransferSupervisor.h"
#include "source/acqrn/ai/tBaseAI_WFNSCSupervisor.h"
#include "tests/acqpm/fakeTimingEvents.h"
#include "tests/acqpm/zarvoBoard.h"
#include "tests/acqrn/refusingPool.h"
#include "tests/acqrn/registeredClasses.h"

namespace {

using namespace nACQRT100;
using nACQSIM::tVirtualAnalogInput;
using nACQSIM::tVirtualPciBoard;
using nACQTEST::tRegistered;
using nACQTEST::written;
using nERTRC100::tStatus2;
using nRSLAY100::tResourcePool;
using nRSLAY100::tTaskRunner;
// A supervisor added with this control is built and linked by the runner but gets no life-cycle
// codes from it. It stays at state 40 after start, where one under kLifeCycle goes on to commit
// and arm and reaches 60.
constexpr tTaskRunner::tControl kNone = tTaskRunner::tControl::kNone;

// Indexes in the supervisor map.
constexpr u32 kBuffer = 0, kChannel = 1, kCoordinator = 2, kFIFO = 3, kTransfer = 4;
// Three channels make a scan of three samples, so 40 scans are 120 samples, or 480 bytes at four
// bytes each. Sample counts and byte counts in the tests below rest on this.
constexpr u32 kChannelCount = 3;
constexpr u32 kGranule = 1;  // FIFO samples a unit of the interrupt transfer moves

// What the board converts for `scans` scans of channels 0 to 2, in the order they arrive.
std::vector<u32> expectedSamples(u32 scans) {
  std::vector<u32> samples;
  // The scan is the outer loop because the board converts the whole scan list before it starts the
  // next scan. Two scans give channels 0, 1, 2 of scan 0 and then 0, 1, 2 of scan 1.
  for (u32 scan = 0; scan < scans; ++scan)
    for (u32 channel = 0; channel < kChannelCount; ++channel)
      samples.push_back(tVirtualAnalogInput::sampleValue(channel, scan));
  return samples;
}

// Holds a virtual board, the primitives over it and the pools that lend them to supervisors found
// by name. Each test adjusts the settings members first and then starts a task, since the settings
// are written out when a supervisor is added and a later change does not reach it.
class AITransferSupervisorsTest : public nACQTEST::tZarvoBoard {
 protected:
  // 32-bit samples, four stream bytes to the FIFO read, as the boards' catalog has it.
  AITransferSupervisorsTest() : AITransferSupervisorsTest({4096, 4, 4}) {}
  // The FIFO description is a parameter so that a derived fixture can run the same set-up over
  // another sample width. The body runs once all members exist, and the errors of their
  // construction and of the registrations show in the one check at the end.
  explicit AITransferSupervisorsTest(tAIFIFODescription fifo) : fifoDescription_(fifo) {
    fifoSettings_.identifier.setText("AIDeviceFIFO", status_);
    dmaSettings_.identifier.setText("AI_DMATransfer", status_);
    dmaSettings_.deviceFIFOSupervisorKey = kFIFO;
    dmaSettings_.dmaChannelSupervisorKey = kChannel;
    dmaSettings_.transferCoordinatorSupervisorKey = kCoordinator;
    // Makes the transfer supervisor create a source that reads the FIFO for samples the DMA has
    // not moved. With 0 it creates an empty source in its place.
    dmaSettings_.useFIFOSampleSource = 1;
    interruptSettings_.identifier.setText("AIInterruptTransfer", status_);
    interruptSettings_.streamSupervisorKey = kBuffer;
    interruptSettings_.deviceFIFOSupervisorKey = kFIFO;
    channelSettings_.device = guid_;
    channelSettings_.channel = 2;
    coordinatorSettings_.channelSupervisorKey = kChannel;
    coordinatorSettings_.bufferSupervisorKey = kBuffer;
    // Four blocks of 64 bytes are 256 bytes, less than the 480 bytes of a 40-scan run, so such a
    // run does not fit in the blocks at once.
    coordinatorSettings_.blockBytes = 64;
    coordinatorSettings_.blockCount = 4;
    // The tests read the stream after the samples have arrived, so the buffer has to hold a whole
    // run. The largest one streamed here is 480 bytes.
    bufferSettings_.capacity = 4096;
    waitSettings_.identifier.setText("AI_WFNSC", status_);
    board_.setReadValue(nACQSIM::tSpaceId::controller, 0x136, 16, 0);
    // The resource pool is shared by the process and is keyed by the identifiers in the settings.
    // A supervisor finds its primitive by that identifier, which lets a test put another pool
    // behind the same name.
    tResourcePool& pool = *tResourcePool::instance(status_);
    pool.addResource(&fifoSettings_.identifier, &fifoPool_, status_);
    pool.addResource(&dmaSettings_.identifier, &dmaPool_, status_);
    pool.addResource(&interruptSettings_.identifier, &interruptPool_, status_);
    pool.addResource(&waitSettings_.identifier, &waitPool_, status_);
    nDMACO100::tDeviceRegistrar::registerDevice(guid_, &strategy_, status_);
    EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
  }
  // The shared pool and the device registrar hold pointers to members of this fixture, so the
  // entries have to go before the members are destroyed. The count of zero shows that no entry is
  // left for the next test.
  ~AITransferSupervisorsTest() override {
    nDMACO100::tDeviceRegistrar::unregisterDevice(guid_);
    tStatus2 status;
    tResourcePool& pool = *tResourcePool::instance(status);
    pool.removeResource(&fifoSettings_.identifier, status, 1);
    pool.removeResource(&dmaSettings_.identifier, status, 1);
    pool.removeResource(&interruptSettings_.identifier, status, 1);
    pool.removeResource(&waitSettings_.identifier, status, 1);
    EXPECT_EQ(pool.getEntryCount(), 0u);
  }

  void write(u32 offset, u32 width, u32 value) {
    board_.write(tVirtualPciBoard::kControllerKind, tVirtualPciBoard::kControllerIndex, offset, width, value);
  }
  // Programs channels 0 to 2 and a counted run of `scans` and starts it, as the front end and the
  // timing controller do.
  void startAcquisition(u32 scans) {
    // The scan list and the FIFO are cleared before use, so a second run in the same test does not
    // inherit entries or samples from the first. The start comes last, after the count is loaded
    // and the timers are armed.
    write(tVirtualAnalogInput::kScanListClear, 16, 1);
    // The entries differ only in the channel number in their low bits: channel 0 gives 0x4800 and
    // channel 2 gives 0x4802. Their order in the list is the order of the samples within a scan.
    for (u32 channel = 0; channel < kChannelCount; ++channel)
      write(tVirtualAnalogInput::kScanListEntry, 16, 0x4000 | (4u << 9) | channel);
    write(tVirtualAnalogInput::kFIFOClear, 16, 1);
    write(tVirtualAnalogInput::kTriggerConfig, 16, tVirtualAnalogInput::kSampleTimerBit);
    // The register takes one less than the number of scans, so 40 scans are written as 39. The
    // argument must be at least 1, as 0 would wrap round to 0xFFFFFFFF.
    write(tVirtualAnalogInput::kScanCount, 32, scans - 1);
    write(tVirtualAnalogInput::kTimingCommand, 16, tVirtualAnalogInput::kLoadPulseBit);
    write(tVirtualAnalogInput::kTimingCommand, 16,
          tVirtualAnalogInput::kArmBits | tVirtualAnalogInput::kArmTimerBits);
    write(tVirtualAnalogInput::kTimingStart, 16, 1);
  }
  // Steps the board until it has converted `scans` and the DMA has taken them all from the FIFO, for
  // ten seconds at most.
  void runUntil(u64 scans) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Both conditions are needed: the last scan can be converted while its samples still wait in
    // the FIFO. Reaching the time limit just ends the loop, and the caller's checks of the stream
    // then fail the test.
    while ((input_.scansConverted() < scans || input_.fifoCount() != 0) &&
           std::chrono::steady_clock::now() < limit) {
      board_.step(1);
      // Gives the threads that move the samples a chance to run between two steps of the board.
      std::this_thread::yield();
    }
  }
  // Waits, ten seconds at most, for the transfer's report to end the stream.
  bool finished() {
    // The stream is ended by a report that may come from another thread, hence the polling. The
    // flag is read once more after the loop, so a report during the last sleep still counts.
    for (int i = 0; i < 10000 && !buffer().isFinished(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return buffer().isFinished();
  }
  std::vector<u32> streamed() {
    // The count is in bytes and the samples have four, so 480 bytes give 120 values. An empty
    // stream gives an empty vector, which one test expects.
    std::vector<u32> all(buffer().getCount() / 4);
    tStatus2 status;
    buffer().read(reinterpret_cast<u8*>(all.data()), u32(all.size() * 4), 0, status);
    return all;
  }

  // Starts a task of the stream buffer, the DMA channel and the coordinator, which take the life-cycle
  // codes, then the FIFO and the transfer, which the subsystem drives.
  void startDMATask(tStatus2& status) {
    // emplace destroys an earlier runner, with its supervisors, before it builds the new one.
    // References taken from the earlier runner are invalid from here on.
    tTaskRunner& runner = runner_.emplace(status);
    runner.addSupervisor("nSTRMA100::tInputBufferSupervisor", written(bufferSettings_, kBuffer), status);
    runner.addSupervisor("nDMACO100::tDMAChannelSupervisor", written(channelSettings_, kChannel), status);
    runner.addSupervisor("nDMACO100::tDMATransferCoordinatorSupervisor",
                         written(coordinatorSettings_, kCoordinator), status);
    runner.addSupervisor("nACQRT100::tBaseAIDeviceFIFOSupervisor", written(fifoSettings_, kFIFO), status,
                         kNone);
    runner.addSupervisor("nACQRT100::tBaseAI_DMATransferSupervisor", written(dmaSettings_, kTransfer), status,
                         kNone);
    runner.start(status);
  }
  void startInterruptTask(tStatus2& status) {
    tTaskRunner& runner = runner_.emplace(status);
    // The index goes with the written settings and does not follow from the order of the calls.
    // This task uses 0, 3 and 4 and leaves the places of the channel and the coordinator empty.
    runner.addSupervisor("nSTRMA100::tInputBufferSupervisor", written(bufferSettings_, kBuffer), status);
    runner.addSupervisor("nACQRT100::tBaseAIDeviceFIFOSupervisor", written(fifoSettings_, kFIFO), status,
                         kNone);
    runner.addSupervisor("nACQRT100::tBaseAIInterruptTransferSupervisor",
                         written(interruptSettings_, kTransfer), status, kNone);
    runner.start(status);
  }
  // The wait alone, driven through the life cycle: committed and armed once the runner has started.
  tBaseAI_WFNSCSupervisor& startWaitTask(tStatus2& status,
                                         tTaskRunner::tControl control = tTaskRunner::tControl::kLifeCycle) {
    // The wait has no peers, so it is the one supervisor of its task. The reference returned at
    // the end points into the runner and holds until the runner is replaced or reset.
    runner_.emplace(status);
    runner_->addSupervisor("nACQRT100::tBaseAI_WFNSCSupervisor", written(waitSettings_, kTransfer), status,
                           control);
    runner_->start(status);
    return find<tBaseAI_WFNSCSupervisor>(*runner_, kTransfer);
  }
  // Runs `work` while sample clocks come from another thread: the board's clock ticks for a polled
  // wait, the timing controller's start-trigger notification comes for a wait by event.
  template <class Work>
  void whileClocking(bool polled, Work work) {
    // The wait blocks the calling thread, so the clocks have to come from a second one. The flag
    // is atomic because both threads use it, and the join comes before the return because the
    // thread refers to locals of this function.
    std::atomic<bool> done{false};
    std::thread clock([&] {
      while (!done.load()) {
        if (polled) {
          board_.step(1);
        } else {
          // A wait by event does not look at the board's status but is woken through the timing
          // events, so stepping the board is not what ends it.
          timing_.trigger();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
    work();
    done = true;
    clock.join();
  }

  template <class Supervisor>
  Supervisor& find(tTaskRunner& runner, u32 index) {
    // The result is dereferenced at once, so the index must hold a supervisor of the class asked
    // for.
    return *nOBMOD100::cast<Supervisor>(runner.getMap().find(index));
  }

  // The converter and the FIFO around the transfer, as the subsystem orders them.
  template <class Transfer>
  void armAround(Transfer& transfer, tStatus2& status) {
    // Each stage runs through converter, FIFO and transfer in that order, so the transfer is armed
    // once both of the things it draws on are. The attach comes before any commit.
    transfer.attach(status);
    adc_.commit(status);
    fifo_.commit(status);
    transfer.commit(status);
    adc_.arm(status);
    fifo_.arm(status);
    transfer.arm(status);
  }
  template <class Transfer>
  void disarmAround(Transfer& transfer, tStatus2& status) {
    // The mirror image of armAround: the transfer lets go of the FIFO before the FIFO and the
    // converter are taken down, and the detach comes after every uncommit.
    transfer.disarm(status);
    fifo_.disarm(status);
    adc_.disarm(status);
    transfer.uncommit(status);
    fifo_.uncommit(status);
    adc_.uncommit(status);
    transfer.detach(status);
  }

  nSTRMA100::tStreamBuffer& buffer() {
    // Looks the buffer up anew on each call, so it follows the current runner. It needs a running
    // or stopped task with a stream buffer at index 0, which the wait tasks do not have.
    return *find<nSTRMA100::tInputBufferSupervisor>(*runner_, kBuffer).getStreamBuffer();
  }

  // The runner creates supervisors from class names and reads their settings from the stream form,
  // so both the supervisor classes and the settings classes must be registered while it does so.
  tRegistered<tBaseAIDeviceFIFOSupervisor> fifoClass_;
  tRegistered<tAIDeviceFIFOSettings> fifoSettingsClass_;
  tRegistered<tBaseAI_DMATransferSupervisor> dmaClass_;
  tRegistered<tAI_DMATransferSettings> dmaSettingsClass_;
  tRegistered<tBaseAIInterruptTransferSupervisor> interruptClass_;
  tRegistered<tAIInterruptTransferSettings> interruptSettingsClass_;
  tRegistered<tBaseAI_WFNSCSupervisor> waitClass_;
  tRegistered<tAI_WFNSCSettings> waitSettingsClass_;

  nACQSIM::tVirtualDmaEngine engine_{board_};
  tVirtualAnalogInput input_{board_, engine_, 4096};
  nDMACO100::tKOSVADMAReservationStrategy strategy_{5};
  tAIDescription ai_;
  tAIFIFODescription fifoDescription_;
  // Members are built in the order of their declaration, and the transfer and wait primitives
  // below take references to the converter and the FIFO. Those two must therefore stay above them,
  // and the descriptions they point to above both.
  nACQPM::tZarvoAI_ADCPrimitive adc_{&ai_, *resources_, status_};
  nACQPM::tZarvoAIDeviceFIFOPrimitive fifo_{&fifoDescription_, *resources_, status_};
  nACQTEST::tTimingEvents timing_;
  nACQPM::tAI_DMATransferPrimitive dma_{resources_->map(), timing_, adc_, fifo_, &guid_, status_};
  nACQPM::tAIInterruptTransferPrimitive interrupt_{resources_->map(), timing_, adc_, fifo_, &guid_,
                                                   kGranule,          status_};
  nACQPM::tBaseAI_WFNSCPrimitive wait_{timing_, adc_};
  // One count for all four pools, so a single check for zero after a stop covers the FIFO, the
  // wait and both transfers.
  nKOSVA::tSyncAtomicU32 outstanding_;
  tCountedLeafPool<nOBMOD100::tObject> fifoPool_{&fifo_, outstanding_};
  tCountedLeafPool<nOBMOD100::tObject> waitPool_{&wait_, outstanding_};
  tCountedLeafPool<nOBMOD100::tObject> dmaPool_{&dma_, outstanding_};
  tCountedLeafPool<nOBMOD100::tObject> interruptPool_{&interrupt_, outstanding_};
  tAIDeviceFIFOSettings fifoSettings_;
  tAI_DMATransferSettings dmaSettings_;
  tAIInterruptTransferSettings interruptSettings_;
  tAI_WFNSCSettings waitSettings_;
  nDMACO100::tDMAChannelSettings channelSettings_;
  nDMACO100::tDMATransferCoordinatorSettings coordinatorSettings_;
  nSTRMA100::tInputBufferSettings bufferSettings_;
  tStatus2 runnerStatus_;
  // Declared last and so destroyed first: the supervisors go while the primitives, the pools and
  // the registered classes they use still exist.
  std::optional<tTaskRunner> runner_;
};

// Runs two acquisitions of 40 scans on one task without building it again, then checks that
// stopping undoes each link that starting made.
TEST_F(AITransferSupervisorsTest, ADMATaskStreamsEveryScanAndEndsOnceTwiceOver) {
  dmaSettings_.doneEventEnabled = 1;
  tStatus2 status;
  startDMATask(status);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  auto& supervisor = find<tBaseAI_DMATransferSupervisor>(*runner_, kTransfer);
  EXPECT_EQ(dma_.channel(), 2u);
  EXPECT_EQ(supervisor.getState(), 40) << "the subsystem drives the transfer";
  EXPECT_TRUE(runner_->getEvents().isRegistered(nRSLAY110::kEventKindDone));
  // The done event is enabled, so the primitive reports the end through the runner's events. The
  // pointer is null again after the stop.
  EXPECT_EQ(dma_.softwareAction(), &runner_->getEvents());
  ASSERT_NE(supervisor.getFIFOSampleSource(), nullptr);
  EXPECT_EQ(supervisor.getFIFOSampleSource()->getFIFO(), &fifo_);
  // The factor is the number of stream bytes one read of the FIFO yields, four in this fixture's
  // description.
  EXPECT_EQ(supervisor.getFIFOSampleSource()->getFactor(), 4u);

  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    armAround(dma_, status);
    ASSERT_TRUE(status.isSuccess()) << status.getCode();
    EXPECT_EQ(board_.written(nACQSIM::tSpaceId::controller, 0x09, 8), 4u) << "channel 2 serves the input";
    startAcquisition(40);
    runUntil(40);
    // The stream does not end by itself when the counted scans have arrived; this notification
    // ends it. It comes after runUntil, so the FIFO is already empty and the stream must hold all
    // 480 bytes.
    timing_.endAcquisition();
    ASSERT_TRUE(finished());
    EXPECT_EQ(buffer().getOutcome().getCode(), 0);
    // Read before the buffer is armed again below, which would discard the samples.
    EXPECT_EQ(streamed(), expectedSamples(40));
    disarmAround(dma_, status);
    EXPECT_TRUE(status.isSuccess()) << status.getCode();
    EXPECT_EQ(board_.written(nACQSIM::tSpaceId::controller, 0x09, 8), 0u);
    // Arming again, as the task runner's next run would: the coordinator, then the buffer, which
    // empties.
    tStatus2 rearm;
    auto& coordinator = find<nDMACO100::tDMATransferCoordinatorSupervisor>(*runner_, kCoordinator);
    coordinator.control(nRSLAY100::kDisarm, nullptr, nullptr, rearm);
    coordinator.control(nRSLAY100::kArm, nullptr, nullptr, rearm);
    find<nSTRMA100::tInputBufferSupervisor>(*runner_, kBuffer)
        .control(nRSLAY100::kArm, nullptr, nullptr, rearm);
    EXPECT_TRUE(rearm.isSuccess()) << rearm.getCode();
  }

  runner_->stop(status);
  EXPECT_TRUE(status.isSuccess()) << status.getCode();
  EXPECT_EQ(outstanding_.get(), 0u);
  // All bits set means that no channel is assigned, as opposed to the 2 seen while the task ran.
  EXPECT_EQ(dma_.channel(), 0xFFFFFFFFu);
  EXPECT_EQ(dma_.softwareAction(), nullptr);
  EXPECT_FALSE(runner_->getEvents().isRegistered(nRSLAY110::kEventKindDone));
  // The source outlives the stop, since the supervisor exists until the runner is reset. What the
  // stop takes away is its link to the FIFO.
  EXPECT_EQ(supervisor.getFIFOSampleSource()->getFIFO(), nullptr);
  EXPECT_EQ(strategy_.reservedCount(), 0u);
}

TEST_F(AITransferSupervisorsTest, WhatTheFIFOHoldsAtTheEndReachesTheStreamOnlyThroughTheFIFOSource) {
  // Scans converted before the channel is selected, then a disarm at once: the coordinator finds
  // them only by reading the FIFO.
  for (const u32 useFIFO : {1u, 0u}) {
    SCOPED_TRACE(useFIFO);
    dmaSettings_.useFIFOSampleSource = useFIFO;
    tStatus2 status;
    startDMATask(status);
    ASSERT_TRUE(status.isSuccess()) << status.getCode();
    auto& supervisor = find<tBaseAI_DMATransferSupervisor>(*runner_, kTransfer);
    // The setting selects one of two sources: the empty one exists exactly when the FIFO source is
    // switched off.
    EXPECT_EQ(supervisor.getEmptySampleSource() != nullptr, useFIFO == 0);
    // The acquisition is started ahead of arming on purpose, so that no DMA channel is there to
    // take the samples and all of them stay in the FIFO.
    startAcquisition(5);
    // Ten steps are more than five scans need, but the run is counted and stops by itself. The
    // FIFO therefore holds exactly 5 times 3, or 15 samples.
    board_.step(10);
    ASSERT_EQ(input_.fifoCount(), 15u);
    armAround(dma_, status);
    disarmAround(dma_, status);
    ASSERT_TRUE(finished());
    EXPECT_EQ(buffer().getOutcome().getCode(), 0);
    // Without the FIFO source the 15 samples stay out of the stream, and the outcome checked above
    // is still 0: the end reports no error for them.
    EXPECT_EQ(streamed(), useFIFO != 0 ? expectedSamples(5) : std::vector<u32>{});
    runner_->stop(status);
    EXPECT_TRUE(status.isSuccess()) << status.getCode();
    runner_.reset();
  }
}

TEST_F(AITransferSupervisorsTest, TheFIFOSourceReadsWholeSamplesOfTheBoard) {
  tStatus2 status;
  startDMATask(status);
  startAcquisition(1);
  board_.step(2);
  // The getter hands out a pointer to const, but reading takes samples out of the FIFO and needs a
  // source that can change.
  auto& source = const_cast<tFIFOSampleSource&>(
      *find<tBaseAI_DMATransferSupervisor>(*runner_, kTransfer).getFIFOSampleSource());
  // One scan leaves three samples, 12 bytes, in the FIFO, yet the answer is 4. It is the size of
  // one sample when there is something to read and 0 when there is not, not the fill of the FIFO.
  EXPECT_EQ(source.availableGranule(status), 4u);
  u32 words[3] = {};
  // Ten bytes have room for two whole samples, 10 / 4 = 2, so 8 bytes are read and the last two
  // bytes of the request stay unused. The third sample remains for the next read.
  EXPECT_EQ(source.read(words, 10, status), 8u) << "two whole samples of four bytes";
  EXPECT_EQ(words[0], tVirtualAnalogInput::sampleValue(0, 0));
  EXPECT_EQ(words[1], tVirtualAnalogInput::sampleValue(1, 0));
  EXPECT_EQ(words[2], 0u);
  EXPECT_EQ(source.read(words, 4, status), 4u);
  EXPECT_EQ(source.availableGranule(status), 0u) << "empty";
  EXPECT_TRUE(status.isSuccess()) << status.getCode();
  runner_->stop(status);
  tStatus2 unlinked;
  // After the stop the source still exists but has no FIFO. A read then returns 0 bytes and sets
  // an error, which tells it from the empty FIFO above, where the status stays good.
  EXPECT_EQ(source.read(words, 4, unlinked), 0u);
  EXPECT_EQ(unlinked.getCode(), -50004);
}

TEST_F(AITransferSupervisorsTest, TheDoneEventIsRegisteredOnlyWhenEnabledAndNotInhibited) {
  struct tCase {
    u32 enabled, inhibit;
    bool registered;
  };
  // The inhibit setting wins over the enable setting: the event is registered for 1 and 0, but not
  // for 1 and 1.
  for (const tCase c : {tCase{1, 0, true}, tCase{1, 1, false}, tCase{0, 0, false}}) {
    dmaSettings_.doneEventEnabled = c.enabled;
    dmaSettings_.doneEventInhibit = c.inhibit;
    tStatus2 status;
    startDMATask(status);
    EXPECT_TRUE(status.isSuccess()) << status.getCode();
    EXPECT_EQ(runner_->getEvents().isRegistered(nRSLAY110::kEventKindDone), c.registered)
        << c.enabled << c.inhibit;
    EXPECT_FALSE(runner_->getEvents().isRegistered(nRSLAY110::kEventKindError));
    runner_->stop(status);
    runner_.reset();
  }
}

// The supervisor passes the code to its primitive and reports a refusal afterwards. An error from
// control therefore does not mean that the hardware was left alone.
TEST_F(AITransferSupervisorsTest, ATransferSupervisorRefusesEveryLifeCycleCodeAfterThePrimitiveRanIt) {
  tStatus2 status;
  startDMATask(status);
  auto& supervisor = find<tBaseAI_DMATransferSupervisor>(*runner_, kTransfer);
  dma_.attach(status);
  ASSERT_TRUE(status.isSuccess());
  supervisor.control(nRSLAY100::kArm, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), -50256);
  // The refusal code is shared by several supervisors, so the file recorded in the status shows
  // that this class raised it.
  EXPECT_TRUE(std::string_view(status.getFile()).ends_with("tBaseAI_DMATransferSupervisor.cpp"));
  EXPECT_EQ(board_.written(nACQSIM::tSpaceId::controller, 0x09, 8), 4u) << "armed all the same";
  EXPECT_EQ(supervisor.getState(), 40);
  // A cancel reaches the primitive only from commit on, which this supervisor never reaches.
  tStatus2 cancel;
  supervisor.requestCancel(cancel);
  EXPECT_TRUE(cancel.isSuccess());
  tStatus2 down;
  // The runner sends this supervisor no life-cycle codes, so the test takes the primitive down
  // itself before the stop. It uses a new status because the other one already holds the refusal.
  dma_.disarm(down);
  dma_.detach(down);
  runner_->stop(down);
  EXPECT_TRUE(down.isSuccess()) << down.getCode();
}

// Two kinds of mistake are told apart by their codes: -89000 for a key that leads to a supervisor
// of another class, -50005 for a read setting that is not the four bytes of a sample.
TEST_F(AITransferSupervisorsTest, AMisnamedPeerOrAFIFOReadSettingOtherThanTheSampleWidthFailsTheTask) {
  struct tCase {
    const char* what;
    bool dma;
    u32 peerKey, blockSize;
    i32 code;
  };
  // The key is the FIFO supervisor's for the DMA transfer, the stream's for the interrupt transfer.
  const tCase cases[] = {
      {"DMA: FIFO key names the buffer", true, kBuffer, 0xFFFFFFFF, -89000},
      {"DMA: a read setting of 0", true, kFIFO, 0, -50005},
      {"interrupt: stream key names the FIFO", false, kFIFO, 0xFFFFFFFF, -89000},
      {"interrupt: a read setting of 0", false, kBuffer, 0, -50005},
      // Each read of the FIFO stores four bytes, whatever the piece of the stream it was given.
      {"DMA: a read setting of 2", true, kFIFO, 2, -50005},
      {"interrupt: a read setting of 2", false, kBuffer, 2, -50005},
      {"interrupt: a read setting of 8", false, kBuffer, 8, -50005},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Both keys are set in every case, but a task contains just one of the two transfers, so the
    // other key is not looked at.
    dmaSettings_.deviceFIFOSupervisorKey = c.peerKey;
    interruptSettings_.streamSupervisorKey = c.peerKey;
    fifoSettings_.blockSize = c.blockSize;
    tStatus2 status;
    if (c.dma) {
      startDMATask(status);
    } else {
      startInterruptTask(status);
    }
    EXPECT_EQ(status.getCode(), c.code);
    // A failed start has to undo what its earlier steps did: no primitive stays on loan and no DMA
    // channel stays reserved.
    EXPECT_EQ(outstanding_.get(), 0u);
    EXPECT_EQ(strategy_.reservedCount(), 0u);
    EXPECT_NE(dma_.channel(), 2u);
    EXPECT_EQ(interrupt_.lifeCycle(), nACQPM::tBaseAIInterruptTransferPrimitive::kIdle);
    runner_.reset();
  }
  // A channel key that names another kind fails the DMA task's link.
  dmaSettings_.deviceFIFOSupervisorKey = kFIFO;
  dmaSettings_.dmaChannelSupervisorKey = kFIFO;
  // Back to the value that raised no error of its own in the cases above, so that the channel key
  // is the one thing wrong here.
  fifoSettings_.blockSize = 0xFFFFFFFF;
  tStatus2 status;
  startDMATask(status);
  EXPECT_EQ(status.getCode(), -89000);
  EXPECT_EQ(outstanding_.get(), 0u);
}

// The same path without DMA: the supervisor's writer takes samples from the FIFO source and puts
// them into the stream buffer when the data interrupt comes.
TEST_F(AITransferSupervisorsTest, AnInterruptTaskStreamsEveryScanThroughTheFIFOSource) {
  tStatus2 status;
  startInterruptTask(status);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  auto& supervisor = find<tBaseAIInterruptTransferSupervisor>(*runner_, kTransfer);
  EXPECT_EQ(supervisor.getState(), 40);
  EXPECT_EQ(interrupt_.lifeCycle(), nACQPM::tBaseAIInterruptTransferPrimitive::kReserved);
  ASSERT_NE(supervisor.getWriter(), nullptr);
  EXPECT_EQ(supervisor.getWriter()->getBuffer(), &buffer());
  EXPECT_EQ(supervisor.getWriter()->getSource().getFIFO(), &fifo_);
  armAround(interrupt_, status);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  // The FIFO's data interrupt moves the scans as they come, a FIFO sample of 4 bytes a step; then
  // the end of the acquisition, which finds nothing left.
  const u64 allocations = nKOSVA::tAllocationControl::attempts();
  startAcquisition(20);
  board_.step(30);
  // The interrupt's work may still be under way when the steps are done, so the test waits for the
  // byte count: 20 scans of 3 samples of 4 bytes are 240 bytes.
  for (int i = 0; i < 10000 && buffer().getTotalWritten() < u64{20} * kChannelCount * 4; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(buffer().getTotalWritten(), 20u * kChannelCount * 4);
  EXPECT_EQ(nKOSVA::tAllocationControl::attempts(), allocations) << "moving samples allocates nothing";
  // All samples are in the stream and it is still open, because the end comes from the
  // acquisition's end and not from the number of samples.
  EXPECT_FALSE(buffer().isFinished());
  timing_.endAcquisition();
  ASSERT_TRUE(finished());
  EXPECT_EQ(buffer().getOutcome().getCode(), 0);
  EXPECT_EQ(streamed(), expectedSamples(20));
  disarmAround(interrupt_, status);
  EXPECT_TRUE(status.isSuccess()) << status.getCode();

  runner_->stop(status);
  EXPECT_TRUE(status.isSuccess()) << status.getCode();
  EXPECT_EQ(outstanding_.get(), 0u);
  EXPECT_EQ(interrupt_.lifeCycle(), nACQPM::tBaseAIInterruptTransferPrimitive::kIdle);
  EXPECT_EQ(supervisor.getWriter()->getBuffer(), nullptr);
  EXPECT_EQ(supervisor.getWriter()->getSource().getFIFO(), nullptr);
}

// A FIFO of 16-bit samples: two stream bytes to the FIFO read.
class AITransferOn16BitFIFOTest : public AITransferSupervisorsTest {
 protected:
  // The last two values replace the four bytes of the base fixture by two. The first of them or
  // the second is what the writer's source reports as its factor in the test below.
  AITransferOn16BitFIFOTest() : AITransferSupervisorsTest({4096, 2, 2}) {}
};

// The transfer is never armed here, so no interrupt competes for the FIFO and the test alone
// decides when the writer reads.
TEST_F(AITransferOn16BitFIFOTest, TheWriterPassesItsCountToTheBufferAndTheSourceReadsWholeUnits) {
  tStatus2 status;
  startInterruptTask(status);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  tSampleSourceWriter& writer = *find<tBaseAIInterruptTransferSupervisor>(*runner_, kTransfer).getWriter();
  EXPECT_EQ(writer.getSource().getFactor(), 2u) << "the board's read setting";
  startAcquisition(2);
  board_.step(4);
  ASSERT_EQ(input_.fifoCount(), 6u);
  for (const u32 left : {3u, 0u}) {
    // Seven bytes hold three whole units of two, so six bytes are written and three FIFO samples
    // are used up. Two such calls take the six samples of two scans, leaving 3 and then 0.
    EXPECT_EQ(writer.writeFromSource(7, status), 6u);
    EXPECT_EQ(input_.fifoCount(), left) << "three units read";
  }
  EXPECT_EQ(buffer().getTotalWritten(), 12u);
  // The low halves of the board's words: the scan's number.
  std::vector<u16> samples(6);
  EXPECT_EQ(buffer().read(reinterpret_cast<u8*>(samples.data()), 12, 0, status), 12u);
  EXPECT_EQ(samples, (std::vector<u16>{0, 0, 0, 1, 1, 1}));
  EXPECT_TRUE(status.isSuccess()) << status.getCode();
  runner_->stop(status);
  EXPECT_TRUE(status.isSuccess()) << status.getCode();
  EXPECT_EQ(outstanding_.get(), 0u);
}

TEST_F(AITransferSupervisorsTest, TheWaitTakesItsParametersAndTheLifeCycleButStart) {
  waitSettings_.lateIsWarning = 1;
  waitSettings_.warmupSampleCount = 7;
  waitSettings_.waitWhenLate = 0;
  tStatus2 status;
  auto& supervisor = startWaitTask(status);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  // The runner tolerates the refusal of start: the status it was given stays good although the
  // supervisor does not go beyond armed.
  EXPECT_EQ(supervisor.getState(), 60) << "committed and armed; start was refused";
  EXPECT_EQ(wait_.lifeCycle(), nACQPM::tBaseAI_WFNSCPrimitive::kArmed);
  EXPECT_EQ(wait_.lateIsWarning, 1u);
  EXPECT_EQ(wait_.pollingWait, 1u);
  EXPECT_EQ(wait_.warmupSampleCount, 7u);
  EXPECT_EQ(wait_.waitWhenLate, 0u);
  tStatus2 start;
  // Sending the code directly shows the refusal that the runner passed over.
  supervisor.control(nRSLAY100::kStart, nullptr, nullptr, start);
  EXPECT_EQ(start.getCode(), -50256);
  tStatus2 other;
  supervisor.control(nRSLAY100::kForwardToPrimitive, nullptr, nullptr, other);
  EXPECT_EQ(other.getCode(), -50256);
  EXPECT_TRUE(std::string_view(other.getFile()).ends_with("tBaseAI_WFNSCSupervisor.cpp"));
  runner_->stop(status);
  EXPECT_TRUE(status.isSuccess()) << status.getCode();
  EXPECT_EQ(supervisor.getState(), 10);
  EXPECT_EQ(outstanding_.get(), 0u);
}

TEST_F(AITransferSupervisorsTest, TheWaitIsOnTimeLateTimedOutAndCancelledPolledAndByEvent) {
  // A clock may come after a wait has ended and before its clock stops, or before the next wait
  // begins: only the warm-up, which judges nothing late, waits on time; a polled wait's flag is
  // acknowledged before it times out, as the converter does; the cancelled wait follows a new arm.
  for (const i32 polling : {1, 0}) {
    SCOPED_TRACE(polling);
    const bool polled = polling != 0;
    waitSettings_.pollingWait = polling;
    // The third wait below is the one that must be judged late, so the warm-up has to be used up
    // by then. By event it covers the first two waits, since a stray trigger before the second
    // cannot be cleared. Polled, settle clears the flag and a warm-up of one is enough.
    waitSettings_.warmupSampleCount = polled ? 1 : 2;
    tStatus2 status;
    auto& supervisor = startWaitTask(status);
    ASSERT_TRUE(status.isSuccess()) << status.getCode();
    // The count is far more than the test uses, so the run does not end while a wait still needs a
    // clock.
    startAcquisition(1000000);
    auto settle = [&] {
      if (polled) write(tVirtualAnalogInput::kStatus, 16, 0x800);
    };

    tStatus2 onTime;
    // Through the waiter's interface, which the runner's facade lets wait.
    whileClocking(polled,
                  [&] { static_cast<iSampleClockWaiter&>(supervisor).waitForNextSampleClock(onTime); });
    EXPECT_TRUE(onTime.isSuccess()) << onTime.getCode();
    // Timed out: no clock within 5 ms of a clock that the test moves on.
    settle();
    {
      // The time-out is measured on a clock the test controls, so the result does not depend on
      // the speed of the machine. The override ends with this block, after the ticker has been
      // joined, and the waits below use the real clock again.
      nKOSVA::tManualClock clock;
      nKOSVA::tClockOverride override(clock);
      std::atomic<bool> done{false};
      std::thread ticker([&] {
        while (!done.load()) {
          // One millisecond a turn, so the 5 ms time-out has passed after a handful of turns.
          clock.advanceNs(1'000'000);
          std::this_thread::yield();
        }
      });
      const std::vector<u8> fiveMs = {5, 0, 0, 0};
      nRSLAY100::tControlParameterBlock block{std::span<const u8>(fiveMs)};
      tStatus2 timedOut;
      supervisor.control(kWaitForNextSampleClockWithTimeout, &block, nullptr, timedOut);
      EXPECT_EQ(timedOut.getCode(), -200474);
      done = true;
      ticker.join();
    }

    // Late: a clock came before the wait began; the wait still ends at the next one.
    if (polled) {
      board_.step(1);
    } else {
      timing_.trigger();
    }
    // The block carries the time-out in milliseconds with the low byte first: 0x10 and 0x27 are
    // 0x2710, or 10000. It is long enough that the next clock, not the time-out, ends the wait.
    const std::vector<u8> tenSeconds = {0x10, 0x27, 0, 0};
    nRSLAY100::tControlParameterBlock longer{std::span<const u8>(tenSeconds)};
    tStatus2 late;
    whileClocking(polled,
                  [&] { supervisor.control(kWaitForNextSampleClockWithTimeout, &longer, nullptr, late); });
    EXPECT_EQ(late.getCode(), -209802);

    // Cancelled: a wait without a time-out ends when the task is cancelled. Arming again starts a
    // new warm-up.
    tStatus2 rearm;
    supervisor.control(nRSLAY100::kDisarm, nullptr, nullptr, rearm);
    supervisor.control(nRSLAY100::kArm, nullptr, nullptr, rearm);
    ASSERT_TRUE(rearm.isSuccess()) << rearm.getCode();
    // All bits set stands for no time-out, so with no clocks coming the cancel is the one thing
    // that can end this wait.
    const std::vector<u8> forever = {0xFF, 0xFF, 0xFF, 0xFF};
    nRSLAY100::tControlParameterBlock block{std::span<const u8>(forever)};
    tStatus2 cancelled;
    std::thread waiter(
        [&] { supervisor.control(kWaitForNextSampleClockWithTimeout, &block, nullptr, cancelled); });
    // Gives the other thread time to enter the wait, so that the cancel meets a wait in progress.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    tStatus2 cancel;
    supervisor.requestCancel(cancel);
    waiter.join();
    // A cancelled wait returns without an error of its own. The status is read after the join,
    // when the other thread has finished writing it.
    EXPECT_TRUE(cancelled.isSuccess()) << cancelled.getCode();

    runner_->stop(status);
    EXPECT_TRUE(status.isSuccess()) << status.getCode();
    EXPECT_EQ(wait_.wakeUpEvent(), nullptr);
    runner_.reset();
  }
}

TEST_F(AITransferSupervisorsTest, AWaitNeedsACommittedTaskAndItsTimeOutBlock) {
  tStatus2 status;
  startWaitTask(status, kNone);
  auto& supervisor = find<tBaseAI_WFNSCSupervisor>(*runner_, kTransfer);
  ASSERT_EQ(supervisor.getState(), 40);
  tStatus2 early;
  // State 40 is linked but not committed, and a wait is refused there before it reaches the
  // primitive, whose wait count stays 0.
  supervisor.control(kWaitForNextSampleClock, nullptr, nullptr, early);
  EXPECT_EQ(early.getCode(), -200475);
  EXPECT_TRUE(std::string_view(early.getFile()).ends_with("tBaseAI_WFNSCSupervisor.h"));
  tStatus2 waiter;
  static_cast<iSampleClockWaiter&>(supervisor).waitForNextSampleClock(waiter);
  EXPECT_EQ(waiter.getCode(), -200475);
  EXPECT_EQ(wait_.waitCount(), 0u);

  struct tCase {
    bool present;
    std::vector<u8> bytes;
    i32 code;
  };
  // These calls are made in the same uncommitted state, yet they report the block and not the
  // state. The block is read first: a missing one gives -50004, and two bytes where four are
  // needed give -50150.
  for (const tCase& c : {tCase{false, {}, -50004}, tCase{true, {1, 2}, -50150}}) {
    tStatus2 failed;
    nRSLAY100::tControlParameterBlock block{std::span<const u8>(c.bytes)};
    supervisor.control(kWaitForNextSampleClockWithTimeout, c.present ? &block : nullptr, nullptr, failed);
    EXPECT_EQ(failed.getCode(), c.code);
  }
  runner_->stop(status);
  runner_.reset();

  // Disabled: the block is read, and nothing waits or changes.
  waitSettings_.waitDisabled = 1;
  // Still not committed, but the waits below succeed: the disabled setting is looked at before the
  // state is. It does not come before the reading of the block, as the short block at the end
  // still fails.
  startWaitTask(status, kNone);
  auto& disabled = find<tBaseAI_WFNSCSupervisor>(*runner_, kTransfer);
  const std::vector<u8> oneMs = {1, 0, 0, 0};
  nRSLAY100::tControlParameterBlock block{std::span<const u8>(oneMs)};
  tStatus2 nothing;
  disabled.control(kWaitForNextSampleClockWithTimeout, &block, nullptr, nothing);
  disabled.control(kWaitForNextSampleClock, nullptr, nullptr, nothing);
  static_cast<iSampleClockWaiter&>(disabled).waitForNextSampleClock(nothing);
  EXPECT_TRUE(nothing.isSuccess()) << nothing.getCode();
  tStatus2 shortBlock;
  nRSLAY100::tControlParameterBlock two{std::span<const u8>(oneMs.data(), 2)};
  disabled.control(kWaitForNextSampleClockWithTimeout, &two, nullptr, shortBlock);
  EXPECT_EQ(shortBlock.getCode(), -50150);
  EXPECT_EQ(wait_.waitCount(), 0u);
  runner_->stop(status);
}

// Each supervisor asks for its primitive at a different step: the DMA transfer when linking
// resources, the interrupt transfer when reserving them, the wait at commit. The same refusal
// therefore surfaces at three places.
TEST_F(AITransferSupervisorsTest, APoolThatGrantsNothingFailsTheStepThatNeedsThePrimitive) {
  tStatus2 status;
  tResourcePool& pool = *tResourcePool::instance(status);
  nACQTEST::tRefusingPool refusing;
  for (nRSLAY100::tGeneralIdentifier* identifier :
       {&dmaSettings_.identifier, &interruptSettings_.identifier, &waitSettings_.identifier}) {
    // The entry is removed and added under the same identifier, so the settings need no change.
    // The FIFO keeps its real pool, so the failure comes from the transfer or the wait itself.
    pool.removeResource(identifier, status, 1);
    pool.addResource(identifier, &refusing, status);
  }
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  tStatus2 dma;
  startDMATask(dma);
  EXPECT_EQ(dma.getCode(), -50004) << "at linkResource";
  // The DMA channel is reserved before the failing step, so this shows that the failure gave it
  // back.
  EXPECT_EQ(strategy_.reservedCount(), 0u);
  tStatus2 interrupt;
  startInterruptTask(interrupt);
  EXPECT_EQ(interrupt.getCode(), -50004) << "at reserveResource";
  tStatus2 wait;
  auto& supervisor = startWaitTask(wait);
  EXPECT_EQ(wait.getCode(), -50004) << "at commit";
  EXPECT_EQ(supervisor.getState(), 10);
  EXPECT_EQ(outstanding_.get(), 0u);
  // The runner goes before the pools are exchanged, and the refusing pool is taken out of the
  // shared pool before it goes out of scope with this test.
  runner_.reset();
  for (nRSLAY100::tGeneralIdentifier* identifier :
       {&dmaSettings_.identifier, &interruptSettings_.identifier, &waitSettings_.identifier}) {
    tStatus2 scratch;
    pool.removeResource(identifier, scratch, 1);
  }
  // The destructor removes these identifiers and then expects an empty pool, so the fixture's own
  // pools are put back for it.
  pool.addResource(&dmaSettings_.identifier, &dmaPool_, status);
  pool.addResource(&interruptSettings_.identifier, &interruptPool_, status);
  pool.addResource(&waitSettings_.identifier, &waitPool_, status);
}

// A task whose facade decides whether a wait for the next sample clock runs, and counts the waits
// that ended.
class tWaitPolicyFacade final : public nRSLAY100::iRuntimeFacade {
 public:
  nOBMOD100::tObject* getObject(const nOBMOD100::tClass& /*type*/) override { return nullptr; }
  // Zero tells the waiter to return without waiting, any other value lets it wait.
  u32 beginSampleClockWait(tStatus2& /*status*/) override { return allow; }
  void endSampleClockWait(tStatus2& /*status*/) override { ++ended; }
  u32 allow = 0;
  u32 ended = 0;
};

TEST_F(AITransferSupervisorsTest, TheWaitersWaitRunsOnlyWhenTheTasksFacadeLetsIt) {
  tStatus2 status;
  // The runner serves here to create the supervisor and hold the map. It is not started, and the
  // test makes the life-cycle calls itself so that it can hand in its own facade.
  runner_.emplace(status);
  runner_->addSupervisor("nACQRT100::tBaseAI_WFNSCSupervisor", written(waitSettings_, kTransfer), status,
                         kNone);
  auto& supervisor = find<tBaseAI_WFNSCSupervisor>(*runner_, kTransfer);
  tWaitPolicyFacade facade;
  supervisor.initialize(&waitSettings_, &facade, status);
  supervisor.link(runner_->getMap(), status);
  // The calls follow the order of the life cycle: the primitive is needed from commit on, and a
  // wait is refused before the commit.
  supervisor.reserveResource(status);
  supervisor.linkResource(status);
  supervisor.control(nRSLAY100::kCommit, nullptr, nullptr, status);
  supervisor.control(nRSLAY100::kArm, nullptr, nullptr, status);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  startAcquisition(1000000);
  iSampleClockWaiter& waiter = supervisor;
  waiter.waitForNextSampleClock(status);
  // A wait that the facade does not allow is no error. Its end is not reported either, so begin
  // and end pair up only for waits that ran.
  EXPECT_EQ(wait_.waitCount(), 0u) << "not allowed: no wait";
  EXPECT_EQ(facade.ended, 0u);
  facade.allow = 1;
  // The polled form fits because the settings are left at their default, which polls, so stepping
  // the board is what ends the wait.
  whileClocking(true, [&] { waiter.waitForNextSampleClock(status); });
  EXPECT_TRUE(status.isSuccess()) << status.getCode();
  EXPECT_EQ(wait_.waitCount(), 1u);
  EXPECT_EQ(facade.ended, 1u);
  tStatus2 down;
  // The teardown runs in the reverse order of the set-up. commitCancel takes the primitive from
  // armed back to idle without a separate disarm.
  supervisor.commitCancel(down);
  supervisor.unlinkResource(down);
  supervisor.releaseResource(down);
  supervisor.unlink(down);
  EXPECT_TRUE(down.isSuccess()) << down.getCode();
  EXPECT_EQ(wait_.lifeCycle(), nACQPM::tBaseAI_WFNSCPrimitive::kIdle);
  EXPECT_EQ(outstanding_.get(), 0u);
}

}  // namespace
