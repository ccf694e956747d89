// The lab station's tasks on a started station: the instruments and cartridge primitives its driver
// object offers, reserved by the tasks acqhost runs, against the station's firmware on the board.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/ertrc/tStatusDescription.h"
#include "platform/kosva/tClock.h"
#include "platform/rslay/tTaskRunner.h"
#include "platform/strma/iStreamPrimitiveSupervisor.h"
#include "source/acqrn/modrak/tModrakCartridgeSettings.h"
#include "source/acqrn/tVanticBatchSettings.h"
#include "tests/acqpm/usbPrimitiveBoard.h"
#include "tests/acqrn/streamedSettings.h"
#include "tests/tasks/taskFixture.h"

namespace {

using nERTRC100::tStatus2;
using nRSLAY110::kEventKindDone;
using nRSLAY110::kEventKindError;
using nRSLAY110::tRecordedAction;
using tActions = std::vector<tRecordedAction>;
using tSamples = std::vector<u32>;

// Runtime key by which streamOf finds the meter's supervisor in the runner's map.
constexpr u32 kMeterKey = 4;

// Every scan a run read, in order.
tSamples readAll(nACQHOST::tTaskRun& run, const std::atomic<bool>& never, tStatus2& status) {
  // Scans arrive in blocks. Each block is copied onto the end here, and whatever came before a
  // failure is still returned, so callers check status as well as the samples.
  tSamples samples;
  run.readAll([&](std::span<const u32> scans) { samples.insert(samples.end(), scans.begin(), scans.end()); },
              never, status);
  return samples;
}

// Base of the station tests: the task name selects what a derived fixture runs, always on the
// "lab-station" bench.
class LabStationTask : public nACQTEST::tTaskFixture {
 protected:
  explicit LabStationTask(const char* task) : tTaskFixture(task, "lab-station") {}

  // Refers into the bench, not the run, so its counters can still be read after a run has been
  // destroyed. The dereference relies on the bench being a lab station.
  nSim::tVirtualLabStation& station() { return *bench_.labStation(); }
  // Whether the task can run again, as it could not while what it held was not given back.
  void runsAgain(const nACQHOST::tTaskOptions& options) {
    // A status of its own, so that only this second start and stop decide the result. Nothing is
    // read in between: reserving and giving back is the whole point.
    tStatus2 status;
    nACQHOST::tTaskRun again(task_, options, bench_, status);
    again.start(status);
    again.stop(status);
    EXPECT_EQ(status.getCode(), 0);
  }
};

class DMMTask : public LabStationTask {
 protected:
  DMMTask() : LabStationTask("dmm") {}

  // Goes past the task run to the supervisor's own stream, so a test can choose the time-out of a
  // single read. Gives null when the entry under the key is not an input stream supervisor.
  static nSTRMA100::iInputStream* streamOf(nACQHOST::tTaskRun& run) {
    tStatus2 ignored;
    auto* supervisor =
        nOBMOD100::cast<nSTRMA100::iInputStreamPrimitiveSupervisor>(run.runner().getMap().find(kMeterKey));
    return supervisor != nullptr ? supervisor->getInputStream(ignored) : nullptr;
  }

