// 1 MiB of 16-bit samples brought into host byte order, as a USB board's bulk reads do, beside a
// copy of 1 MiB. The conversion works in place, so each iteration turns the block over again.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "source/acqpm/zarvo/vantic/tBaseAI_USBBulkImmediateTransferPrimitive.h"

namespace {

constexpr u32 kBytes = 1u << 20;
constexpr u32 kSampleWidth = 2;

std::vector<u8> samples() {
  std::vector<u8> block(kBytes);
  for (u32 i = 0; i < kBytes; ++i) block[i] = static_cast<u8>(i * 7 + 3);
  return block;
}

void moduleConvert(benchmark::State& state) {
  std::vector<u8> block = samples();
  for (auto _ : state) {
    nACQPM::tBaseAI_USBBulkImmediateTransferPrimitive::convertByteOrder(block.data(), kBytes, kSampleWidth);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<i64>(state.iterations()) * kBytes);
}

void bareCopy(benchmark::State& state) {
  const std::vector<u8> from = samples();
  std::vector<u8> to(kBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<i64>(state.iterations()) * kBytes);
}

BENCHMARK(moduleConvert)->Name("byte-order/module");
BENCHMARK(bareCopy)->Name("byte-order/baseline");

}  // namespace
