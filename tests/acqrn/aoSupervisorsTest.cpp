// The analog-output supervisors of the PCI boards, created by name from settings in their stream form
// and driven by the task runner over the primitives of a virtual board's analog-output subsystem.
#include <gtest/gtest.h>

#include <chrono>
#include <span>
#include <thread>

#include "platform/rslay/tControlParameterBlock.h"
#include "platform/rslay/tResourcePool.h"
#include "platform/rslay/tTaskRunner.h"
#include "platform/strma/tOutputBufferSupervisor.h"
#include "simulator/pci/tVirtualAnalogOutput.h"
#include "source/acqpm/zarvo/ao/tZarvoAOSubsystem.h"
#include "source/acqrn/ao/tBaseAOGroundRefSupervisor.h"
#include "source/acqrn/ao/tBaseAOTimingControllerSupervisor.h"
#include "source/acqrn/ao/tBaseAO_DACSupervisor.h"
#include "source/acqrn/ao/tBaseAO_DACTransferSupervisor.h"
#include "source/acqrn/ao/tBaseAO_FIFOSupervisor.h"
#include "tests/acqpm/zarvoBoard.h"
#include "tests/acqrn/registeredClasses.h"

namespace {

using namespace nACQRT100;
using nACQSIM::tSpaceId;
using nERTRC100::tStatus2;
using nRSLAY100::tControlParameterBlock;
using nRSLAY100::tResourcePool;
using nRSLAY100::tTaskRunner;

using nACQTEST::tRegistered;
using nACQTEST::written;

// The number is read from a copy made of the block's bytes, so the block handed in is not read
// itself and a test can look at it again afterwards. The code of the read is dropped here: tests
// that care about a failed answer check the status of the control call instead.
u32 readU32(tControlParameterBlock& block) {
  const tControlParameterBlock copy(std::span<const u8>(block.getData(), block.getSize()));
  i32 code = 0;
  return const_cast<tControlParameterBlock&>(copy).readU32(code);
}

// How long a test waits for a generation to end. The clock thread steps the board as fast as it runs,
// and the module's interrupt thread moves its data: on a busy machine under the thread checker both get
// the processor rarely.
constexpr u32 kPatienceMs = 60000;

// Steps the board's clock on a thread of its own for as long as it lives.
class tRunningClock {
 public:
  // The lambda runs on the new thread and uses both this object and the board, so the board must
  // outlive the clock. In the tests the clock is declared after the virtual output and the task
  // runner and is therefore destroyed first.
  explicit tRunningClock(nACQSIM::tVirtualPciBoard& board)
      : thread_([this, &board] {
          while (running_.load()) {
            // One step at a time, with a yield after it, so that the flag is looked at after each
            // step and the threads that serve the board get a turn.
            board.step(1);
            std::this_thread::yield();
          }
        }) {}
  ~tRunningClock() { stop(); }
  tRunningClock(const tRunningClock&) = delete;
  tRunningClock& operator=(const tRunningClock&) = delete;
  // May be called more than once: after the first join the thread is no longer joinable, so the
  // destructor does nothing further when a test has already stopped the clock to read settled
  // counts.
  void stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
  }

 private:
  // Declared before the thread on purpose: members are initialised in this order, so the flag is
  // already true when the thread first reads it.
  std::atomic<bool> running_{true};
  std::thread thread_;
};

// Builds one analog-output subsystem over the virtual board and publishes its primitives in the
// process-wide resource pool under text and number. A supervisor under test finds its primitive
// through the identifier in its settings, and the counted pools tell the test whether a primitive
// is still held. The entries live as long as the fixture, so a runner made inside a test body is
// gone before they are withdrawn.
class AOSupervisorsTest : public nACQTEST::tZarvoBoard {
 protected:
  // The order matters: the description must be filled in before the subsystem is built from it,
  // the subsystem must exist before the pools can take its primitives, and the pools must exist
  // before they are published.
  AOSupervisorsTest() {
    fifoDescription_ = {0, 8, 1, 4};
    ao_.channelCount = 2;
    ao_.fifo = &fifoDescription_;
    ao_.timing = &options_;
    subsystem_.emplace(&ao_, *resources_, nullptr, 0, status_);
    EXPECT_TRUE(status_.isSuccess());
    dacPools_[0].emplace(subsystem_->dac(0), outstanding_);
    dacPools_[1].emplace(subsystem_->dac(1), outstanding_);
    fifoPool_.emplace(subsystem_->fifo(), outstanding_);
    groundPool_.emplace(subsystem_->groundRef(), outstanding_);
    timingPool_.emplace(subsystem_->timing(), outstanding_);
    add("AO_DAC", 0, &*dacPools_[0]);
    add("AO_DAC", 1, &*dacPools_[1]);
    add("AO_FIFO", 0, &*fifoPool_);
    add("AOGroundRef", 0, &*groundPool_);
    add("AOTiming", 0, &*timingPool_);
    // A leaf with no primitive behind it, for the case where the reservation succeeds but there is
    // nothing to drive.
    add("Empty", 0, &emptyPool_);
    // Forgets what building the subsystem wrote, so that a test's log starts with the test's own
    // accesses.
    board_.clearLog();
  }
  // The resource pool is a single instance that outlives the fixture, so each entry has to be
  // taken out before the leaf pools die. The count of zero also catches a test that published
  // something and did not withdraw it.
  ~AOSupervisorsTest() override {
    tStatus2 status;
    tResourcePool& pool = *tResourcePool::instance(status);
    for (auto& identifier : identifiers_) pool.removeResource(&identifier, status, 1);
    EXPECT_EQ(pool.getEntryCount(), 0u);
  }
  // The identifier is stored in the fixture because the same object is needed again to remove the
  // entry in the destructor. The leaf stays owned by the caller.
  void add(const char* name, u32 number, nRSLAY100::iLeafResourcePool* leaf) {
    nRSLAY100::tGeneralIdentifier& identifier = identifiers_.emplace_back();
    identifier.setText(name, status_);
    identifier.setNumber(number);
    tResourcePool::instance(status_)->addResource(&identifier, leaf, status_);
  }
  static void name(nRSLAY100::tGeneralIdentifier& identifier, const char* text, u32 number = 0) {
    tStatus2 status;
    identifier.setText(text, status);
    identifier.setNumber(number);
  }
  // An output buffer of `bufferScans` two-channel scans (key 0) feeding the FIFO by interrupt (key 1),
  // told to generate `scans`, and the timing controller (key 2) counting as many updates.
  void addGeneration(tTaskRunner& runner, u32 bufferScans, u32 scans, tStatus2& status) {
    nSTRMA100::tOutputBufferSettings buffer;
    // A scan is one 16-bit sample for each of two channels, so 30 scans take 30 * 2 * 2 = 120
    // bytes. The product is formed in size_t, not in 32 bits.
    if (!buffer.data.resize(std::size_t{bufferScans} * 2 * sizeof(i16)))
      status.raise(nERTRC100::kStatusAllocationFailed);
    runner.addSupervisor("nSTRMA100::tOutputBufferSupervisor", written(buffer), status);
    tAO_FIFOSettings fifo;
    name(fifo.identifier, "AO_FIFO");
    fifo.dataSourceKind = 1;
    // The key of the output buffer added just above, to which no key was given explicitly; the
    // tests find it under 0.
    fifo.sourceKey = 0;
    fifo.transferCondition = 1;
    // The FIFO counts samples where the buffer and the timing words count scans: 50 scans become
    // 100 samples here. Widening to 64 bits comes first, so a large scan count does not wrap when
    // doubled.
    fifo.sampleCount = u64{scans} * 2;
    fifo.channels.pushBack(0);
    fifo.channels.pushBack(1);
    fifo.setRuntimePrimitiveID(1);
    runner.addSupervisor("nACQRT100::tBaseAO_FIFOSupervisor", written(fifo), status);
    tAOTimingControllerSettings timing;
    name(timing.identifier, "AOTiming");
    // Scans, not samples: for 50 scans both words hold 50 while the FIFO above is told 100. If the
    // two supervisors disagreed, the generation would end at a different point than its data.
    timing.timingWords[7] = scans;
    timing.timingWords[8] = scans;
    timing.timingWords[9] = 1;
    timing.setRuntimePrimitiveID(2);
    runner.addSupervisor("nACQRT100::tBaseAOTimingControllerSupervisor", written(timing), status);
  }
  // Covers the six pools of the fixture. A test that publishes a pool of its own has to check that
  // one separately.
  bool anyReserved() {
    return isReserved(*dacPools_[0]) != 0 || isReserved(*dacPools_[1]) != 0 || isReserved(*fifoPool_) != 0 ||
           isReserved(*groundPool_) != 0 || isReserved(*timingPool_) != 0 || isReserved(emptyPool_) != 0;
  }

