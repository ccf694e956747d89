// The oscilloscope task on the lab station, as acqhost runs it: the driver's pool of the digitizer's
// primitive, the supervisor made by name from its streamed settings, the virtual digitizer's record.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "host/statusReport.h"
#include "host/tCalibrationReport.h"
#include "platform/ertrc/statusCodes.h"
#include "platform/kosva/tClock.h"
#include "platform/rslay/tControlParameterBlock.h"
#include "tests/tasks/taskFixture.h"

namespace {

using nACQHOST::tTaskOptions;
using nACQHOST::tTaskRun;
using nERTRC100::tStatus2;

constexpr const char* kPrimitive = "nDGZRT4ACQRT100::tDrennicMacroPrimitive";

class ScopeTask : public nACQTEST::tTaskFixture {
 protected:
  ScopeTask() : tTaskFixture("scope", "lab-station") {}

  nSim::tVirtualDigitizer& digitizer() { return *bench_.labStation()->digitizer(); }
  // The scans of one fetch; the status of the read in `read`.
  std::vector<u32> fetch(tTaskRun& run, tStatus2& read) {
    std::vector<u32> samples;
    run.readAll([&](std::span<const u32> got) { samples.insert(samples.end(), got.begin(), got.end()); },
                never_, read);
    return samples;
  }
  std::vector<u32> waveform(u32 scans) {
    std::vector<u32> samples;
    for (u32 scan = 0; scan < scans; ++scan) {
      samples.push_back((3 * scan + 1) & 0xFF);
      samples.push_back((0xC0 - scan) & 0xFF);
    }
    return samples;
  }

