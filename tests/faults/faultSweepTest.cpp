// The sweeps' own judgement of what a run left behind.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "tests/faults/faultSweep.h"

namespace {

// A count that reads `readings` in turn, the last one for good.
nACQTEST::tBaseline::tReading reads(std::vector<u64> readings) {
  return
      [readings, next = std::size_t{0}]() mutable { return readings[std::min(next++, readings.size() - 1)]; };
}

TEST(Baseline, ACountThatSettlesBackWithinThePatiencePasses) {
  nACQTEST::tBaseline blocks("blocks", reads({12, 11, 10}), 10, std::chrono::milliseconds(1000));
  blocks.expectBack();
  EXPECT_EQ(blocks.value(), 10u);
}

TEST(Baseline, ACountLeftHigherFailsTheRunThatLeftItAndNotTheRunsAfterIt) {
  u64 live = 10;
  nACQTEST::tBaseline blocks(
      "blocks", [&] { return live; }, 10, std::chrono::milliseconds(0));
  blocks.expectBack();
  live = 12;
  EXPECT_NONFATAL_FAILURE(blocks.expectBack(), "blocks left behind");
  EXPECT_EQ(blocks.value(), 12u);
  blocks.expectBack();
  blocks.expectBack();
}

}  // namespace