  // The task runner is given classes by name and settings as a stream, so the supervisor classes
  // and the settings classes are both registered here, for the lifetime of the fixture.
  tRegistered<tBaseAO_DACSupervisor> dacClass_;
  tRegistered<tBaseAO_DACTransferSupervisor> transferClass_;
  tRegistered<tBaseAO_FIFOSupervisor> fifoClass_;
  tRegistered<tBaseAOGroundRefSupervisor> groundClass_;
  tRegistered<tBaseAOTimingControllerSupervisor> timingClass_;
  tRegistered<tAO_DACSettings> dacSettingsClass_;
  tRegistered<tAO_DACTransferSettings> transferSettingsClass_;
  tRegistered<tAO_FIFOSettings> fifoSettingsClass_;
  tRegistered<tAOGroundRefSettings> groundSettingsClass_;
  tRegistered<tAOTimingControllerSettings> timingSettingsClass_;
  // The declaration order from here on is also the order of dependence: the subsystem points at
  // these descriptions and the pools point at the subsystem's primitives. Destruction runs
  // backwards, so the pools go first and the descriptions last.
  tAOFIFODescription fifoDescription_;
  tAOTimingOptions options_{};
  tAODescription ao_;
  std::optional<nACQPM::tZarvoAOSubsystem> subsystem_;
  // Shared by all the pools, including the empty one, and so declared before them.
  nKOSVA::tSyncAtomicU32 outstanding_;
  // Optional because the primitives exist only once the constructor body has built the subsystem;
  // the empty pool below needs none and is initialised in place.
  std::optional<tCountedLeafPool<nOBMOD100::tObject>> dacPools_[2];
  std::optional<tCountedLeafPool<nOBMOD100::tObject>> fifoPool_, groundPool_, timingPool_;
  tCountedLeafPool<nOBMOD100::tObject> emptyPool_{nullptr, outstanding_};
  // A deque, because appending to it does not move the elements already there: the addresses
  // handed to the resource pool stay good as further entries are added.
  std::deque<nRSLAY100::tGeneralIdentifier> identifiers_;
};

}  // namespace

