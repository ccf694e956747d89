// Whole tasks on virtual boards, through the module's real chain as the host runs them: settings,
// supervisors, the task runner, DMA from the virtual board and the stream to the reader. Each
// iteration times one acquisition from its start to the stop after its last sample; the bench, the
// board and the task's supervisors are made beforehand.
//
// stream: 10 million samples of one channel by DMA, beside the same virtual board (every function the
// bench's board holds), its clock and its DMA engine making them into a buffer alone, with nothing of
// the module between: a bare handler on the board's interrupt line copies each block the channel
// filled and hands the block back, as the module's transfer and its reader free the ring. Both sides
// are paced alike by the board's clock, whose ticks cost the same on both.
//
// four-boards: four boards on one machine each acquiring a quarter of that at once, beside one board
// acquiring one quarter alone.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "bench/benchReport.h"
#include "host/tBoardClock.h"
#include "host/tTaskRun.h"
#include "host/tVirtualBench.h"
#include "host/tVirtualPciHardware.h"
#include "platform/kosva/tMemBlock.h"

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

// The virtual PCI board with its clock, DMA engine and analog input, as the bench has them, driven by
// its registers alone: a counted acquisition of channel 0, its samples moved round a ring of DMA
// blocks as the module's task has it, each filled block copied into `samples` from the interrupt and
// acknowledged.
class tBareAcquisition final : public nIRQSV100::iInterruptHandler {
 public:
  static constexpr u32 kBlockBytes = 0x1000, kBlockCount = 8;
  static constexpr u32 kBlockSamples = kBlockBytes / sizeof(u32);

  explicit tBareAcquisition(u64 samples) : samples_(samples) {
    i32 word = 0;
    ring_.allocate(kBlockBytes * kBlockCount, nKOSVA::kMemBlockForDMA, 8, &word);
    descriptors_.allocate(kBlockCount * kDescriptorBytes, nKOSVA::kMemBlockForDMA, 8, &word);
    if (word < 0) return;
    auto* entries = reinterpret_cast<u32*>(descriptors_.getPointer());
    for (u32 i = 0; i < kBlockCount; ++i) {
      u32* entry = entries + std::size_t(3) * i;
      entry[0] = kBlockBytes;
      entry[1] = u32(ring_.getPhysicalAddress() + u64(i) * kBlockBytes);
      entry[2] = u32(descriptors_.getPhysicalAddress() + u64((i + 1) % kBlockCount) * kDescriptorBytes);
    }
    tStatus2 status;
    connection_ = hardware_.bus.connectInterrupt(0, 0, this, nullptr, status);
  }
  ~tBareAcquisition() { hardware_.bus.disconnectInterrupt(&connection_, nullptr); }
  tBareAcquisition(const tBareAcquisition&) = delete;
  tBareAcquisition& operator=(const tBareAcquisition&) = delete;

  bool isReady() const { return connection_ != 0; }

  // Programs, arms and starts the acquisition, and answers once every sample is in `samples`.
  void acquire(std::span<u32> samples) {
    {
      std::lock_guard guard(lock_);
      destination_ = samples;
      blocks_ = 0;
    }
    using nACQSIM::tVirtualAnalogInput;
    writeController(tVirtualAnalogInput::kScanListClear, 16, 1);
    writeController(tVirtualAnalogInput::kScanListEntry, 16, 0);
    writeController(tVirtualAnalogInput::kFIFOClear, 16, 1);
    writeController(tVirtualAnalogInput::kScanCount, 32, u32(samples_ - 1));
    writeController(tVirtualAnalogInput::kDMASelect, 8, kChannel0SelectCode);
    writeChannel(kTransferCount, 0);
    writeChannel(kDescriptorAddress, u32(descriptors_.getPhysicalAddress()));
    writeChannel(kOperation, kAcknowledge);
    writeChannel(kControl, kEnableInterrupt);
    writeChannel(kOperation, kStart);
    writeController(tVirtualAnalogInput::kTimingCommand, 16, tVirtualAnalogInput::kArmBits);
    writeController(tVirtualAnalogInput::kTimingStart, 16, 1);
    const u64 wholeBlocks = samples_ / kBlockSamples;
    {
      std::unique_lock guard(lock_);
      // Ends: the counted acquisition converts every scan, and the channel fills each block it is given.
      blockDone_.wait(guard, [&] { return blocks_ == wholeBlocks; });
    }
    // The last, partial block stays in the ring.
    const u32 tailBytes = u32(samples_ % kBlockSamples) * sizeof(u32);
    // Ends: the board's clock moves the last scans through the FIFO into the ring.
    while (readChannel(kTransferCount) != u32(samples_ * sizeof(u32)))
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    writeChannel(kOperation, kStop);
    writeChannel(kControl, kDisableInterrupt);
    std::memcpy(samples.data() + wholeBlocks * kBlockSamples,
                ring_.getPointer() + (wholeBlocks % kBlockCount) * kBlockBytes, tailBytes);
    hardware_.board.clearLog();
  }

