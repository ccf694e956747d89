// Whole tasks on virtual boards, through the module's real chain as the host runs them: settings,
// supervisors, the task runner, DMA from the virtual board and the stream to the reader. Each
// iteration times one acquisition from its start to the stop after its last sample; the bench, the
// board and the task's supervisors are made beforehand.
//
// stream: 10 million samples of one channel by DMA, beside the virtual board's own sample values made
// into a buffer of the same size, with nothing of the module between.
//
// four-boards: four boards on one machine each acquiring a quarter of that at once, beside one board
// acquiring one quarter alone.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "bench/benchReport.h"
#include "host/tTaskRun.h"
#include "host/tVirtualBench.h"
#include "simulator/pci/tVirtualAnalogInput.h"

namespace {

using nERTRC100::tStatus2;
using tClock = std::chrono::steady_clock;

constexpr u64 kSamples = 10'000'000;
constexpr u32 kBoards = 4;
constexpr u64 kShare = kSamples / kBoards;

const nACQHOST::tBoardKind& pciBoard() { return *nACQHOST::findBoardKind("pci"); }
const nACQHOST::tTaskDescription& analogInput() { return *nACQHOST::findTask("ai"); }

nACQHOST::tTaskOptions taskOptions(u64 samples) {
  nACQHOST::tTaskOptions options;
  options.samples = static_cast<u32>(samples);
  options.channels = {0};
  options.transfer = nACQHOST::tTransfer::dma;
  return options;
}

// One acquisition to its end: the samples the reader took, and whether every step succeeded.
struct tAcquired {
  u64 samples = 0;
  bool succeeded = false;
};

tAcquired acquire(nACQHOST::tTaskRun& run) {
  tStatus2 status;
  std::atomic<bool> never{false};
  run.start(status);
  const u64 scans = run.readAll(
      [](std::span<const u32> samples) { benchmark::DoNotOptimize(samples.data()); }, never, status);
  tStatus2 stopped;
  run.stop(stopped);
  return {scans, status.isSuccess() && stopped.isSuccess()};
}

void moduleStream(benchmark::State& state) {
  const nACQHOST::tLoadedModule module;
  tStatus2 status;
  nACQHOST::tVirtualBench bench(pciBoard(), status);
  nACQHOST::tTaskRun run(analogInput(), taskOptions(kSamples), bench, status);
  if (!module.isLoaded() || status.isFatal()) return state.SkipWithError("the task could not be made");
  for (auto _ : state) {
    const tClock::time_point begin = tClock::now();
    const tAcquired acquired = acquire(run);
    state.SetIterationTime(std::chrono::duration<double>(tClock::now() - begin).count());
    if (!acquired.succeeded || acquired.samples != kSamples) return state.SkipWithError("the run fell short");
  }
  state.SetItemsProcessed(static_cast<i64>(state.iterations() * kSamples));
}

// The virtual board's sample values for the same scans of channel 0, made into a buffer.
void bareSamples(benchmark::State& state) {
  std::vector<u32> buffer(kSamples);
  for (auto _ : state) {
    const tClock::time_point begin = tClock::now();
    for (u64 scan = 0; scan < kSamples; ++scan)
      buffer[scan] = nACQSIM::tVirtualAnalogInput::sampleValue(0, scan);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
    state.SetIterationTime(std::chrono::duration<double>(tClock::now() - begin).count());
  }
  state.SetItemsProcessed(static_cast<i64>(state.iterations() * kSamples));
}

// `count` boards of one machine, each with its share's task made.
template <u32 kCount>
void boardsAtOnce(benchmark::State& state) {
  const nACQHOST::tLoadedModule module;
  nACQHOST::tBenchTree tree;
  std::vector<std::unique_ptr<nACQHOST::tVirtualBench>> benches;
  std::vector<std::unique_ptr<nACQHOST::tTaskRun>> runs;
  tStatus2 status;
  for (u32 i = 0; i < kCount && status.isSuccess(); ++i) {
    benches.push_back(std::make_unique<nACQHOST::tVirtualBench>(pciBoard(), status, false, &tree));
    if (status.isSuccess())
      runs.push_back(
          std::make_unique<nACQHOST::tTaskRun>(analogInput(), taskOptions(kShare), *benches.back(), status));
  }
  if (!module.isLoaded() || status.isFatal()) return state.SkipWithError("the tasks could not be made");
  for (auto _ : state) {
    std::array<tAcquired, kCount> acquired{};
    const tClock::time_point begin = tClock::now();
    if constexpr (kCount == 1) {
      acquired[0] = acquire(*runs[0]);
    } else {
      std::array<std::thread, kCount> threads;
      for (u32 i = 0; i < kCount; ++i) threads[i] = std::thread([&, i] { acquired[i] = acquire(*runs[i]); });
      for (std::thread& thread : threads) thread.join();
    }
    state.SetIterationTime(std::chrono::duration<double>(tClock::now() - begin).count());
    for (const tAcquired& each : acquired) {
      if (!each.succeeded || each.samples != kShare) return state.SkipWithError("a run fell short");
    }
  }
  state.SetItemsProcessed(static_cast<i64>(state.iterations() * kCount * kShare));
}

// A run of the whole task takes minutes on a loaded machine, so each is made once.
BENCHMARK(moduleStream)->Name("stream/module")->UseManualTime()->Iterations(1)->Repetitions(1);
BENCHMARK(bareSamples)->Name("stream/baseline")->UseManualTime()->Iterations(3)->Repetitions(3);
BENCHMARK(boardsAtOnce<kBoards>)->Name("four-boards/module")->UseManualTime()->Iterations(1)->Repetitions(1);
BENCHMARK(boardsAtOnce<1>)->Name("four-boards/baseline")->UseManualTime()->Iterations(1)->Repetitions(1);

}  // namespace

int main(int argc, char** argv) {
  static constexpr std::array<std::string_view, 2> kNames{"stream", "four-boards"};
  return nACQBENCH::runAndReport(argc, argv, kNames);
}