// Four supervisors work together: two channels under keys 0 and 1, the timing controller under key
// 2 for the strobe, and the transfer under key 3, which refers to the others by key.
TEST_F(AOSupervisorsTest, DACSupervisorsCommitTheirChannelsAndAScanReachesThemInOrderWithAStrobe) {
  tStatus2 status;
  tTaskRunner runner(status);
  tAO_DACSettings dac[2];
  for (u32 c = 0; c < 2; ++c) {
    name(dac[c].identifier, "AO_DAC", c);
    dac[c].config.outputMode = 1;
    // The key equals the channel number, so the key list of the transfer below can be read as a
    // list of channels.
    dac[c].setRuntimePrimitiveID(c);
    runner.addSupervisor("nACQRT100::tBaseAO_DACSupervisor", written(dac[c]), status);
  }
  tAOTimingControllerSettings timing;
  name(timing.identifier, "AOTiming");
  timing.setRuntimePrimitiveID(2);
  // With kNone the runner neither commits nor starts this controller: it is needed just as the
  // source of the strobe after each scan.
  runner.addSupervisor("nACQRT100::tBaseAOTimingControllerSupervisor", written(timing), status,
                       tTaskRunner::tControl::kNone);
  tAO_DACTransferSettings transfer;
  // The keys are given in reverse so that an implementation that sorted them, or went by channel
  // number, would fail the check of the log.
  transfer.dacSupervisorKeys.pushBack(1);
  transfer.dacSupervisorKeys.pushBack(0);
  transfer.strobeAfterEachScan = 1;
  transfer.timingControllerKey = 2;
  transfer.softwareActionsEnabled = 1;
  transfer.setRuntimePrimitiveID(3);
  runner.addSupervisor("nACQRT100::tBaseAO_DACTransferSupervisor", written(transfer), status);
  runner.start(status);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  EXPECT_EQ(subsystem_->dac(0)->getState(), 2u);
  EXPECT_EQ(subsystem_->dac(1)->getState(), 2u);
  auto* writer = nOBMOD100::cast<tBaseAO_DACTransferSupervisor>(runner.getMap().find(3));
  ASSERT_NE(writer, nullptr);
  board_.clearLog();
  // Samples are interleaved in key order. The first scan is 10 for channel 1 and 20 for channel 0,
  // the second 11 and 21.
  const i16 scans[] = {10, 20, 11, 21};
  EXPECT_EQ(writer->getOutputStream(status)->write(2, 0, scans, nullptr, status), 2u);
  EXPECT_TRUE(status.isSuccess());
  // Key order is channel order: channel 1 first. Each scan ends with the software update strobe.
  using nACQTEST::w16;
  using nACQTEST::w32;
  // Channel 1 is written at 0xC4 and channel 0 at 0xC0. Two scans give 2 * (2 samples + 1 strobe)
  // = 6 accesses, and the whole sequence is compared, so a strobe that came before its scan was
  // complete would show.
  std::vector<nACQSIM::tAccess> expected{w32(0xC4, 10), w32(0xC0, 20), w16(0x112, 1),
                                         w32(0xC4, 11), w32(0xC0, 21), w16(0x112, 1)};
  EXPECT_EQ(log(), expected);
  // One mask entry for each linked channel. With one of the two enabled, two scans make two writes
  // out of a possible four, and the result is counted in scans: 2 / 2 = 1.
  const u16 mask[] = {0, 1};
  EXPECT_EQ(writer->write(2, 0, scans, mask, status), 1u) << "half the calls of two scans";
  EXPECT_EQ(writer->getState(), 5u);
  EXPECT_EQ(writer->rejectUnsupported(status), 0u);
  EXPECT_EQ(status.getCode(), -200454);
  // The main status now carries -200454, so the checks from here on use statuses of their own;
  // otherwise the old code could hide what the call under test reports.
  tStatus2 refused;
  nOBMOD100::cast<tBaseAO_DACSupervisor>(runner.getMap().find(0))
      ->control(nRSLAY100::kArm, nullptr, nullptr, refused);
  EXPECT_EQ(refused.getCode(), -50256);
  // More keys deployed after link do not widen the scan past the linked channels.
  tAO_DACTransferSettings wider = transfer;
  // The deployed list is now 1, 0, 0. One scan must still give three accesses, two samples and the
  // strobe; a scan of three channels would give four and read one sample further into the buffer.
  wider.dacSupervisorKeys.pushBack(0);
  tStatus2 deployed;
  writer->deploy(&wider, deployed);
  board_.clearLog();
  EXPECT_EQ(writer->write(1, 0, scans, nullptr, deployed), 1u);
  EXPECT_EQ(log().size(), 3u);
  tStatus2 down;
  runner.stop(down);
  EXPECT_TRUE(down.isSuccess()) << down.getCode();
  EXPECT_EQ(subsystem_->dac(0)->getState(), 1u);
  EXPECT_FALSE(anyReserved());
  // Stop wrote one done event.
  EXPECT_EQ(runner.getEvents().getActions().size(), 1u);
}

// The events a transfer registered at its reservation go back at its release, even when a deploy in
// between turned them off; an empty key list links nothing and writes nothing.
TEST_F(AOSupervisorsTest, ATransferGivesBackTheEventsItRegisteredWhateverWasDeployedSince) {
  // No keys are pushed into the settings, so the transfer links no channel, yet with software
  // actions on it still registers for the done and error events when it is started.
  tStatus2 status;
  tTaskRunner runner(status);
  tAO_DACTransferSettings transfer;
  transfer.softwareActionsEnabled = 1;
  runner.addSupervisor("nACQRT100::tBaseAO_DACTransferSupervisor", written(transfer), status);
  runner.start(status);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  EXPECT_TRUE(runner.getEvents().isRegistered(nRSLAY110::kEventKindDone));
  EXPECT_TRUE(runner.getEvents().isRegistered(nRSLAY110::kEventKindError));
  auto* writer = nOBMOD100::cast<tBaseAO_DACTransferSupervisor>(runner.getMap().find(0));
  const i16 scan = 1;
  // Three scans are asked for while the buffer holds a single sample. That is in order because a
  // scan of no channels has no samples to read, and the result is 0 without an error.
  EXPECT_EQ(writer->write(3, 0, &scan, nullptr, status), 0u);
  // The setting now says the opposite of what it said at the reservation. The release has to go by
  // what was registered then: going by the current setting would leave both events registered
  // after the stop.
  transfer.softwareActionsEnabled = 0;
  writer->deploy(&transfer, status);
  EXPECT_TRUE(status.isSuccess()) << status.getCode();
  tStatus2 down;
  runner.stop(down);
  EXPECT_TRUE(down.isSuccess()) << down.getCode();
  EXPECT_FALSE(runner.getEvents().isRegistered(nRSLAY110::kEventKindDone));
  EXPECT_FALSE(runner.getEvents().isRegistered(nRSLAY110::kEventKindError));
}

// The supervisor is taken through its steps by hand instead of by the runner's start, so that the
// test can look at the leaf between the reservation and the release.
TEST_F(AOSupervisorsTest, ADACSupervisorOverAnEmptyLeafRefusesWritesAndStillGivesTheLeafBack) {
  tStatus2 status;
  tTaskRunner runner(status);
  tAO_DACSettings settings;
  name(settings.identifier, "Empty");
  runner.addSupervisor("nACQRT100::tBaseAO_DACSupervisor", written(settings), status);
  auto* dac = nOBMOD100::cast<tBaseAO_DACSupervisor>(runner.getMap().find(0));
  dac->initialize(&settings, &runner.getFacade(), status);
  dac->link(runner.getMap(), status);
  dac->reserveResource(status);
  ASSERT_TRUE(status.isSuccess());
  EXPECT_EQ(isReserved(emptyPool_), 1u);
  const i16 code = 1;
  // The missing primitive is noticed at the write, not at the reservation, which succeeded above.
  EXPECT_EQ(dac->write(1, 0, &code, nullptr, status), 0u);
  EXPECT_EQ(status.getCode(), -50004);
  // A fresh status, since the other one now holds -50004. The leaf must be given back even though
  // there was no primitive in it.
  tStatus2 down;
  dac->releaseResource(down);
  EXPECT_TRUE(down.isSuccess());
  EXPECT_EQ(isReserved(emptyPool_), 0u);
  EXPECT_EQ(dac->getState(), 2u);
}