 private:
  // The DMA channel's registers, in its window of the bus-interface chip.
  static constexpr u32 kChannelWindow = 0x500;
  static constexpr u32 kOperation = 0x00, kControl = 0x04, kTransferCount = 0x18, kDescriptorAddress = 0x20;
  static constexpr u32 kStatus = 0x3C;
  static constexpr u32 kStart = 1, kStop = 4, kAcknowledge = 32;
  static constexpr u32 kEnableInterrupt = (1u << 16) | (1u << 19) | (1u << 24) | (1u << 31);
  static constexpr u32 kDisableInterrupt = 1u << 18;
  static constexpr u32 kBlockDone = 1u << 19;
  static constexpr u32 kDescriptorBytes = 12;
  static constexpr u32 kChannel0SelectCode = 1;

  void writeController(u32 offset, u32 width, u32 value) {
    hardware_.board.write(nACQSIM::tVirtualPciBoard::kControllerKind,
                          nACQSIM::tVirtualPciBoard::kControllerIndex, offset, width, value);
  }
  void writeChannel(u32 offset, u32 value) {
    hardware_.board.write(nACQSIM::tVirtualPciBoard::kChipKind, nACQSIM::tVirtualPciBoard::kChipIndex,
                          kChannelWindow + offset, 32, value);
  }
  u32 readChannel(u32 offset) {
    return hardware_.board.read(nACQSIM::tVirtualPciBoard::kChipKind, nACQSIM::tVirtualPciBoard::kChipIndex,
                                kChannelWindow + offset, 32);
  }

  // On the line's service thread, with the interrupt lock held.
  u32 handleInterrupt(const nIRQSV100::tInterruptArguments&) override {
    if ((readChannel(kStatus) & kBlockDone) == 0) return nIRQSV100::kPlatformNotMine;
    {
      std::lock_guard guard(lock_);
      const u64 at = blocks_ * kBlockSamples;
      if (at + kBlockSamples <= destination_.size())
        std::memcpy(destination_.data() + at, ring_.getPointer() + (blocks_ % kBlockCount) * kBlockBytes,
                    kBlockBytes);
      ++blocks_;
    }
    writeChannel(kOperation, kAcknowledge);
    blockDone_.notify_all();
    return nIRQSV100::kPlatformHandled;
  }

  const u64 samples_;
  nACQHOST::tVirtualPciHardware hardware_{pciBoard().fifoSamples, pciBoard().aoFIFOSamples};
  nKOSVA::tMemBlockReferenceBase ring_;
  nKOSVA::tMemBlockReferenceBase descriptors_;
  u32 connection_ = 0;
  std::mutex lock_;  // guards the two below
  std::span<u32> destination_;
  u64 blocks_ = 0;
  std::condition_variable blockDone_;
  nACQHOST::tBoardClock clock_{hardware_.board, hardware_.bus.interruptLine()};
};

void bareStream(benchmark::State& state) {
  tBareAcquisition acquisition(kSamples);
  if (!acquisition.isReady()) return state.SkipWithError("the board could not be set up");
  std::vector<u32> samples(kSamples);
  for (auto _ : state) {
    const tClock::time_point begin = tClock::now();
    acquisition.acquire(samples);
    state.SetIterationTime(std::chrono::duration<double>(tClock::now() - begin).count());
    for (u64 scan = 0; scan < kSamples; ++scan) {
      if (samples[scan] != nACQSIM::tVirtualAnalogInput::sampleValue(0, scan))
        return state.SkipWithError("the bare acquisition lost a sample");
    }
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
BENCHMARK(bareStream)->Name("stream/baseline")->UseManualTime()->Iterations(1)->Repetitions(1);
BENCHMARK(boardsAtOnce<kBoards>)->Name("four-boards/module")->UseManualTime()->Iterations(1)->Repetitions(1);
BENCHMARK(boardsAtOnce<1>)->Name("four-boards/baseline")->UseManualTime()->Iterations(1)->Repetitions(1);

}  // namespace

int main(int argc, char** argv) {
  static constexpr std::array<std::string_view, 2> kNames{"stream", "four-boards"};
  return nACQBENCH::runAndReport(argc, argv, kNames);
}
