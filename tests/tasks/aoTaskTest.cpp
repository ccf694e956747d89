// The analog-output task end to end, as acqhost runs it: its supervisors created by name from their
// settings streams, over the primitives the driver put in the pool of the virtual PCI board, and what
// each output of the board saw compared with the waveform the task wrote.
#include <gtest/gtest.h>

#include "platform/rslay/tControlParameterBlock.h"
#include "platform/rslay/tTaskRunner.h"
#include "source/acqrn/aoRefactor/tAOImmedTransferSupervisor.h"
#include "source/acqrn/aoRefactor/tAORefactorDACSettings.h"
#include "source/acqrn/aoRefactor/tAOTimingControllerSupervisor.h"
#include "tests/acqrn/registeredClasses.h"
#include "tests/tasks/taskFixture.h"

namespace {

using nACQHOST::tTaskOptions;
using nACQHOST::tTaskRun;
using nACQHOST::tTransfer;
using nERTRC100::tStatus2;

using nACQTEST::written;

constexpr u32 kDMASelect = 0x009;

class AOTask : public nACQTEST::tTaskFixture {
 protected:
  AOTask() : tTaskFixture("ao") {}
  bool poolIsFree() {
    return tTaskFixture::poolIsFree(
        {{"AO_FIFO", 0}, {"AOTiming", 0}, {"AO_DAC", 0}, {"AO_DAC", 1}, {"AO_DAC", 2}, {"AO_DAC", 3}});
  }
};

// More scans than the FIFO and the DMA ring hold, so that both are refilled while the outputs run.
TEST_F(AOTask, EveryTransferPutsTheWaveformOnTheOutputsInChannelOrderWithOneEndReportAndRunsAgain) {
  tTaskOptions options;
  options.samples = 3000;
  options.channels = {2, 0, 1};
  const u32 handlers = bench_.interruptConnections();
  for (const tTransfer transfer : {tTransfer::immediate, tTransfer::interrupt, tTransfer::dma}) {
    SCOPED_TRACE(std::string(nACQHOST::transferName(transfer)));
    options.transfer = transfer;
    const bool buffered = transfer != tTransfer::immediate;
    for (u32 round = 0; round < 2; ++round) {
      tStatus2 status;
      tTaskRun run(task_, options, bench_, status);
      const u64 updates = bench_.analogOutput().updates();
      run.start(status);
      ASSERT_EQ(status.getCode(), 0);
      u64 wrong = 0;
      u64 at = 0;
      const u64 scans = run.readAll(
          [&](std::span<const u32> samples) {
            for (std::size_t i = 0; i < samples.size(); ++i, ++at) {
              // The sample's code: its entry of the channel list in the top bits, its scan below.
              if (samples[i] != ((at % 3) << 12 | (at / 3))) ++wrong;
            }
          },
          never_, status);
      EXPECT_EQ(status.getCode(), 0);
      EXPECT_EQ(scans, 3000u);
      EXPECT_EQ(wrong, 0u);
      if (buffered) {
        EXPECT_EQ(bench_.analogOutput().updates() - updates, 3000u);
        EXPECT_EQ(run.endReports(), 1u) << "the timing controller's done event";
      }
      run.stop(status);
      EXPECT_EQ(status.getCode(), 0);
      EXPECT_FALSE(bench_.analogOutput().isRunning());
      EXPECT_EQ(bench_.interruptConnections(), handlers);
      EXPECT_EQ(bench_.board().written(nACQSIM::tSpaceId::controller, kDMASelect, 8) & 0xF0, 0u);
      EXPECT_TRUE(poolIsFree());
    }
  }
}

// The DAC group and the immediate write of the refactored output reach the PCI board's DACs, which the
// driver pooled for the task above: codes in channel order, no strobe, and the DACs free again after.
TEST_F(AOTask, TheRefactoredGroupWritesThePciDACsInChannelOrder) {
  constexpr u32 kChannels[] = {2, 0, 1};
  tStatus2 status;
  nACQRT100::tAORefactorDACSettings dacs;
  for (const u32 channel : kChannels) {
    nACQRT100::tAO_DACChannel record;
    record.identifier.setGUID(bench_.deviceGUID());
    record.identifier.setText("AO_DAC", status);
    record.identifier.setNumber(channel);
    record.config.outputMode = 1;
    ASSERT_TRUE(dacs.channels.pushBack(record));
  }
  dacs.setRuntimePrimitiveID(0);
  nACQRT100::tAOImmedTransferSettings write;
  write.sampleStride = 2;
  write.dacSupervisorKey = 0;
  write.factoryClassName.set("nACQRT100::tAOImmedTransferPrimitiveFactory");
  write.setRuntimePrimitiveID(1);
  for (u32 round = 0; round < 2; ++round) {
    nRSLAY100::tTaskRunner runner(status);
    runner.addSupervisor("nACQRT100::tAO_DACSupervisor", written(dacs), status);
    runner.addSupervisor("nACQRT100::tAOImmedTransferSupervisor", written(write), status);
    runner.start(status);
    ASSERT_EQ(status.getCode(), 0);
    std::vector<std::size_t> before;
    for (const u32 channel : kChannels) before.push_back(bench_.analogOutput().outputs(channel).size());
    const i16 samples[] = {0x0101, 0x0202, 0x0303, -4, -5, -6};
    nSTRMA100::iOutputStream* stream =
        nOBMOD100::cast<nSTRMA100::iOutputStreamPrimitiveSupervisor>(runner.getMap().find(1))
            ->getOutputStream(status);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->write(2, 0, samples, nullptr, status), 2u);
    EXPECT_EQ(status.getCode(), 0);
    const std::vector<std::vector<i32>> expected = {{0x0101, -4}, {0x0202, -5}, {0x0303, -6}};
    for (std::size_t entry = 0; entry < 3; ++entry) {
      const std::vector<i32> seen = bench_.analogOutput().outputs(kChannels[entry]);
      EXPECT_EQ(std::vector<i32>(seen.begin() + std::ptrdiff_t(before[entry]), seen.end()), expected[entry])
          << "channel " << kChannels[entry];
    }
    runner.stop(status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_TRUE(poolIsFree());
  }
}

// The task on the USB boards of both generations: a scan of the two DACs at each software update,
// counted by the timing controller, and every DAC, the timing and each transaction id free again.
class AOUsbTask : public nACQTEST::tTaskFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  AOUsbTask() : tTaskFixture("ao", GetParam()) {}
  static u64 updateCount(tTaskRun& run) {
    nRSLAY100::tControlParameterBlock out(12);
    tStatus2 status;
    run.runner().getMap().find(2)->control(nACQRT100::tAOTimingControllerSupervisor::kGetUpdateCount, nullptr,
                                           &out, status);
    EXPECT_EQ(status.getCode(), 0);
    nRSLAY100::tControlParameterBlock read(std::span<const u8>(out.getData(), out.getSize()));
    i32 code = 0;
    return read.readU64(code);
  }
};

