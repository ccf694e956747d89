// The FIFO movers of a PCI board of the second family on plain memory, each beside a bare loop of the
// same register accesses.
//
// fifo-drain: the interrupt transfer's data mover, as the FIFO's data interrupt runs it, pulling
// samples into a buffer. The FIFO never reports empty, so each interrupt moves until the mover's call
// limit: eight steps of 1024 samples, with a status read before the first step and after each step
// but the last. The bare loop makes the same status reads and the same sample reads.
//
// fifo-fill: the analog-output refill, reached as the board's data-request interrupt reaches it:
// through the interrupt dispatcher, which finds the request in the status register and calls the
// output FIFO. Each round of the refill reads the status twice and writes half the FIFO from the sample
// source; after four rounds the source takes the request away, as a board does once its FIFO is full,
// and the refill's next status read ends it. The bare loop makes the same status reads and writes the
// same words.
#include <benchmark/benchmark.h>

#include <array>
#include <span>
#include <type_traits>
#include <vector>

#include "bench/tPlainMemoryBoard.h"
#include "source/acqpm/zarvo/ai/aiRegisters.h"
#include "source/acqpm/zarvo/ai/tAIInterruptTransferPrimitive.h"
#include "source/acqpm/zarvo/ai/tZarvoAIDeviceFIFOPrimitive.h"
#include "source/acqpm/zarvo/ai/tZarvoAI_ADCPrimitive.h"
#include "source/acqpm/zarvo/ao/aoRegisters.h"
#include "source/acqpm/zarvo/ao/tZarvoAO_FIFOPrimitive.h"
#include "source/acqrl/tZarvoBusResources.h"
#include "source/acqrl/tZarvoInterruptSource.h"
#include "tests/support/tZarvoDevice.h"

namespace {

using nACQRT100::mmioReadWord;
using nACQRT100::mmioWriteWord;
using nACQRT100::tZarvoMap;
using nERTRC100::tStatus2;

using tPlainZarvo = nACQTEST::tZarvoDevice<nACQBENCH::tPlainMemoryBoard>;

// The unsigned word as wide as a register row, for the bare loops' accesses.
template <u32 kWidth>
using tWord = std::conditional_t<kWidth == 8, u8, std::conditional_t<kWidth == 16, u16, u32>>;

namespace nDrain {

namespace nReg = nACQPM::nAIRegister;

constexpr u32 kFIFOSize = 4096, kGranule = 2, kUnitsPerStep = 512;
constexpr u32 kSamplesPerStep = kUnitsPerStep * kGranule;
// The call limit is twice the FIFO in granules, and each step moves kUnitsPerStep of them.
constexpr u32 kSteps = kFIFOSize * 2 / kGranule / kUnitsPerStep;
constexpr u32 kSamplesPerInterrupt = kSteps * kSamplesPerStep;
constexpr nACQRT100::tRegisterRow kStatusRow = tZarvoMap::kRows[nReg::kStatus.index];
constexpr nACQRT100::tRegisterRow kDataRow = tZarvoMap::kRows[nReg::kFIFOData.index];
constexpr u32 kEmptyMask = nReg::kFIFOEmpty.mask;
static_assert(kDataRow.width == 32, "32-bit samples come from a 32-bit data register");

class tTimingEvents final : public nACQPM::iAITimingControllerEvents {
 public:
  void addStartListener(nACQPM::iPrimitiveListener*, tStatus2&, u32) override {}
  void removeStartListener(nACQPM::iPrimitiveListener*, tStatus2&) override {}
  void addDataListener(nACQPM::iPrimitiveListener*, tStatus2&) override {}
  void removeDataListener(nACQPM::iPrimitiveListener*, tStatus2&) override {}
  void enableStartTriggerInterrupt(tStatus2&) override {}
  void haltAcquisition(tStatus2&) override { ++halts; }
  u64 halts = 0;
};

// The stream's side: the FIFO's samples read straight into a buffer that holds one interrupt's worth.
// As the stream's writer, it is asked for bytes and answers bytes.
class tBufferWriter final : public nACQPM::iSampleSourceWriter {
 public:
  tBufferWriter(nACQPM::tBaseAIDeviceFIFOPrimitive& fifo, std::span<u32> buffer)
      : fifo_(fifo), buffer_(buffer) {}
  u32 writeFromSource(u32 count, tStatus2& status) override {
    const u32 samples = count / u32(sizeof(u32));
    if (at_ + samples > buffer_.size()) at_ = 0;
    const u32 stored = fifo_.readSamples(buffer_.data() + at_, samples, status);
    at_ += stored;
    samples_ += stored;
    return stored * u32(sizeof(u32));
  }
  void complete(const tStatus2& /*outcome*/, tStatus2& /*status*/) override { ++completions; }
  u64 samples() const { return samples_; }
  u64 completions = 0;