// A deploy that names another channel takes effect at the next reservation; the held channel goes back.
TEST_F(AOSupervisorsTest, ADACRenamedWhileReservedGivesBackTheChannelItHolds) {
  tStatus2 status;
  tTaskRunner runner(status);
  tAO_DACSettings settings;
  name(settings.identifier, "AO_DAC", 0);
  runner.addSupervisor("nACQRT100::tBaseAO_DACSupervisor", written(settings), status);
  runner.start(status);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  EXPECT_EQ(isReserved(*dacPools_[0]), 1u);
  // The supervisor holds channel 0 while its settings come to name channel 1. A release that
  // looked the channel up by the current name would return channel 1 and leave channel 0 reserved.
  name(settings.identifier, "AO_DAC", 1);
  runner.getMap().find(0)->deploy(&settings, status);
  EXPECT_TRUE(status.isSuccess()) << status.getCode();
  tStatus2 down;
  runner.stop(down);
  EXPECT_FALSE(anyReserved());
}

// No case calls stop: when a start fails, it has to give back by itself whatever it had reserved
// up to that point.
TEST_F(AOSupervisorsTest, HostileFIFOSettingsGiveAStatusAndLeaveNothingReserved) {
  struct tCase {
    const char* pool;
    u32 channels;
    u32 channel;
    i32 code;
  };
  // The first two cases have a channel list that is refused, by its length or by a channel number;
  // the third names a leaf whose primitive is not a FIFO.
  const tCase cases[] = {{"AO_FIFO", 5, 0, -50005}, {"AO_FIFO", 2, 16, -50005}, {"AO_DAC", 1, 0, -89000}};
  for (const tCase& c : cases) {
    tStatus2 status;
    tTaskRunner runner(status);
    tAO_FIFOSettings settings;
    name(settings.identifier, c.pool);
    settings.dataSourceKind = 2;
    // The case's channel number goes into the second place. The lists are therefore 0, 0, 2, 3, 4
    // for the first case, 0, 16 for the second, and just 0 for the third, where the loop ends
    // before that place.
    for (u32 i = 0; i < c.channels; ++i) settings.channels.pushBack(i == 1 ? c.channel : i);
    runner.addSupervisor("nACQRT100::tBaseAO_FIFOSupervisor", written(settings), status);
    runner.start(status);
    EXPECT_EQ(status.getCode(), c.code) << c.pool << " " << c.channels;
    EXPECT_FALSE(anyReserved());
  }
  tStatus2 status;
  tTaskRunner runner(status);
  // The same mismatch the other way round: a timing supervisor pointed at the FIFO's leaf gets the
  // same code as the FIFO supervisor pointed at a DAC.
  tAOTimingControllerSettings foreign;
  name(foreign.identifier, "AO_FIFO");
  runner.addSupervisor("nACQRT100::tBaseAOTimingControllerSupervisor", written(foreign), status);
  runner.start(status);
  EXPECT_EQ(status.getCode(), -89000);
  EXPECT_FALSE(anyReserved());
}

TEST_F(AOSupervisorsTest, TheFIFOSupervisorWritesScansAnswersQueriesAndCancelsARunningFIFO) {
  tStatus2 status;
  tTaskRunner runner(status);
  tAO_FIFOSettings settings;
  name(settings.identifier, "AO_FIFO");
  settings.dataSourceKind = 2;
  // The list runs against the channel order, which shows in the values checked at 0xC2 and 0xC6
  // below.
  settings.channels.pushBack(1);
  settings.channels.pushBack(0);
  runner.addSupervisor("nACQRT100::tBaseAO_FIFOSupervisor", written(settings), status);
  runner.start(status);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  auto* fifo = nOBMOD100::cast<tBaseAO_FIFOSupervisor>(runner.getMap().find(0));
  // The supervisor and the primitive number their states separately: here 7 goes with 4, and after
  // the cancel 4 goes with 1.
  EXPECT_EQ(fifo->getState(), 7u);
  EXPECT_EQ(subsystem_->fifo()->getState(), 4u);
  EXPECT_EQ(board_.written(tSpaceId::controller, 0xC2, 8), 1u);
  EXPECT_EQ(board_.written(tSpaceId::controller, 0xC6, 8), 0u);
  // Sets what the board answers at this offset before the write and the query below, which has to
  // come out as empty.
  board_.setReadValue(tSpaceId::controller, 0x106, 16, 0x1000);
  board_.clearLog();
  const i16 scan[] = {5, 6};
  EXPECT_EQ(fifo->write(1, 0, scan, nullptr, status), 1u);
  EXPECT_TRUE(status.isSuccess()) << status.getCode();
  // The register holds 6, the second sample, by itself: the samples are written one after another
  // and not packed in pairs, which would have left 5 in one half of the 32 bits.
  EXPECT_EQ(board_.written(tSpaceId::controller, 0xA4, 32), 6u);
  tControlParameterBlock out(4);
  fifo->control(tBaseAO_FIFOSupervisor::kIsEmpty, nullptr, &out, status);
  EXPECT_EQ(readU32(out), 1u);
  // Three failures are kept apart, each with its own status: no block for the answer gives -50004,
  // a code this supervisor does not take gives -50256, and a block too small for a 32-bit answer
  // gives -50150.
  tStatus2 missing;
  fifo->control(tBaseAO_FIFOSupervisor::kIsArmed, nullptr, nullptr, missing);
  EXPECT_EQ(missing.getCode(), -50004);
  for (const u32 code : {262u, 4102u}) {
    tStatus2 refused;
    fifo->control(code, nullptr, nullptr, refused);
    EXPECT_EQ(refused.getCode(), -50256) << code;
  }
  tControlParameterBlock tooSmall(2);
  tStatus2 small;
  fifo->control(tBaseAO_FIFOSupervisor::kIsFull, nullptr, &tooSmall, small);
  EXPECT_EQ(small.getCode(), -50150);
  // The FIFO is cancelled while it runs. The stop that follows finds it already taken down and
  // must still give the leaf back.
  fifo->commitCancel(status);
  EXPECT_TRUE(status.isSuccess());
  EXPECT_EQ(fifo->getState(), 4u);
  EXPECT_EQ(subsystem_->fifo()->getState(), 1u);
  tStatus2 down;
  runner.stop(down);
  EXPECT_FALSE(anyReserved());
}