  // Must stay declared before useClock_: members are initialised in this order and destroyed in
  // reverse, so the override ends while the clock it refers to still exists.
  nKOSVA::tManualClock clock_;
  nKOSVA::tClockOverride useClock_{clock_};
};

TEST_F(DMMTask, ReadsTheValuesTheMultimeterMeasuredThroughTheCartridgeSlot) {
  nACQHOST::tTaskOptions options = task_.checkOptions(nACQHOST::tTransfer::immediate, bench_.kind());
  // Four samples, each 37 above the last: 100000, 100037, 100074, 100111.
  options.samples = 4;
  tStatus2 status;
  {
    // The inner block ends the run's life before the counts of resets and releases and the pool
    // are checked.
    nACQHOST::tTaskRun run(task_, options, bench_, status);
    run.start(status);
    ASSERT_EQ(status.getCode(), 0);
    EXPECT_EQ(station().multimeter().function(), 0xD740u);
    EXPECT_TRUE(station().multimeter().configured());
    EXPECT_EQ(station().cartridge().misc(0).setUps, 1u);
    EXPECT_EQ(readAll(run, never_, status), (tSamples{100000, 100037, 100074, 100111}));
    EXPECT_EQ(status.getCode(), 0);
    run.stop(status);
    EXPECT_EQ(status.getCode(), 0);
  }
  EXPECT_EQ(station().multimeter().resets(), 1u);
  EXPECT_EQ(station().cartridge().misc(0).releases, 1u);
  EXPECT_EQ(station().cartridge().controller(0).releases, 1u);
  EXPECT_TRUE(poolIsFree({{"tDMM", 0}}));
}

TEST_F(DMMTask, AReadWhoseReadingNeverComesTimesOutAndACancelEndsOneBlockedInTheFirmware) {
  tStatus2 status;
  {
    nACQHOST::tTaskRun run(task_, task_.checkOptions(nACQHOST::tTransfer::immediate, bench_.kind()), bench_,
                           status);
    run.start(status);
    ASSERT_EQ(status.getCode(), 0);
    u32 value = 0;
    // The expected time-out goes into its own status, leaving the outer one at 0 for the calls
    // that follow.
    tStatus2 late;
    EXPECT_EQ(streamOf(run)->read(1, 300, &value, nullptr, nullptr, late), 0u);
    EXPECT_EQ(late.getCode(), -200474);
    // The 300 given to the read reached the multimeter as its window, so the wait took place
    // there.
    EXPECT_EQ(station().multimeter().window(), 300u);

    tStatus2 cancelled;
    // Starts at a value the read cannot return for one sample, so the 0 checked later must have
    // come from the read.
    u32 stored = 99;
    // The read blocks, so it needs a thread of its own. The largest time-out a u32 holds leaves
    // the cancel, not the clock, to end it.
    std::thread reader(
        [&] { stored = streamOf(run)->read(1, 0xFFFFFFFF, &value, nullptr, nullptr, cancelled); });
    // The cancel is sent only once the multimeter reports a waiting read. Sent earlier, it could
    // come before the read and would not test a blocked one.
    ASSERT_TRUE(station().multimeter().waitUntilWaiting());
    run.requestCancel();
    // Joining first also makes it valid to look at stored and cancelled, which the other thread
    // writes.
    reader.join();
    EXPECT_EQ(stored, 0u);
    // The dispatcher's cancel, or the pool's when the abort came before the wait began.
    EXPECT_TRUE(cancelled.getCode() == -88710 || cancelled.getCode() == nTest::kPoolCancelled)
        << cancelled.getCode();
    // The stop resets the cancelled multimeter's firmware and gives everything back.
    tStatus2 stopped;
    run.stop(stopped);
    EXPECT_EQ(stopped.getCode(), 0);
    EXPECT_FALSE(station().multimeter().configured());
  }
  EXPECT_EQ(station().cartridge().misc(0).releases, 1u);
  EXPECT_TRUE(poolIsFree({{"tDMM", 0}}));

  // The next task starts afresh.
  nACQHOST::tTaskOptions options = task_.checkOptions(nACQHOST::tTransfer::immediate, bench_.kind());
  // One sample is enough: a fresh start gives 100000 again, where a continued sequence would give
  // a later value.
  options.samples = 1;
  nACQHOST::tTaskRun next(task_, options, bench_, status);
  next.start(status);
  EXPECT_EQ(readAll(next, never_, status), (tSamples{100000}));
  next.stop(status);
  EXPECT_EQ(status.getCode(), 0);
}

// Tasks that hold only the multimeter's cartridge slot, by their batch and three cartridge supervisors.
class CartridgeTask : public LabStationTask {
 protected:
  CartridgeTask() : LabStationTask("dmm") {}