 private:
  nACQPM::tBaseAIDeviceFIFOPrimitive& fifo_;
  std::span<u32> buffer_;
  u32 at_ = 0;
  u64 samples_ = 0;
};

void moduleDrain(benchmark::State& state) {
  tPlainZarvo board;
  nACQRT100::tAIDescription ai;
  nACQRT100::tAIFIFODescription description{kFIFOSize, 4, 1};
  tStatus2 status;
  nACQPM::tZarvoAI_ADCPrimitive adc(&ai, *board.resources_, status);
  nACQPM::tZarvoAIDeviceFIFOPrimitive fifo(&description, *board.resources_, status);
  nACQPM::tAIDeviceFIFOConfig config;
  config.words[2] = kUnitsPerStep;
  fifo.configure(config, status);
  tTimingEvents timing;
  std::vector<u32> buffer(kSamplesPerInterrupt);
  tBufferWriter writer(fifo, buffer);
  nACQPM::tAIInterruptTransferPrimitive transfer(board.resources_->map(), timing, adc, fifo, &board.guid_,
                                                 kGranule, status);
  transfer.setWriter(&writer);
  if (!board.ready() || status.isFatal() || transfer.callLimit() != kSteps * kUnitsPerStep) {
    state.SkipWithError("the transfer could not be built on plain memory");
    return;
  }
  nACQPM::iPrimitiveListener* data = transfer.dataListener();
  for (auto _ : state) {
    tStatus2 each;
    data->handleInterrupt(&fifo, each);
    benchmark::DoNotOptimize(buffer.data());
  }
  // Every interrupt moved its limit's samples, no more, and the mover halted the acquisition each time.
  const auto interrupts = static_cast<u64>(state.iterations());
  if (timing.halts != interrupts || writer.samples() != interrupts * kSamplesPerInterrupt)
    state.SkipWithError("the mover did not move its limit's samples");
  state.SetItemsProcessed(static_cast<i64>(state.iterations()) * kSamplesPerInterrupt);
}

void bareDrain(benchmark::State& state) {
  nACQBENCH::tPlainMemoryBoard board;
  const volatile void* statusRegister = board.controller() + kStatusRow.offset;
  const volatile void* dataRegister = board.controller() + kDataRow.offset;
  std::vector<u32> buffer(kSamplesPerInterrupt);
  for (auto _ : state) {
    if ((mmioReadWord<tWord<kStatusRow.width>>(statusRegister) & kEmptyMask) != 0) continue;
    u32* into = buffer.data();
    for (u32 step = 0;;) {
      for (u32 i = 0; i < kSamplesPerStep; ++i) *into++ = mmioRead32(dataRegister);
      if (++step == kSteps) break;
      if ((mmioReadWord<tWord<kStatusRow.width>>(statusRegister) & kEmptyMask) != 0) break;
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(static_cast<i64>(state.iterations()) * kSamplesPerInterrupt);
}

BENCHMARK(moduleDrain)->Name("fifo-drain/module");
BENCHMARK(bareDrain)->Name("fifo-drain/baseline");

}  // namespace nDrain

namespace nFill {

namespace nReg = nACQPM::nAORegister;

constexpr u32 kDepth = 4096, kHalf = kDepth / 2, kRounds = 4;
constexpr u32 kSamplesPerInterrupt = kRounds * kHalf;
constexpr nACQRT100::tRegisterRow kStatusRow = tZarvoMap::kRows[nReg::kStatus.index];
constexpr nACQRT100::tRegisterRow kDataRow = tZarvoMap::kRows[nReg::kFIFOData.index];
constexpr nACQRT100::tRegisterRow kConditionRow = tZarvoMap::kRows[nReg::kConditionStatus.index];
// The status register is also the dispatcher's group B status: its summary bit says a source of the
// group is pending, and the data request is that source's bit.
constexpr u32 kSummary = 0x8000;
constexpr u32 kRequest = kSummary | nReg::kDataRequestBit;

// Writes half the FIFO of a ramp for each request, and after kRounds of them clears the request.
class tRampSource final : public nACQPM::iAOSampleSource {
 public:
  tRampSource(nACQPM::tBaseAO_FIFOPrimitive& fifo, nACQBENCH::tPlainMemoryBoard& board)
      : fifo_(fifo), board_(board) {
    for (u32 i = 0; i < kHalf; ++i) ramp_[i] = static_cast<i16>(i * 3 - 2000);
  }
  u32 fillFIFO(u32 count, tStatus2& status) override {
    const u32 written = fifo_.writeSamples(ramp_.data(), count <= kHalf ? count : kHalf, status);
    total += written;
    if (++rounds_ == kRounds) {
      rounds_ = 0;
      board_.present(kStatusRow.offset, kStatusRow.width, 0);
    }
    return written;
  }
  // The prefill at arm, outside the rounds.
  u32 fillOne(tStatus2& status) override {
    const u32 written = fifo_.writeSample(ramp_.data(), status);
    total += written;
    return written;
  }
  void reportFinalStatus(const tStatus2& /*finalStatus*/) override {}
  u64 total = 0;

 private:
  nACQPM::tBaseAO_FIFOPrimitive& fifo_;
  nACQBENCH::tPlainMemoryBoard& board_;
  std::array<i16, kHalf> ramp_{};
  u32 rounds_ = 0;
};

void moduleRefill(benchmark::State& state) {
  tPlainZarvo board;
  nACQRT100::tAOFIFODescription fifoDescription{0, kDepth, 1, 4};
  nACQRT100::tAOTimingOptions options{};
  nACQRT100::tAODescription ao;
  ao.channelCount = 4;
  ao.fifo = &fifoDescription;
  ao.timing = &options;
  tStatus2 status;
  nACQPM::tZarvoInterruptDispatcher& dispatcher = *board.resources_->dispatcher();
  {
    nACQPM::tZarvoAO_FIFOPrimitive fifo(&ao, *board.resources_, nullptr, status);
    tRampSource source(fifo, board.board_);
    fifo.sampleSource = &source;
    fifo.channelCount = 2;
    fifo.getChannelOrder()[0] = 1;
    fifo.getChannelOrder()[1] = 0;
    fifo.transferCondition = 1;
    fifo.sampleCount = u64{1} << 62;
    dispatcher.connect(status);
    fifo.commit(status);
    fifo.arm(status);
    // The arm's acknowledges of the four conditions go to the address their status is read at, where
    // plain memory keeps them; the board reads no condition.
    board.board_.present(kConditionRow.offset, kConditionRow.width, 0);
    const u64 prefilled = source.total;
    // As the interrupt line runs it: under the interrupt lock.
    const auto service = [&] { dispatcher.handleInterrupt(); };
    board.board_.present(kStatusRow.offset, kStatusRow.width, kRequest);
    board.bus_.synchronizeWithInterrupt(service, status);
    if (!board.ready() || status.isFatal() || !dispatcher.isEnabled(nACQPM::nZarvoInterruptSource::kB8) ||
        source.total - prefilled != kSamplesPerInterrupt) {
      state.SkipWithError("the refill could not be reached on plain memory");
    } else {
      for (auto _ : state) {
        board.board_.present(kStatusRow.offset, kStatusRow.width, kRequest);
        board.bus_.synchronizeWithInterrupt(service, status);
      }
      // Every interrupt refilled the FIFO in full.
      if (source.total - prefilled != (static_cast<u64>(state.iterations()) + 1) * kSamplesPerInterrupt)
        state.SkipWithError("an interrupt did not refill the FIFO");
      state.SetItemsProcessed(static_cast<i64>(state.iterations()) * kSamplesPerInterrupt);
    }
    tStatus2 scratch;
    fifo.disarm(scratch);
    fifo.uncommit(scratch);
  }
  dispatcher.disconnect(&status, 1);
}

void bareRefill(benchmark::State& state) {
  nACQBENCH::tPlainMemoryBoard board;
  volatile void* statusRegister = board.controller() + kStatusRow.offset;
  volatile void* dataRegister = board.controller() + kDataRow.offset;
  std::array<i16, kHalf> ramp{};
  for (u32 i = 0; i < kHalf; ++i) ramp[i] = static_cast<i16>(i * 3 - 2000);
  for (auto _ : state) {
    board.present(kStatusRow.offset, kStatusRow.width, kRequest);
    for (u32 round = 0;; ++round) {
      if ((mmioReadWord<tWord<kStatusRow.width>>(statusRegister) & nReg::kDataRequestBit) == 0) break;
      benchmark::DoNotOptimize(mmioReadWord<tWord<kStatusRow.width>>(statusRegister) &
                               nReg::kFIFOHalfFullBit);
      for (const i16 sample : ramp) {
        mmioWriteWord(dataRegister, static_cast<tWord<kDataRow.width>>(static_cast<i32>(sample)));
      }
      if (round + 1 == kRounds) board.present(kStatusRow.offset, kStatusRow.width, 0);
    }
  }
  state.SetItemsProcessed(static_cast<i64>(state.iterations()) * kSamplesPerInterrupt);
}

BENCHMARK(moduleRefill)->Name("fifo-fill/module");
BENCHMARK(bareRefill)->Name("fifo-fill/baseline");

}  // namespace nFill

}  // namespace
