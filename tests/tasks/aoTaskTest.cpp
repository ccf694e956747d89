// The analog-output task end to end, as acqhost runs it: its supervisors created by name from their
// settings streams, over the primitives the driver put in the pool of the virtual PCI board, and what
// each output of the board saw compared with the waveform the task wrote.
#include <gtest/gtest.h>

#include "tests/tasks/taskFixture.h"

namespace {

using nACQHOST::tTaskOptions;
using nACQHOST::tTaskRun;
using nACQHOST::tTransfer;
using nERTRC100::tStatus2;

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

}  // namespace