  // More samples than one reply of the station's firmware holds.
  const tTaskOptions options_{3000, {0, 1}, nACQHOST::tTransfer::immediate};
};

TEST_F(ScopeTask, TheRecordIsFetchedInChunksAndEqualsTheWaveformWithOneDoneEvent) {
  tStatus2 status;
  {
    tTaskRun run(task_, options_, bench_, status);
    run.start(status);
    ASSERT_EQ(status.getCode(), 0);
    EXPECT_FALSE(poolIsFree({{kPrimitive, 0}}));
    const u32 requestsBefore = digitizer().dataRequests();
    EXPECT_EQ(fetch(run, status), waveform(3000));
    EXPECT_GT(digitizer().dataRequests() - requestsBefore, 1u);
    EXPECT_EQ(run.endReports(), 1u);
    run.stop(status);
    EXPECT_EQ(status.getCode(), 0);
  }
  EXPECT_TRUE(poolIsFree({{kPrimitive, 0}}));
}

TEST_F(ScopeTask, AFetchTimesOutIsCancelledAndTheScopeIsReservedAgain) {
  // The manual clock takes over where the platform's left off, so that no time stamp goes back.
  nKOSVA::tManualClock clock;
  clock.advanceNs(nKOSVA::clock().nowNs());
  nKOSVA::tClockOverride use(clock);
  tStatus2 status;
  digitizer().holdBusy(true);
  {
    tTaskRun run(task_, options_, bench_, status);
    run.start(status);
    ASSERT_EQ(status.getCode(), 0);
    // A second of the clock passes at each poll of the digitizer's state.
    digitizer().onStatePoll([&] { clock.advanceNs(1000000000); });
    tStatus2 late;
    EXPECT_TRUE(fetch(run, late).empty());
    EXPECT_EQ(late.getCode(), -200284);
    EXPECT_EQ(run.endReports(), 0u);

    // The cancel comes from a thread of its own, as a user's does, not from inside the board.
    u32 polls = 0;
    digitizer().onStatePoll([&] {
      if (++polls == 3) std::thread([&run] { run.requestCancel(); }).join();
    });
    tStatus2 cancelled;
    EXPECT_TRUE(fetch(run, cancelled).empty());
    EXPECT_EQ(cancelled.getCode(), -88710);
    digitizer().onStatePoll({});
    tStatus2 stopped;
    run.stop(stopped);
  }
  EXPECT_TRUE(poolIsFree({{kPrimitive, 0}}));

  digitizer().holdBusy(false);
  tTaskRun again(task_, options_, bench_, status);
  again.start(status);
  EXPECT_EQ(fetch(again, status), waveform(3000));
  again.stop(status);
  EXPECT_EQ(status.getCode(), 0);
}

// The stop's clear of the run bit is refused and stays queued on the bus, which refuses reads behind
// it; the next run sends it before it reads the digitizer's handshake, and gets its record.
TEST_F(ScopeTask, AStopWhoseWriteIsRefusedLeavesTheNextRunWhole) {
  constexpr u16 kRegisterAccessKey = 0x0A00;
  constexpr u8 kWriteMethod = 1;
  tStatus2 status;
  {
    tTaskRun run(task_, options_, bench_, status);
    run.start(status);
    ASSERT_EQ(status.getCode(), 0);
    EXPECT_EQ(fetch(run, status), waveform(3000));
    ASSERT_EQ(status.getCode(), 0);
    bench_.usbBoard()->board().answerNext(kRegisterAccessKey, kWriteMethod, nSim::tUsbAnswer::error, -50150);
    tStatus2 stopped;
    run.stop(stopped);
  }
  tTaskRun again(task_, options_, bench_, status);
  again.start(status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(fetch(again, status), waveform(3000));
  again.stop(status);
  EXPECT_EQ(status.getCode(), 0);
}

// The driver's requests 10003 and 10002 reach the digitizer's EEPROM through the cache.
TEST_F(ScopeTask, TheDriversEEPROMRequestsReachTheDigitizer) {
  using tBlock = nRSLAY100::tControlParameterBlock;
  using tBytes = std::vector<u8>;
  tStatus2 status;
  tBlock write(tBytes{0x40, 0, 0, 0, 2, 0, 0, 0, 0xA5, 0x5A});
  tBlock none(std::size_t{0});
  bench_.control(10003, &write, &none, status);
  tBlock read(tBytes{0x40, 0, 0, 0, 2, 0, 0, 0});
  tBlock answer(std::size_t{2});
  bench_.control(10002, &read, &answer, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(tBytes(answer.getData(), answer.getData() + 2), (tBytes{0xA5, 0x5A}));
  EXPECT_EQ(digitizer().region(0)[0x40], 0xA5);
}

// check's digitizer line reads both regions and writes into both, and a block that reads back
// otherwise fails it with the module's own error, printed with its code where it has no text.
TEST_F(ScopeTask, CheckReadsAndWritesBothDigitizerRegionsAndFailsOnABlockThatReadsBackOtherwise) {
  tStatus2 status;
  EXPECT_EQ(nACQHOST::digitizerEEPROMDifference(bench_, status), "");
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(digitizer().region(0)[0x200], 0xC3);
  EXPECT_EQ(digitizer().region(1)[0x101], 0xBC);
  EXPECT_EQ(digitizer().region(1)[0x132], 0xE1) << "the byte after the written block";
  digitizer().corruptNextWrite();
  tStatus2 corrupt;
  nACQHOST::digitizerEEPROMDifference(bench_, corrupt);
  EXPECT_EQ(corrupt.getCode(), -233405);
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  nACQHOST::printStatus(out, corrupt);
  std::fclose(out);
  const std::string printed(text, size);
  std::free(text);
  EXPECT_EQ(printed.substr(0, printed.find('\n')), "error -233405: no description");
}

class LiteStation : public nACQTEST::tTaskFixture {
 protected:
  LiteStation() : tTaskFixture("scope", "lab-station-lite") {}
};

TEST_F(LiteStation, WithoutTheDigitizerTheEEPROMRequestsAreTakenAndRefused) {
  for (const u32 code : {10002u, 10003u}) {
    tStatus2 absent;
    nRSLAY100::tControlParameterBlock in(std::vector<u8>{0x40, 0, 0, 0, 2, 0, 0, 0, 1, 2});
    nRSLAY100::tControlParameterBlock out(std::size_t{2});
    bench_.control(code, &in, &out, absent);
    EXPECT_EQ(absent.getCode(), -223431) << code;
  }
}

}  // namespace
