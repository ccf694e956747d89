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
// stream-free: the same with 100 million samples on the board's free-running clock, which converts as
// fast as each side frees the ring, so that the ratio is one of rates. Each side checks every sample as
// it arrives, in a buffer it reuses; a lost, wrong or late sample or an error fails the run. Both print
// their rates on standard error, with the processor time the run took per million samples (every
// thread but the board's clock) and the share of memcpy's bandwidth over the same bytes that the
// module's side reaches.
//
// stream-free-usb: 100 million samples of one channel over the bulk endpoint of the second-generation
// USB board, whose virtual board is not paced, beside the same board programmed by its requests and
// its sample endpoint read by a bare loop, which grants the transfers as the module's coordinator
// does. Checked and reported as stream-free.
//
// four-boards: four boards on one machine each acquiring a quarter of that at once, beside one board
// acquiring one quarter alone.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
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
#include "host/taskRows.h"
#include "platform/dmaco/tDMAChannel.h"
#include "platform/kosva/tMemBlock.h"
#include "platform/vntlb/iMessageDispatcher.h"
#include "source/firmware/kerrin/SignalStreaming.h"
#include "source/firmware/orvfw/tAIDeviceFIFO.h"
#include "source/firmware/orvfw/tAIScanningFrontEnd.h"
#include "source/firmware/orvfw/tAISubsystem.h"
#include "source/firmware/orvfw/tAITimingController.h"
#include "source/firmware/orvfw/tAI_ADC.h"
#include "source/firmware/orvfw/tAI_DMATap.h"

namespace {

using nERTRC100::tStatus2;
using tClock = std::chrono::steady_clock;

constexpr u64 kSamples = 10'000'000;
constexpr u64 kFreeSamples = 100'000'000;
using tPace = nACQHOST::tBoardClock::tPace;
constexpr u32 kBoards = 4;
constexpr u64 kShare = kSamples / kBoards;

const nACQHOST::tBoardKind& pciBoard() { return *nACQHOST::findBoardKind("pci"); }
const nACQHOST::tBoardKind& usbBoard() { return *nACQHOST::findBoardKind("usb"); }
const nACQHOST::tTaskDescription& analogInput() { return *nACQHOST::findTask("ai"); }
// As long as the module's reader waits for a sample before it calls its run stalled.
constexpr std::chrono::seconds kStall{10};

nACQHOST::tTaskOptions taskOptions(u64 samples) {
  nACQHOST::tTaskOptions options;
  options.samples = static_cast<u32>(samples);
  options.channels = {0};
  options.transfer = nACQHOST::tTransfer::dma;
  return options;
}

// Checks the samples of channel 0 as they arrive, each against the board's value for its place: the
// PCI board's, or with a sample width the USB board's.
class tSampleCheck {
 public:
  explicit tSampleCheck(u32 usbWidth = 0) : usbWidth_(usbWidth) {}
  void take(std::span<const u32> samples) {
    for (const u32 sample : samples) {
      if (sample != expected()) ++wrong_;
      ++seen_;
    }
  }
  // `bytes` of whole samples of the USB board, most significant byte first.
  void takeBytes(std::span<const u8> bytes) {
    for (std::size_t at = 0; at + usbWidth_ <= bytes.size(); at += usbWidth_) {
      u32 sample = 0;
      for (u32 b = 0; b < usbWidth_; ++b) sample = (sample << 8) | bytes[at + b];
      if (sample != expected()) ++wrong_;
      ++seen_;
    }
  }
  void restart() { seen_ = wrong_ = 0; }
  bool isWhole(u64 samples) const { return seen_ == samples && wrong_ == 0; }

 private:
  u32 expected() const {
    return usbWidth_ == 0 ? nACQSIM::tVirtualAnalogInput::sampleValue(0, seen_)
                          : nSim::tVirtualUsbAnalogInput::sampleFor(0, u32(seen_), usbWidth_);
  }

  u32 usbWidth_;
  u64 seen_ = 0;
  u64 wrong_ = 0;
};

double processSeconds() {
  timespec spent{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &spent);
  return double(spent.tv_sec) + double(spent.tv_nsec) * 1e-9;
}

// The wall and processor time of a run, leaving out what the board's clock took.
class tRunTimer {
 public:
  explicit tRunTimer(nACQHOST::tBoardClock& clock)
      : clock_(clock), begin_(tClock::now()), cpu_(processSeconds() - clock.cpuSeconds()) {}
  double seconds() const { return std::chrono::duration<double>(tClock::now() - begin_).count(); }
  double cpuSeconds() const { return processSeconds() - clock_.cpuSeconds() - cpu_; }