  // Adds the batch under key 0 and the cartridge supervisors under keys 1 to 3, each naming key 0
  // as its batch. Everything but miscWidth is the same on each call, so two runners differ in
  // their data only if their widths differ.
  void addCartridges(nRSLAY100::tTaskRunner& runner, u32 miscWidth, tStatus2& status) {
    nACQRT100::tVanticBatchSettings batch;
    runner.addSupervisor("nACQRT100::tVanticBatchSupervisor", nTest::streamed(batch, 0), status);
    nACQRT100::tModrakCartridgeMiscSettings misc;
    misc.primData.width = miscWidth;
    // The identifier is built from the bench's device and number 0, so every runner filled here
    // asks for the same cartridge slot.
    misc.identifier =
        nRSLAY100::tGeneralIdentifier(bench_.deviceGUID(), "ModrakCartridgeMiscellaneous", 0, status);
    misc.batchSupervisorKey = 0;
    runner.addSupervisor("nACQRT100::tModrakCartridgeMiscSupervisor", nTest::streamed(misc, 1), status);
    nACQRT100::tModrakCartridgeProcessorSettings processor;
    processor.primData.program.pushBack(0x1234);
    processor.identifier =
        nRSLAY100::tGeneralIdentifier(bench_.deviceGUID(), "ModrakCartridgeProcessor", 0, status);
    processor.batchSupervisorKey = 0;
    runner.addSupervisor("nACQRT100::tModrakCartridgeProcessorSupervisor", nTest::streamed(processor, 2),
                         status);
    nACQRT100::tModrakCartridgeSPISettings spi;
    spi.identifier = nRSLAY100::tGeneralIdentifier(bench_.deviceGUID(), "ModrakCartridgeSPI", 0, status);
    spi.routeEnabled = 0;
    spi.batchSupervisorKey = 0;
    runner.addSupervisor("nACQRT100::tModrakCartridgeSPISupervisor", nTest::streamed(spi, 3), status);
  }
};

TEST_F(CartridgeTask, TwoTasksWithEqualDataShareOneSetUpAndOneReleaseAndOtherDataIsRefused) {
  tStatus2 status;
  // Three runners compete for one slot: first and second with width 16, other with width 24.
  nRSLAY100::tTaskRunner first(status), second(status), other(status);
  addCartridges(first, 16, status);
  addCartridges(second, 16, status);
  addCartridges(other, 24, status);
  ASSERT_EQ(status.getCode(), 0);
  first.start(status);
  second.start(status);
  ASSERT_EQ(status.getCode(), 0);
  // Two tasks have started, yet each count is 1: the second joined the set-up the first had made.
  EXPECT_EQ(station().cartridge().misc(0).setUps, 1u);
  EXPECT_EQ(station().cartridge().controller(0).setUps, 1u);
  EXPECT_EQ(station().cartridge().processor(0).starts, 1u);
  // Keeps the refusal out of status, which the later stops and the restart still use and check.
  tStatus2 refused;
  other.start(refused);
  EXPECT_EQ(refused.getCode(), -201105);
  // Still 1: the refused start did not set the slot up with its own width.
  EXPECT_EQ(station().cartridge().misc(0).setUps, 1u);

  first.stop(status);
  // The second task still holds the slot, so the first stop releases nothing. The release comes
  // with the last holder's stop.
  EXPECT_EQ(station().cartridge().misc(0).releases, 0u);
  second.stop(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(station().cartridge().misc(0).releases, 1u);
  EXPECT_EQ(station().cartridge().controller(0).releases, 1u);
  // Nothing holds the slot now, so the other data take it.
  other.start(status);
  EXPECT_EQ(status.getCode(), 0);
  // The count runs over the station's life: one set-up shared by the first two tasks, and one for
  // this task. It also shows that a runner whose start was refused can be started again.
  EXPECT_EQ(station().cartridge().misc(0).setUps, 2u);
  other.stop(status);
  EXPECT_EQ(status.getCode(), 0);
}

class FGenTask : public LabStationTask {
 protected:
  FGenTask() : LabStationTask("fgen") {}

  // Copies the recorded actions into a vector, so that a test can compare the whole sequence,
  // order included, in one expectation.
  static tActions actions(nACQHOST::tTaskRun& run) {
    tActions out;
    for (const tRecordedAction& action : run.runner().getEvents().getActions()) out.push_back(action);
    return out;
  }
};

TEST_F(FGenTask, TheGeneratorRunsAFullCycleAndItsFaultGivesOneStatusAndOneDoneEvent) {
  tStatus2 status;
  {
    nACQHOST::tTaskRun run(task_, task_.checkOptions(nACQHOST::tTransfer::immediate, bench_.kind()), bench_,
                           status);
    run.start(status);
    ASSERT_EQ(status.getCode(), 0);
    EXPECT_EQ(readAll(run, never_, status), (tSamples{1, 1, 1, 100000, 3, 4, 5, 6, 7}));
    run.stop(status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(actions(run), (tActions{{kEventKindDone, 0}}));
  }
  // Taken after the run is gone: the generator is no longer running and was stopped exactly once.
  nSim::tVirtualFunctionGenerator::tState state = station().functionGenerator().state();
  EXPECT_FALSE(state.running);
  EXPECT_EQ(state.stops, 1u);

  // The fault events race the stop for the run's one report. The generator is held alone, so this run
  // starts only because the first gave it back.
  nACQHOST::tTaskRun faulty(task_, task_.checkOptions(nACQHOST::tTransfer::immediate, bench_.kind()), bench_,
                            status);
  faulty.start(status);
  ASSERT_EQ(status.getCode(), 0);
  station().functionGenerator().raiseFault(5);
  station().functionGenerator().raiseFault(6);
  // Waits until both faults have been reported before stopping. Otherwise the stop could win the
  // race and the run would end without an error.
  ASSERT_TRUE(nTest::eventually([&] { return faulty.endReports() >= 2; }));
  faulty.stop(status);
  EXPECT_EQ(status.getCode(), 0);
  // Two faults give a single error action, followed by one done action whose code is 0, and the
  // stop itself succeeds.
  EXPECT_EQ(actions(faulty), (tActions{{kEventKindError, -201198}, {kEventKindDone, 0}}));
  runsAgain(task_.checkOptions(nACQHOST::tTransfer::immediate, bench_.kind()));
}

// The generator counts its runs over the station's life; each task's scan shows its own run, also
// after a run whose stop the firmware refused, which left the generator running.
TEST_F(FGenTask, EachRunShowsItsOwnRunAfterARefusedStopToo) {
  constexpr u8 kStopMethod = 13;
  const tSamples ran{1, 1, 1, 100000, 3, 4, 5, 6, 7};
  // The first run's stop is refused, the second run follows that refusal, and the third follows a
  // normal stop. All three must read the same scan.
  for (const bool refuseStop : {true, false, false}) {
    tStatus2 status;
    nACQHOST::tTaskRun run(task_, task_.checkOptions(nACQHOST::tTransfer::immediate, bench_.kind()), bench_,
                           status);
    run.start(status);
    ASSERT_EQ(status.getCode(), 0);
    EXPECT_EQ(readAll(run, never_, status), ran);
    if (refuseStop) {
      // Queued only after the scan has been read, so the call that meets this answer is the stop
      // below.
      bench_.usbBoard()->board().answerNext(nSim::tVirtualFunctionGenerator::kKey, kStopMethod,
                                            nSim::tUsbAnswer::error, -50150);
    }
    run.stop(status);
    EXPECT_EQ(status.getCode(), refuseStop ? -50150 : 0);
  }
  // The station counted all three runs, although each scan looked like that of a first run.
  EXPECT_EQ(station().functionGenerator().state().runs, 3u);
}

// The run reads the generator's flags back as its plan expects them, clear: set flags fail it, naming
// the read.
TEST_F(FGenTask, AReadBackOtherThanThePlansFailsTheRunNamingTheRead) {
  // Set before the run exists, so the flags are already wrong when the run reads them back. The
  // start still succeeds; the mismatch shows up in readAll, which delivers no scan.
  station().functionGenerator().setFlags(0, 3);
  tStatus2 status;
  nACQHOST::tTaskRun run(task_, task_.checkOptions(nACQHOST::tTransfer::immediate, bench_.kind()), bench_,
                         status);
  run.start(status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(readAll(run, never_, status), (tSamples{}));
  EXPECT_EQ(status.getCode(), -50401);
  // An assertion rather than an expectation, because the next check dereferences the description.
  ASSERT_NE(status.getDescription(), nullptr);
  EXPECT_EQ(status.getDescription()->getItem(0).text,
            "code 264 of supervisor 0 read 01 00 00 00, not 00 00 00 00");
  // status already holds the read's error, so the stop is judged by a status of its own.
  tStatus2 stopped;
  run.stop(stopped);
  EXPECT_EQ(stopped.getCode(), 0);
}

class VPSTask : public LabStationTask {
 protected:
  VPSTask() : LabStationTask("vps") {}
};

TEST_F(VPSTask, InterleavedLevelsReachTheChannelsTheListNames) {
  nACQHOST::tTaskOptions options = task_.checkOptions(nACQHOST::tTransfer::immediate, bench_.kind());
  options.samples = 3;
  // The order matters: each scan holds channel 2's level first, then channel 0's. The scans 5 216,
  // 42 253 and 79 290 thus give channel 2 the levels 5, 42, 79 and channel 0 the levels 216, 253,
  // 290.
  options.channels = {2, 0};
  tStatus2 status;
  {
    nACQHOST::tTaskRun run(task_, options, bench_, status);
    run.start(status);
    ASSERT_EQ(status.getCode(), 0);
    EXPECT_EQ(readAll(run, never_, status), (tSamples{5, 216, 42, 253, 79, 290}));
    run.stop(status);
    EXPECT_EQ(status.getCode(), 0);
  }
  // The first entry of each list comes before the run's scans. Channel 1, which the run did not
  // name, has that entry alone.
  EXPECT_EQ(station().powerSupply().channel(2).levels, (std::vector<u16>{79, 5, 42, 79}));
  EXPECT_EQ(station().powerSupply().channel(0).levels, (std::vector<u16>{879, 216, 253, 290}));
  EXPECT_EQ(station().powerSupply().channel(1).levels, (std::vector<u16>{79}));
  // Names channels 0 and 2 again, together with the unused 1, so this run can start only if the
  // first gave its channels back.
  options.channels = {0, 1, 2};
  runsAgain(options);

  // A channel the station lacks, or one named twice, is refused before anything is reserved.
  for (const std::vector<u32>& channels : {std::vector<u32>{3}, std::vector<u32>{1, 1}}) {
    options.channels = channels;
    tStatus2 refused;
    // Construction alone reports the refusal; the run is never started.
    nACQHOST::tTaskRun bad(task_, options, bench_, refused);
    EXPECT_EQ(refused.getCode(), -50005);
  }
}

}  // namespace