TEST_F(AOSupervisorsTest, TheGroundReferenceIsEngagedAndQueriedThroughBlocks) {
  tStatus2 status;
  tTaskRunner runner(status);
  tAOGroundRefSettings settings;
  name(settings.identifier, "AOGroundRef");
  runner.addSupervisor("nACQRT100::tBaseAOGroundRefSupervisor", written(settings), status);
  runner.start(status);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  auto* ground = nOBMOD100::cast<tBaseAOGroundRefSupervisor>(runner.getMap().find(0));
  EXPECT_EQ(ground->getState(), 5u);
  ground->control(tBaseAOGroundRefSupervisor::kEngage, nullptr, nullptr, status);
  tControlParameterBlock engaged(4);
  ground->control(tBaseAOGroundRefSupervisor::kQuery, nullptr, &engaged, status);
  EXPECT_EQ(readU32(engaged), 1u);
  EXPECT_EQ(board_.written(tSpaceId::controller, 0xA3, 8), 1u);
  tStatus2 down;
  runner.stop(down);
  // Releasing does not disengage.
  EXPECT_EQ(subsystem_->groundRef()->isEngaged(), 1u);
  EXPECT_FALSE(anyReserved());
  // The second half re-initialises the same supervisor with the reference ignored. A request to
  // disengage then leaves the primitive engaged, and after the query the status holds -50256 while
  // the block reads 0.
  tAOGroundRefSettings ignored = settings;
  ignored.groundRefIgnored = 1;
  ground->initialize(&ignored, &runner.getFacade(), status);
  ground->control(tBaseAOGroundRefSupervisor::kDisengage, nullptr, nullptr, status);
  EXPECT_EQ(subsystem_->groundRef()->isEngaged(), 1u);
  tControlParameterBlock none(4);
  ground->control(tBaseAOGroundRefSupervisor::kQuery, nullptr, &none, status);
  EXPECT_EQ(status.getCode(), -50256);
  EXPECT_EQ(readU32(none), 0u);
}

// Takes the controller through start, stop, commit, cancel and a second run, comparing the
// supervisor's state with the primitive's at each turn, since the two are numbered differently.
TEST_F(AOSupervisorsTest, TheTimingSupervisorStartsWithoutArmAndABlockedWaitIsCancelledFromAnotherThread) {
  tStatus2 status;
  tTaskRunner runner(status);
  tAOTimingControllerSettings settings;
  name(settings.identifier, "AOTiming");
  settings.timingWords[10] = 2;  // repeating, with the event wait
  settings.timingWords[22] = 1;  // cancel takes effect
  settings.timingWords[25] = 0;
  runner.addSupervisor("nACQRT100::tBaseAOTimingControllerSupervisor", written(settings), status,
                       tTaskRunner::tControl::kNone);
  runner.start(status);
  auto* timing = nOBMOD100::cast<tBaseAOTimingControllerSupervisor>(runner.getMap().find(0));
  ASSERT_TRUE(status.isSuccess());
  // Not committed: code 2 only starts.
  timing->control(nRSLAY100::kStart, nullptr, nullptr, status);
  EXPECT_EQ(timing->getState(), 6u);
  EXPECT_EQ(subsystem_->timing()->getState(), 4u);
  timing->control(nRSLAY100::kStop, nullptr, nullptr, status);
  EXPECT_EQ(timing->getState(), 5u);
  EXPECT_EQ(subsystem_->timing()->getState(), 2u);
  // The stop left the supervisor uncommitted, so this time the commit is sent before the start.
  // The wait below then runs against a committed, running generation.
  timing->control(nRSLAY100::kCommit, nullptr, nullptr, status);
  timing->control(nRSLAY100::kStart, nullptr, nullptr, status);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  tControlParameterBlock running(4);
  timing->control(tBaseAOTimingControllerSupervisor::kIsRunning, nullptr, &running, status);
  EXPECT_EQ(readU32(running), 1u);
  // The waiting thread has its own status, because the main thread goes on using the other one
  // during the wait.
  std::thread waiter([&] {
    tStatus2 wait;
    timing->waitForNextSampleClock(wait);
    EXPECT_EQ(wait.getCode(), -224608);
  });
  // Gives the waiter time to get into the wait, so that the cancel normally meets a wait under
  // way.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The cancel takes two steps: the request wakes the waiter, and the commit after the join takes
  // the controller down. Joining in between means that no one is still waiting when the state
  // changes.
  timing->requestCancel(status);
  waiter.join();
  timing->commitCancel(status);
  EXPECT_EQ(timing->getState(), 4u);
  EXPECT_EQ(subsystem_->timing()->getState(), 1u);
  tStatus2 down;
  runner.stop(down);
  EXPECT_TRUE(down.isSuccess()) << down.getCode();
  EXPECT_FALSE(anyReserved());
  EXPECT_EQ(bus_.interruptConnectionCount(), 0u);
  // The task runs again.
  runner.start(status);
  EXPECT_TRUE(status.isSuccess());
  runner.stop(down);
  EXPECT_FALSE(anyReserved());
}