TEST_P(AOUsbTask, TheWaveformReachesBothOutputsInChannelOrderWithTheUpdateCount) {
  tTaskOptions options;
  options.samples = 300;
  options.channels = {1, 0};
  options.transfer = tTransfer::immediate;
  for (u32 round = 0; round < 2; ++round) {
    tStatus2 status;
    tTaskRun run(task_, options, bench_, status);
    run.start(status);
    ASSERT_EQ(status.getCode(), 0);
    u64 wrong = 0;
    u64 at = 0;
    const u64 scans = run.readAll(
        [&](std::span<const u32> samples) {
          for (std::size_t i = 0; i < samples.size(); ++i, ++at) {
            if (samples[i] != ((at % 2) << 12 | (at / 2))) ++wrong;
          }
        },
        never_, status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(scans, 300u);
    EXPECT_EQ(wrong, 0u);
    // The board counts a generation from its commit.
    EXPECT_EQ(bench_.usbAnalogOutput()->updates(), 300u);
    EXPECT_EQ(updateCount(run), 300u);
    run.stop(status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_FALSE(bench_.usbAnalogOutput()->committed(0));
    EXPECT_FALSE(bench_.usbAnalogOutput()->committed(1));
    EXPECT_TRUE(poolIsFree({{"AO_DAC", 0}, {"AO_DAC", 1}, {"AOTiming", 0}}));
  }
}

INSTANTIATE_TEST_SUITE_P(BothGenerations, AOUsbTask, ::testing::Values("usb", "usb-pyrrin", "usb-quenna"));

// A device with the simulated flag runs the same task without asking the board anything.
class AOSimulatedTask : public nACQTEST::tTaskFixture {
 protected:
  AOSimulatedTask() : tTaskFixture("ao", "usb", true) {}
};

TEST_F(AOSimulatedTask, RunsTheTaskWithoutARequestToTheBoard) {
  tTaskOptions options;
  options.samples = 50;
  options.channels = {1, 0};
  options.transfer = tTransfer::immediate;
  tStatus2 status;
  tTaskRun run(task_, options, bench_, status);
  run.start(status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(run.readAll([](std::span<const u32>) {}, never_, status), 0u);
  EXPECT_EQ(status.getCode(), 0);
  run.stop(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_TRUE(bench_.usbBoard()->board().calls().empty());
  EXPECT_EQ(bench_.usbAnalogOutput()->updates(), 0u);
  EXPECT_TRUE(poolIsFree({{"AO_DAC", 0}, {"AO_DAC", 1}, {"AOTiming", 0}}));
}

}  // namespace
