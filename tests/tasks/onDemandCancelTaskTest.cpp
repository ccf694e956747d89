// An on-demand read that the user-mode side cancels between two of its reads, as it cancels a task it
// is reading: the run ends at once with what it read, each sample as the board produced it, and the
// host reports the short run as cancelled.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <span>
#include <string>
#include <thread>
#include <utility>

#include "tests/tasks/taskFixture.h"

namespace {

using nACQHOST::tTaskOptions;
using nACQHOST::tTaskRun;
using nACQHOST::tTransfer;
using nERTRC100::tStatus2;

struct tCase {
  const char* task;
  tTransfer transfer;
};

void PrintTo(const tCase& each, std::ostream* out) {
  *out << each.task << " --transfer " << nACQHOST::transferName(each.transfer);
}

class OnDemandCancel : public nACQTEST::tTaskFixture, public ::testing::WithParamInterface<tCase> {
 protected:
  OnDemandCancel() : tTaskFixture(GetParam().task) {}
};

TEST_P(OnDemandCancel, ACancelBetweenTwoReadsEndsTheRunAtOnceWithWhatItRead) {
  tStatus2 status;
  // Far more scans than the first read takes.
  tTaskOptions options = task_.checkOptions(GetParam().transfer, bench_.kind());
  options.samples = 100000;
  tTaskRun run(task_, options, bench_, status);
  run.start(status);
  ASSERT_EQ(status.getCode(), 0);
  const u32 width = std::max<u32>(run.plan().samplesPerScan, 1);
  u64 scans = 0;
  u64 wrong = 0;
  bool cancelled = false;
  u32 readsAfterCancel = 0;
  run.readAll(
      [&](std::span<const u32> samples) {
        for (std::size_t i = 0; i < samples.size(); ++i) {
          if (samples[i] != task_.expected(options, bench_.kind(), scans + i / width, u32(i % width)))
            ++wrong;
        }
        scans += samples.size() / width;
        if (std::exchange(cancelled, true)) {
          // A reader slower than the board: the transfer never runs dry before the next read.
          ++readsAfterCancel;
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } else {
          run.requestCancel();
        }
      },
      never_, status);
  EXPECT_EQ(status.getCode(), -50405);
  EXPECT_GT(scans, 0u);
  EXPECT_LT(scans, 100000u);
  EXPECT_EQ(wrong, 0u);
  // What the transfer still held comes in one read at most, however far the board ran ahead of the
  // reader; a run that only stalled would have ended with -50400 after ten seconds.
  EXPECT_LE(readsAfterCancel, 1u);
  // At most the warning of a run stopped early.
  tStatus2 stopped;
  run.stop(stopped);
  EXPECT_TRUE(stopped.isNotFatal()) << stopped.getCode();
}

INSTANTIATE_TEST_SUITE_P(EachOnDemandRead, OnDemandCancel,
                         ::testing::Values(tCase{"ai", tTransfer::immediate},
                                           tCase{"ai", tTransfer::immediateDMA},
                                           tCase{"cdi", tTransfer::immediate}),
                         [](const ::testing::TestParamInfo<tCase>& each) {
                           std::string name = std::string(each.param.task) + "_" +
                                              std::string(nACQHOST::transferName(each.param.transfer));
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