// A wait that is given a long time-out ends at once on a cancel from another thread, whether or not
// word 22 lets the cancel stop the task's timing: a wait no cancel ended would hold its caller until
// the time-out, or for ever without one, after the generation had ended.
TEST_F(AOSupervisorsTest, ACancelEndsAWaitUnderWayWhateverWord22Says) {
  // Both values are tried, since the end of the wait must not depend on whether the word lets the
  // cancel act on the timing itself.
  for (const u32 word22 : {0u, 1u}) {
    SCOPED_TRACE(word22);
    tStatus2 status;
    tTaskRunner runner(status);
    tAOTimingControllerSettings settings;
    name(settings.identifier, "AOTiming");
    settings.timingWords[10] = 2;  // repeating, with the event wait
    settings.timingWords[22] = word22;
    settings.timingWords[25] = 0;
    // Without the kNone of the previous test the runner commits and starts the controller itself,
    // so the wait can begin right after the start.
    runner.addSupervisor("nACQRT100::tBaseAOTimingControllerSupervisor", written(settings), status);
    runner.start(status);
    ASSERT_TRUE(status.isSuccess()) << status.getCode();
    nRSLAY100::iPrimitiveSupervisor* timing = runner.getMap().find(0);
    std::thread waiter([&] {
      // The time-out in milliseconds, lowest byte first: 0x2710 is 10000.
      const u8 tenSeconds[] = {0x10, 0x27, 0, 0};
      tControlParameterBlock in{std::span<const u8>(tenSeconds)};
      tStatus2 wait;
      timing->control(tBaseAOTimingControllerSupervisor::kWaitWithTimeout, &in, nullptr, wait);
      EXPECT_EQ(wait.getCode(), -224608);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // From the cancel on, well under the wait's ten seconds: a cancel, sticky, ends the wait also when
    // a slow machine let it come before the wait began.
    const auto cancelled = std::chrono::steady_clock::now();
    // The cancel goes through the runner here, not directly to the supervisor as in the previous
    // test.
    runner.requestCancel();
    waiter.join();
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::seconds(5));
    tStatus2 down;
    runner.stop(down);
    EXPECT_FALSE(anyReserved());
  }
}

// The control flag and the running update reach only a running controller; word 0 at 0 keeps the
// primitive's own sources; the total goes out with the status of its read.
TEST_F(AOSupervisorsTest, TimingParameterCodesReachOnlyARunningControllerThroughBlocks) {
  tStatus2 status;
  tTaskRunner runner(status);
  tAOTimingControllerSettings settings;
  name(settings.identifier, "AOTiming");
  // Words 1 and 11 get values that would show if they were taken over. With word 0 at 0 both
  // sources must stay 0, while word 5, the interval, still gets through.
  settings.timingWords[0] = 0;
  settings.timingWords[1] = 3;
  settings.timingWords[11] = 5;
  settings.timingWords[5] = 777;
  runner.addSupervisor("nACQRT100::tBaseAOTimingControllerSupervisor", written(settings), status,
                       tTaskRunner::tControl::kNone);
  runner.start(status);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  const nACQPM::tAOTimingParameters& p = subsystem_->timing()->parameters;
  EXPECT_EQ(p.intervalTimebaseSource, 0u);
  EXPECT_EQ(p.startTriggerSource, 0u);
  EXPECT_EQ(p.updateInterval, 777u);
  auto* timing = runner.getMap().find(0);
  // Each query uses a new block, so a call that wrote no answer could not pass by leaving the
  // previous one in place.
  auto flag = [&] {
    tControlParameterBlock out(4);
    timing->control(tBaseAOTimingControllerSupervisor::kReadControlFlag, nullptr, &out, status);
    return readU32(out);
  };
  // Sends the interval lowest byte first, 50 as 0x32, 0, 0, 0, and returns the controller's
  // answer: 1 when the update was taken, 0 when the controller was not running.
  auto update = [&](u32 interval, tStatus2& outcome) {
    const u8 bytes[] = {u8(interval), u8(interval >> 8), u8(interval >> 16), u8(interval >> 24)};
    tControlParameterBlock in{std::span<const u8>(bytes)};
    tControlParameterBlock out(4);
    timing->control(tBaseAOTimingControllerSupervisor::kUpdateInterval, &in, &out, outcome);
    return readU32(out);
  };
  board_.clearLog();
  // Before the start the requests are ignored, not refused: the status stays good, the answers are
  // 0 and the empty log proves that no register was touched.
  timing->control(tBaseAOTimingControllerSupervisor::kSetControlFlag, nullptr, nullptr, status);
  EXPECT_EQ(flag(), 0u) << "not running";
  EXPECT_EQ(update(50, status), 0u);
  EXPECT_TRUE(log().empty());
  // The runner was told kNone, so the test commits and starts the controller itself, and has to
  // uncommit it at the end in the same way.
  timing->control(nRSLAY100::kCommit, nullptr, nullptr, status);
  timing->control(nRSLAY100::kStart, nullptr, nullptr, status);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  timing->control(tBaseAOTimingControllerSupervisor::kSetControlFlag, nullptr, nullptr, status);
  EXPECT_EQ(flag(), 1u);
  timing->control(tBaseAOTimingControllerSupervisor::kClearControlFlag, nullptr, nullptr, status);
  EXPECT_EQ(flag(), 0u);
  board_.clearLog();
  timing->control(tBaseAOTimingControllerSupervisor::kClearControlFlag, nullptr, nullptr, status);
  EXPECT_TRUE(log().empty()) << "a clear flag is left alone";
  tStatus2 noValue;
  // An empty block and a missing block are different failures, -50150 and -50004. Both use
  // statuses of their own, so the valid update afterwards is judged by a status without an error.
  tControlParameterBlock empty(0), out(4);
  timing->control(tBaseAOTimingControllerSupervisor::kUpdateInterval, &empty, &out, noValue);
  EXPECT_EQ(noValue.getCode(), -50150);
  EXPECT_TRUE(log().empty()) << "a value that cannot be read reaches no register";
  tStatus2 noBlock;
  timing->control(tBaseAOTimingControllerSupervisor::kUpdateInterval, nullptr, &out, noBlock);
  EXPECT_EQ(noBlock.getCode(), -50004);
  EXPECT_EQ(update(50, status), 1u);
  EXPECT_TRUE(status.isSuccess()) << status.getCode();
  EXPECT_FALSE(log().empty());
  tStatus2 stopped;
  // The code is positive, unlike the negative codes of the failures, and it is kept out of the
  // main status, which the read of the total still needs.
  timing->control(nRSLAY100::kStop, nullptr, nullptr, stopped);
  EXPECT_EQ(stopped.getCode(), 200010) << "a finite generation stopped early";
  // The total the primitive kept at its stop, then the code of the read.
  tStatus2 scratch;
  const u64 kept = subsystem_->timing()->readTotalUpdates(scratch, 0);
  // If the total were 0 the comparison of the bytes below would hold for a block nobody had
  // filled.
  ASSERT_NE(kept, 0u);
  // Twelve bytes: eight for the total and four for the code of its read.
  tControlParameterBlock total(12);
  timing->control(tBaseAOTimingControllerSupervisor::kReadTotalUpdates, nullptr, &total, status);
  EXPECT_TRUE(status.isSuccess()) << status.getCode();
  std::vector<u8> expected(12, 0);
  // Lowest byte first: a total of 0x0102 would give 2, 1 and then zeros. The last four bytes stay
  // 0, the code of a successful read.
  for (u32 i = 0; i < 8; ++i) expected[i] = u8(kept >> (8 * i));
  EXPECT_EQ(std::vector<u8>(total.getData(), total.getData() + total.getSize()), expected);
  // Room for the total but not for the code behind it: the read must report that and not pass off
  // the total alone as a full answer.
  tControlParameterBlock noRoomForTheCode(8);
  tStatus2 cut;
  timing->control(tBaseAOTimingControllerSupervisor::kReadTotalUpdates, nullptr, &noRoomForTheCode, cut);
  EXPECT_EQ(cut.getCode(), -50150);
  tStatus2 down;
  timing->control(nRSLAY100::kUncommit, nullptr, nullptr, down);
  runner.stop(down);
  EXPECT_FALSE(anyReserved());
}

TEST_F(AOSupervisorsTest, BypassedTimingCodesAnswerFromTheSupervisorState) {
  tStatus2 status;
  tTaskRunner runner(status);
  tAOTimingControllerSettings settings;
  name(settings.identifier, "AOTiming");
  // With this word set the queries below are answered by the supervisor. The test never sends a
  // start, so the change from 0 to 1 comes from the commit alone.
  settings.timingWords[27] = 1;
  runner.addSupervisor("nACQRT100::tBaseAOTimingControllerSupervisor", written(settings), status,
                       tTaskRunner::tControl::kNone);
  runner.start(status);
  auto* timing = nOBMOD100::cast<tBaseAOTimingControllerSupervisor>(runner.getMap().find(0));
  for (const u32 code : {263u, 264u, 265u}) {
    tControlParameterBlock before(4);
    timing->control(code, nullptr, &before, status);
    EXPECT_EQ(readU32(before), 0u) << code;
  }
  timing->control(nRSLAY100::kCommit, nullptr, nullptr, status);
  for (const u32 code : {263u, 264u, 265u}) {
    tControlParameterBlock after(4);
    timing->control(code, nullptr, &after, status);
    EXPECT_EQ(readU32(after), 1u) << code;
  }
  tControlParameterBlock total(12);
  timing->control(tBaseAOTimingControllerSupervisor::kReadTotalUpdates, nullptr, &total, status);
  EXPECT_TRUE(status.isSuccess());
  // Arming is refused with the code for requests that are not taken; the fresh status keeps that
  // apart from the queries, which all succeeded.
  tStatus2 refused;
  timing->control(nRSLAY100::kArm, nullptr, nullptr, refused);
  EXPECT_EQ(refused.getCode(), -50256);
  tStatus2 down;
  timing->control(nRSLAY100::kUncommit, nullptr, nullptr, down);
  runner.stop(down);
  EXPECT_FALSE(anyReserved());
}

TEST_F(AOSupervisorsTest, ARunningGenerationIsCancelledFromAnotherThreadAndTheTaskRunsAgain) {
  // Declared first and so destroyed last: the runner and the clock, which act on the same board,
  // are gone before this output is.
  nACQSIM::tVirtualAnalogOutput output(board_, fifoDescription_.depth);
  constexpr u32 kScans = 100000;  // far more than the test lets run
  tStatus2 status;
  tTaskRunner runner(status);
  addGeneration(runner, kScans, kScans, status);
  tRunningClock clock(board_);
  auto* stream = nOBMOD100::cast<nSTRMA100::tOutputBufferSupervisor>(runner.getMap().find(0));
  // The second round shows that a cancel does not stick to the task: the same runner and
  // supervisors must start and generate again.
  for (u32 round = 0; round < 2; ++round) {
    runner.start(status);
    ASSERT_TRUE(status.isSuccess()) << status.getCode();
    // The counter runs on from one round to the next, so progress is measured from its value at
    // the start of the round.
    const u64 before = output.updates();
    // Polls for about ten seconds at least before giving up, and goes on as soon as 100 updates
    // have come out, so the cancel meets a generation that is really under way.
    for (int i = 0; i < 10000 && output.updates() < before + 100; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(output.isRunning());
    std::thread cancel([&] {
      // Asks all three supervisors, the buffer, the FIFO and the timing controller, each with a
      // status private to this thread.
      for (u32 key = 0; key < 3; ++key) {
        tStatus2 scratch;
        runner.getMap().find(key)->requestCancel(scratch);
      }
    });
    cancel.join();
    // A generation that ignored the cancel would end, later, as it would have anyway: with success.
    tStatus2 outcome;
    EXPECT_TRUE(stream->waitFinished(kPatienceMs, outcome));
    EXPECT_EQ(outcome.getCode(), -50150);
    // The outcome already holds the code of the cancelled stream, so the stop gets its own status.
    // What counts afterwards is that the board is idle, no interrupt is connected and nothing is
    // reserved.
    tStatus2 down;
    runner.stop(down);
    EXPECT_FALSE(output.isRunning()) << "the board is idle";
    EXPECT_EQ(bus_.interruptConnectionCount(), 0u);
    EXPECT_FALSE(anyReserved());
  }
}

// The buffer holds 30 of the 50 scans the FIFO is told to generate: the stream hears the FIFO's own
// code, the outputs stop at what arrived, and the board is left idle with nothing reserved.
TEST_F(AOSupervisorsTest, AStarvedSourceEndsTheStreamWithItsCodeThroughTheTaskRunner) {
  nACQSIM::tVirtualAnalogOutput output(board_, fifoDescription_.depth);
  output.setPatience(1000);
  tStatus2 status;
  tTaskRunner runner(status);
  // The buffer holds 30 * 2 = 60 samples and the FIFO is told to expect 50 * 2 = 100, so the data
  // runs out 20 scans early.
  addGeneration(runner, 30, 50, status);
  tRunningClock clock(board_);
  auto* stream = nOBMOD100::cast<nSTRMA100::tOutputBufferSupervisor>(runner.getMap().find(0));
  runner.start(status);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  tStatus2 outcome;
  EXPECT_TRUE(stream->waitFinished(kPatienceMs, outcome));
  EXPECT_EQ(outcome.getCode(), -200290);
  // The stream can hear of the error before the output has come to rest, so the test waits for the
  // board while the clock is still stepping it.
  for (int i = 0; i < 10000 && output.isRunning(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Stopped before the count is read, so that no further step can change it. The 60 samples that
  // arrived make 30 updates of two channels.
  clock.stop();
  EXPECT_EQ(output.updates(), 30u);
  tStatus2 down;
  runner.stop(down);
  EXPECT_FALSE(output.isRunning()) << "the board is idle";
  EXPECT_EQ(bus_.interruptConnectionCount(), 0u);
  EXPECT_FALSE(anyReserved());
}

// Codes 257 and 258 reach only a running primitive and leave it running; word 26 sets the extra lines
// up when the primitive is configured.
TEST_F(AOSupervisorsTest, StopRequestsReachOnlyARunningTimingControllerAndWord26SetsTheExtraLinesUp) {
  tStatus2 status;
  tTaskRunner runner(status);
  tAOTimingControllerSettings settings;
  name(settings.identifier, "AOTiming");
  settings.timingWords[26] = 1;
  runner.addSupervisor("nACQRT100::tBaseAOTimingControllerSupervisor", written(settings), status,
                       tTaskRunner::tControl::kNone);
  runner.start(status);
  ASSERT_TRUE(status.isSuccess()) << status.getCode();
  // Line 5 of the PFI direction register drives out; timebase bits 0-1 are set.
  EXPECT_EQ(board_.written(tSpaceId::controller, 0x172, 16) & 0x20, 0x20u);
  EXPECT_EQ(board_.written(tSpaceId::controller, 0x1AC, 16) & 0x3, 0x3u);
  auto* timing = nOBMOD100::cast<tBaseAOTimingControllerSupervisor>(runner.getMap().find(0));
  timing->control(nRSLAY100::kCommit, nullptr, nullptr, status);
  board_.clearLog();
  // The request is silently dropped when the controller is committed but not started: no register
  // is written and the state stays as it was.
  timing->control(tBaseAOTimingControllerSupervisor::kRequestStopA, nullptr, nullptr, status);
  EXPECT_TRUE(log().empty()) << "committed, not running";
  EXPECT_EQ(timing->getState(), 5u);
  timing->control(nRSLAY100::kStart, nullptr, nullptr, status);
  ASSERT_EQ(subsystem_->timing()->getState(), 4u);
  struct tCase {
    u32 code;
    u32 acknowledge;
    u32 source;
    u32 request;
  };
  // Each request has its own acknowledge value, interrupt source and request bit, 14 for the first
  // and 15 for the second.
  const tCase cases[] = {
      {tBaseAOTimingControllerSupervisor::kRequestStopA, 0x80, nACQPM::nZarvoInterruptSource::kB6, 1u << 14},
      {tBaseAOTimingControllerSupervisor::kRequestStopB, 0x100, nACQPM::nZarvoInterruptSource::kB0, 1u << 15},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.code);
    // The generation's own end source is armed already; the request arms it again.
    nACQPM::underInterruptLock(dispatcher(), nullptr, [&](tStatus2*) {
      if (c.source == nACQPM::nZarvoInterruptSource::kB6) {
        dispatcher().disableInterruptB6(nullptr);
      } else {
        dispatcher().disableInterruptB0(nullptr);
      }
    });
    // Cleared after the source was turned off, so the trace begins with the request's own first
    // access.
    board_.clearLog();
    timing->control(c.code, nullptr, nullptr, status);
    EXPECT_TRUE(status.isSuccess()) << status.getCode();
    const std::vector<nACQSIM::tAccess> trace = log();
    ASSERT_FALSE(trace.empty());
    // The ends of the trace fix the order: the acknowledge comes first and the request bit last.
    // The last value is compared under a mask because the register may carry other bits as well.
    EXPECT_EQ(trace.front(), nACQTEST::w16(0x106, c.acknowledge));
    EXPECT_TRUE(dispatcher().isEnabled(c.source));
    EXPECT_EQ(trace.back().offset, 0x10Au);
    EXPECT_EQ(trace.back().value & c.request, c.request);
    EXPECT_EQ(timing->getState(), 5u);
    EXPECT_EQ(subsystem_->timing()->getState(), 4u) << "a request, not a stop";
  }
  tStatus2 down;
  runner.stop(down);
  EXPECT_TRUE(down.isSuccess()) << down.getCode();
  EXPECT_FALSE(anyReserved());
}

// A primitive whose context carries the flag leaves the task's done and error events alone.
TEST_F(AOSupervisorsTest, ATimingControllerWithTheContextFlagRegistersNoEvents) {
  // A second timing primitive on the same board, published next to the fixture's own. The test
  // runs both through the same steps, so the ordinary one shows what the flagged one must leave
  // out.
  nACQPM::tZarvoAOTimingControllerPrimitive flagged(&ao_, *resources_, 1, subsystem_->fifo(), nullptr,
                                                    status_);
  tCountedLeafPool<nOBMOD100::tObject> pool(&flagged, outstanding_);
  add("AOTimingFlagged", 0, &pool);
  for (const char* leaf : {"AOTiming", "AOTimingFlagged"}) {
    SCOPED_TRACE(leaf);
    // The expectations turn on this: the ordinary leaf must have both events registered after the
    // start, the flagged one neither.
    const bool flag = std::string_view(leaf) == "AOTimingFlagged";
    tStatus2 status;
    tTaskRunner runner(status);
    tAOTimingControllerSettings settings;
    name(settings.identifier, leaf);
    runner.addSupervisor("nACQRT100::tBaseAOTimingControllerSupervisor", written(settings), status);
    runner.start(status);
    ASSERT_TRUE(status.isSuccess()) << status.getCode();
    EXPECT_EQ(runner.getEvents().isRegistered(nRSLAY110::kEventKindDone), !flag);
    EXPECT_EQ(runner.getEvents().isRegistered(nRSLAY110::kEventKindError), !flag);
    tStatus2 down;
    runner.stop(down);
    EXPECT_EQ(down.getCode(), 200010) << "a finite generation stopped early";
    EXPECT_FALSE(runner.getEvents().isRegistered(nRSLAY110::kEventKindDone));
    // This pool belongs to the test and is not among those that anyReserved looks at.
    EXPECT_EQ(isReserved(pool), 0u);
  }
  tStatus2 status;
  // The pool and the primitive are locals of this test, so their entry has to be withdrawn before
  // they go. The identifier is then dropped from the list, so the fixture's destructor does not
  // try to remove it a second time.
  tResourcePool::instance(status)->removeResource(&identifiers_.back(), status, 1);
  identifiers_.pop_back();
}
