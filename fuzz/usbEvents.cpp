// Device events as a USB board sends them: a bench brings the board of a USB case of the task table
// up and starts the case's task, and once it runs the input's pieces arrive as transfers on the
// interrupt endpoint or, on a board without one, as the bodies of the event source's poll replies (see
// tFuzzedUsbDevice), to the observers of the device and of the running task alike; the task is then
// read to its end and stopped. Whatever the events say, delivering them must not fault or hang, and
// the task and the driver must stop with nothing left open.
//
// Input: the case's name (see tTaskCase::name), then the pieces.
#include "fuzz/tFuzzedBench.h"
#include "platform/kosva/tClock.h"

namespace {

// Real time the module gets to deliver what the input holds; a board that takes longer has hung.
constexpr u32 kDeliveryLimitMs = 20000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  nFuzz::tFuzzInput input({data, size});
  const nFuzz::tTaskCase* taskCase = nFuzz::findUsbCase(input.takeName());
  if (taskCase == nullptr) return nFuzz::kNoCase;
  // The polled board asks for its events at every period of this clock, which runs ahead whenever
  // nothing happens.
  nKOSVA::tManualClock clock(2);
  nKOSVA::tClockOverride override{clock};
  nFuzz::tFuzzedBench fuzzed(*taskCase, input.rest(), nFuzz::tFuzzedUsbDevice::tMode::events);
  if (!fuzzed.bench.isStarted()) return 0;
  nFuzz::runTask(fuzzed, [&fuzzed] {
    fuzzed.fuzzed->releaseEvents();
    if (fuzzed.fuzzed->awaitEventsTaken(kDeliveryLimitMs)) return;
    std::fprintf(stderr, "the module took no further event within %u ms\n", kDeliveryLimitMs);
    std::abort();
  });
  return 0;
}
