// A field of a 32-bit register set and flushed through the register map, beside the same softcopy
// update and write done by hand. Each iteration gives the field a new value, so both write the
// register every time.
#include <benchmark/benchmark.h>

#include "bench/tPlainMemoryBoard.h"
#include "platform/busdv/tBus.h"
#include "source/acqpm/zarvo/ai/aiRegisters.h"

namespace {

using nACQPM::nAIRegister::kSingleConfig;
using nACQPM::nAIRegister::kSingleGain;
using nACQRT100::tZarvoMap;

constexpr nACQRT100::tRegisterRow kRow = tZarvoMap::kRows[kSingleConfig.index];
static_assert(kRow.width == 32 && kRow.kind == nACQRT100::tRegisterKind::kWrite);

void moduleSetAndFlush(benchmark::State& state) {
  nACQBENCH::tPlainMemoryBoard board;
  nBUSDV100::tBus bus(board);
  nERTRC100::tStatus2 status;
  u32 window = bus.mapAddressSpace(board.kControllerKind, board.kControllerIndex, 0, &status);
  {
    nACQRT100::tZarvo map(&bus, window, &status);
    u32 value = 0;
    for (auto _ : state) {
      map.setAndFlush(kSingleGain, ++value, 0, &status);
      benchmark::ClobberMemory();
    }
    if (status.isFatal()) state.SkipWithError("the map refused the write");
  }
  bus.unmapAddressSpace(window);
}

void bareSetAndWrite(benchmark::State& state) {
  nACQBENCH::tPlainMemoryBoard board;
  volatile void* address = board.controller() + kRow.offset;
  u32 softcopy = 0;
  u32 value = 0;
  for (auto _ : state) {
    softcopy = (softcopy & ~kSingleGain.mask) | ((++value << kSingleGain.shift) & kSingleGain.mask);
    mmioWrite32(address, softcopy);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(softcopy);
}

BENCHMARK(moduleSetAndFlush)->Name("register/module");
BENCHMARK(bareSetAndWrite)->Name("register/baseline");

}  // namespace