 private:
  nACQHOST::tBoardClock& clock_;
  tClock::time_point begin_;
  double cpu_;
};

// Bytes a second that memcpy moves over `bytes`, copied a buffer of 4 MiB at a time, measured anew
// for each run beside the run's own bytes.
double memcpyBandwidth(u64 bytes) {
  constexpr std::size_t kBuffer = std::size_t(4) << 20;
  std::vector<u8> from(kBuffer, 0x5A), to(kBuffer);
  const tClock::time_point begin = tClock::now();
  for (u64 done = 0; done < bytes; done += kBuffer) {
    std::memcpy(to.data(), from.data(), kBuffer);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  return double(bytes) / std::chrono::duration<double>(tClock::now() - begin).count();
}

void printRates(const char* name, u64 samples, u32 sampleBytes, double seconds, double cpuSeconds) {
  const double rate = double(samples) / seconds;
  std::fprintf(stderr, "%s: %.1f MS/s, %.1f ms of processor time per million samples, %.1f%% of memcpy\n",
               name, rate * 1e-6, cpuSeconds * 1e3 / (double(samples) * 1e-6),
               100.0 * rate * sampleBytes / memcpyBandwidth(samples * sampleBytes));
}

// One acquisition to its end: the samples the reader took, and whether every step succeeded.
struct tAcquired {
  u64 samples = 0;
  bool succeeded = false;
};

tAcquired acquire(nACQHOST::tTaskRun& run, tSampleCheck* check = nullptr) {
  tStatus2 status;
  std::atomic<bool> never{false};
  run.start(status);
  const u64 scans = run.readAll(
      [check](std::span<const u32> samples) {
        benchmark::DoNotOptimize(samples.data());
        if (check != nullptr) check->take(samples);
      },
      never, status);
  tStatus2 stopped;
  run.stop(stopped);
  return {scans, status.isSuccess() && stopped.isSuccess()};
}

// A whole acquisition on `kBoard`; with `kName` it prints the run's rates under that name.
template <u64 kCount, tPace kPace, const nACQHOST::tBoardKind& (*kBoard)(), const char* kName>
void moduleStream(benchmark::State& state) {
  const nACQHOST::tLoadedModule module;
  tStatus2 status;
  const nACQHOST::tBoardKind& board = kBoard();
  nACQHOST::tVirtualBench bench(board, status);
  nACQHOST::tTaskRun run(analogInput(), taskOptions(kCount), bench, status);
  if (!module.isLoaded() || status.isFatal()) return state.SkipWithError("the task could not be made");
  if (kPace == tPace::free) bench.runClockFree();
  const u32 usbWidth = board.usb != nullptr ? board.usb->sampleWidth : 0;
  tSampleCheck check(usbWidth);
  for (auto _ : state) {
    check.restart();
    const tRunTimer timer(bench.clock());
    const tAcquired acquired = acquire(run, &check);
    state.SetIterationTime(timer.seconds());
    if (!acquired.succeeded || acquired.samples != kCount || !check.isWhole(kCount))
      return state.SkipWithError("the run fell short");
    if (kName != nullptr)
      printRates(kName, kCount, usbWidth != 0 ? usbWidth : u32(sizeof(u32)), timer.seconds(),
                 timer.cpuSeconds());
    bench.takeAccesses();
  }
  state.SetItemsProcessed(static_cast<i64>(state.iterations() * kCount));
}

// The virtual PCI board with its clock, DMA engine and analog input, as the bench has them, driven by
// its registers alone: a counted acquisition of channel 0, its samples moved round a ring of DMA
// blocks as the module's task has it (the host's ring), each filled block copied into a buffer from
// the interrupt, checked there and acknowledged. A block, or the last scans, that does not arrive
// within a stall of the one before fails the run.
class tBareAcquisition final : public nIRQSV100::iInterruptHandler {
 public:
  static constexpr u32 kBlockBytes = nACQHOST::kDMABlockBytes, kBlockCount = nACQHOST::kDMABlockCount;
  static constexpr u32 kBlockSamples = kBlockBytes / sizeof(u32);

  tBareAcquisition(u64 samples, tPace pace)
      : samples_(samples), clock_(hardware_.board, hardware_.bus.interruptLine(), {}, pace) {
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

  nACQHOST::tBoardClock& clock() { return clock_; }

  // Programs, arms and starts the acquisition, and answers once every sample has arrived; whether each
  // was the board's.
  bool acquire() {
    {
      std::lock_guard guard(lock_);
      check_.restart();
      blocks_ = 0;
    }
    using nACQSIM::tVirtualAnalogInput;
    writeController(tVirtualAnalogInput::kScanListClear, 16, 1);
    writeController(tVirtualAnalogInput::kScanListEntry, 16, 0);
    writeController(tVirtualAnalogInput::kFIFOClear, 16, 1);
    writeController(tVirtualAnalogInput::kTriggerConfig, 16, tVirtualAnalogInput::kSampleTimerBit);
    writeController(tVirtualAnalogInput::kScanCount, 32, u32(samples_ - 1));
    writeController(tVirtualAnalogInput::kTimingCommand, 16, tVirtualAnalogInput::kLoadPulseBit);
    writeController(tVirtualAnalogInput::kDMASelect, 8, kChannel0SelectCode);
    writeChannel(nDMACO100::kChannelMemoryConfig, nDMACO100::kMemoryConfig);
    writeChannel(nDMACO100::kChannelDeviceConfig, nDMACO100::deviceConfig(0));
    writeChannel(kTransferCount, 0);
    writeChannel(kDescriptorAddress, u32(descriptors_.getPhysicalAddress()));
    writeChannel(kOperation, kAcknowledge);
    writeChannel(kControl, kEnableInterrupt);
    writeChannel(kOperation, kStart);
    writeController(tVirtualAnalogInput::kTimingCommand, 16,
                    tVirtualAnalogInput::kArmBits | tVirtualAnalogInput::kArmTimerBits);
    writeController(tVirtualAnalogInput::kTimingStart, 16, 1);
    const bool arrived = awaitBlocks(samples_ / kBlockSamples) && awaitTail();
    writeController(tVirtualAnalogInput::kTimingCommand, 16, tVirtualAnalogInput::kHaltBit);
    writeChannel(kOperation, kStop);
    writeChannel(kControl, kDisableInterrupt);
    hardware_.board.clearLog();
    if (!arrived) return false;
    // The last, partial block stays in the ring.
    const u64 wholeBlocks = samples_ / kBlockSamples;
    const u32 tailBytes = u32(samples_ % kBlockSamples) * sizeof(u32);
    std::lock_guard guard(lock_);
    std::memcpy(block_.data(), ring_.getPointer() + (wholeBlocks % kBlockCount) * kBlockBytes, tailBytes);
    check_.take(std::span<const u32>(block_).first(tailBytes / sizeof(u32)));
    return check_.isWhole(samples_);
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
  // Whether `whole` blocks arrived, none a stall after the one before.
  bool awaitBlocks(u64 whole) {
    std::unique_lock guard(lock_);
    while (blocks_ != whole) {
      const u64 seen = blocks_;
      if (!blockDone_.wait_for(guard, kStall, [&] { return blocks_ != seen; })) return false;
    }
    return true;
  }
  // Whether the channel moved the last scans, which fill no block, into the ring, its count never
  // standing still for a stall.
  bool awaitTail() {
    const u32 total = u32(samples_ * sizeof(u32));
    u32 moved = readChannel(kTransferCount);
    tClock::time_point moving = tClock::now();
    while (moved != total) {
      if (tClock::now() - moving > kStall) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
      const u32 now = readChannel(kTransferCount);
      if (now != moved) moving = tClock::now();
      moved = now;
    }
    return true;
  }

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
      std::memcpy(block_.data(), ring_.getPointer() + (blocks_ % kBlockCount) * kBlockBytes, kBlockBytes);
      check_.take(block_);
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
  std::mutex lock_;  // guards the three below
  std::vector<u32> block_ = std::vector<u32>(kBlockSamples);
  tSampleCheck check_;
  u64 blocks_ = 0;
  std::condition_variable blockDone_;
  nACQHOST::tBoardClock clock_;
};

template <u64 kCount, tPace kPace>
void bareStream(benchmark::State& state) {
  tBareAcquisition acquisition(kCount, kPace);
  if (!acquisition.isReady()) return state.SkipWithError("the board could not be set up");
  for (auto _ : state) {
    const tRunTimer timer(acquisition.clock());
    const bool whole = acquisition.acquire();
    state.SetIterationTime(timer.seconds());
    if (!whole) return state.SkipWithError("the bare acquisition lost a sample");
    if (kPace == tPace::free)
      printRates("stream-free/baseline", kCount, sizeof(u32), timer.seconds(), timer.cpuSeconds());
  }
  state.SetItemsProcessed(static_cast<i64>(state.iterations() * kCount));
}

// Calls `stalled` once when `progress` stands still for a stall, until stopped; it looks once a second.
class tStallWatch {
 public:
  template <class F>
  tStallWatch(const std::atomic<u64>& progress, F stalled)
      : thread_([this, &progress, stalled] {
          u64 last = progress.load(std::memory_order_relaxed);
          tClock::time_point moving = tClock::now();
          std::unique_lock guard(lock_);
          while (!stopped_) {
            stop_.wait_for(guard, std::chrono::seconds(1));
            const u64 now = progress.load(std::memory_order_relaxed);
            if (now != last) {
              last = now;
              moving = tClock::now();
            } else if (tClock::now() - moving > kStall) {
              stalled();
              return;
            }
          }
        }) {}
  tStallWatch(const tStallWatch&) = delete;
  tStallWatch& operator=(const tStallWatch&) = delete;
  ~tStallWatch() { stop(); }

  void stop() {
    {
      const std::lock_guard guard(lock_);
      stopped_ = true;
    }
    stop_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::mutex lock_;
  std::condition_variable stop_;
  bool stopped_ = false;
  std::thread thread_;
};

// The second-generation USB board alone, behind a message dispatcher of its packet endpoints:
// programmed by the requests the module's primitives send, its sample endpoint read by a bare loop
// that keeps a ring's worth of transfers granted, as the module's coordinator does.
class tBareBulkRead {
 public:
  static constexpr u32 kTransferBytes = nACQHOST::kDMABlockBytes,
                       kTransfersGranted = nACQHOST::kDMABlockCount;

  tBareBulkRead() {
    tStatus2 status;
    dispatcher_ = nVNTLB100::tMessageDispatcherFactory::createMessageDispatcher(
        nVNTLB100::tMessageDispatcherParameterUSB{&device_.board().bulkOut(), &device_.board().bulkIn()},
        status);
    if (status.isFatal()) dispatcher_ = nullptr;
  }
  ~tBareBulkRead() {
    tStatus2 status;
    if (dispatcher_ != nullptr)
      nVNTLB100::tMessageDispatcherFactory::destroyMessageDispatcher(dispatcher_, status);
  }
  tBareBulkRead(const tBareBulkRead&) = delete;
  tBareBulkRead& operator=(const tBareBulkRead&) = delete;

  bool isReady() const { return dispatcher_ != nullptr; }
  nACQHOST::tBoardClock& clock() { return clock_; }

  // A counted acquisition of `samples` scans of channel 0, read to its last sample; whether each was
  // the board's and every request succeeded.
  bool acquire(u64 samples) {
    tStatus2 status;
    check_.restart();
    constexpr u8 kInstance = 1, kConverterMode = 2;
    nORVFW::tAIScanningFrontEnd frontEnd(kInstance, 0, dispatcher_, status);
    const std::array<u16, 1> list{0};
    frontEnd.callMethod11(status);
    frontEnd.callMethod10(list, status);
    frontEnd.callMethod12(status);
    nORVFW::tAISubsystem subsystem(kInstance, 0, dispatcher_, status);
    subsystem.callMethod08(kConverterMode, 0, 1, 2, status);
    nORVFW::tAI_ADC converter(kInstance, 0, dispatcher_, status);
    converter.callMethod08(status);
    converter.callMethod09(status);
    nORVFW::tAIDeviceFIFO fifo(kInstance, 0, dispatcher_, status);
    fifo.callMethod09(width(), status);
    fifo.callMethod10(status);
    nACQRT100::tAITimingConfig config;
    config.convertMode = kConverterMode;
    config.preTriggerCount = u32(samples);
    config.postTriggerCount = u32(samples);
    nORVFW::tAITimingController timing(kInstance, 0, dispatcher_, status);
    timing.callMethod09(nORVFW::tAITimingController::configurationOf(config), status);
    nORVFW::tAI_DMATap tap(kInstance, 0, dispatcher_, status);
    tap.callMethod08(0, u8(nSim::tVirtualUsbBoard::kSampleEndpoint), status);
    tap.callMethod12(status);
    Kerrin::SignalStreaming streaming(kInstance, u16(nSim::tVirtualUsbBoard::kSampleEndpoint), dispatcher_,
                                      status);
    const u64 transfers = (samples * width() + kTransferBytes - 1) / kTransferBytes;
    u64 granted = 0;
    for (; granted < std::min<u64>(transfers, kTransfersGranted); ++granted)
      streaming.callMethod08(kTransferBytes, 0, status);
    timing.callMethod11(0, 0, 0, 0, status);
    timing.callMethod12(status);
    // Ends: every transfer granted is answered, the last of the run short. A transfer that does not come
    // within a stall cancels the stream, which ends the wait for it with an error.
    std::atomic<u64> answered{0};
    tStallWatch watch(answered, [this] { device_.board().dataIn().cancel(); });
    for (u64 read = 0; read < transfers && status.isSuccess(); ++read) {
      const u32 got = device_.board().dataIn().read(transfer_, status);
      answered.store(read + 1, std::memory_order_relaxed);
      check_.takeBytes(std::span<const u8>(transfer_).first(std::min<std::size_t>(got, transfer_.size())));
      if (granted < transfers) {
        streaming.callMethod08(kTransferBytes, 0, status);
        ++granted;
      }
    }
    watch.stop();
    device_.board().dataIn().resume();
    tap.callMethod13(status);
    return status.isSuccess() && check_.isWhole(samples);
  }

 private:
  static u32 width() { return usbBoard().usb->sampleWidth; }

  nSim::tVirtualUsbDevice device_{usbBoard().usb->board, usbBoard().usb->packetOutEndpoint,
                                  usbBoard().usb->firmwareVersion, usbBoard().usb->replySize};
  nSim::tVirtualUsbAnalogInput input_{device_.board(), width(), &device_.board().dataIn()};
  nVNTLB100::iMessageDispatcher* dispatcher_ = nullptr;
  std::vector<u8> transfer_ = std::vector<u8>(kTransferBytes);
  tSampleCheck check_{width()};
  // The module's USB bench keeps the PCI board's paced clock running beside its task; so does this.
  nACQHOST::tVirtualPciHardware pci_{pciBoard().fifoSamples, pciBoard().aoFIFOSamples};
  nACQHOST::tBoardClock clock_{pci_.board, pci_.bus.interruptLine()};
};

template <u64 kCount>
void bareBulkRead(benchmark::State& state) {
  tBareBulkRead reader;
  if (!reader.isReady()) return state.SkipWithError("the board could not be set up");
  for (auto _ : state) {
    const tRunTimer timer(reader.clock());
    const bool whole = reader.acquire(kCount);
    state.SetIterationTime(timer.seconds());
    if (!whole) return state.SkipWithError("the bare read lost a sample or a request failed");
    printRates("stream-free-usb/baseline", kCount, usbBoard().usb->sampleWidth, timer.seconds(),
               timer.cpuSeconds());
  }
  state.SetItemsProcessed(static_cast<i64>(state.iterations() * kCount));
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

}  // namespace

int main(int argc, char** argv) {
  // The paced runs take minutes on a loaded machine, so each is made once; a free run takes seconds,
  // and the fastest of three stands for it.
  struct tWholeRun {
    const char* name = nullptr;
    void (*run)(benchmark::State&) = nullptr;
    int repetitions = 1;
  };
  static constexpr char kStreamFree[] = "stream-free/module";
  static constexpr char kStreamFreeUsb[] = "stream-free-usb/module";
  static constexpr std::array kRuns{
      tWholeRun{"stream/module", moduleStream<kSamples, tPace::paced, pciBoard, nullptr>},
      tWholeRun{"stream/baseline", bareStream<kSamples, tPace::paced>},
      tWholeRun{"stream-free/module", moduleStream<kFreeSamples, tPace::free, pciBoard, kStreamFree>, 3},
      tWholeRun{"stream-free/baseline", bareStream<kFreeSamples, tPace::free>, 3},
      tWholeRun{"stream-free-usb/module", moduleStream<kFreeSamples, tPace::paced, usbBoard, kStreamFreeUsb>,
                3},
      tWholeRun{"stream-free-usb/baseline", bareBulkRead<kFreeSamples>, 3},
      tWholeRun{"four-boards/module", boardsAtOnce<kBoards>},
      tWholeRun{"four-boards/baseline", boardsAtOnce<1>},
  };
  for (const tWholeRun& each : kRuns)
    benchmark::RegisterBenchmark(each.name, each.run)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(each.repetitions);
  static constexpr std::array<std::string_view, 4> kNames{"stream", "stream-free", "stream-free-usb",
                                                          "four-boards"};
  return nACQBENCH::runAndReport(argc, argv, kNames);
}
