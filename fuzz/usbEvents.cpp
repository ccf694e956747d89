// Device events as a USB board sends them: the driver starts a virtual board, whose event observers
// subscribe to the device's event dispatcher, and the input's pieces arrive as transfers on the
// interrupt endpoint or, on a board without one, as the bodies of the event source's poll replies (see
// tFuzzedUsbDevice). The first byte picks the board: a lab station, whose instruments hear their
// firmware objects' events while the function generator runs a task, a second-generation board, whose
// change detection listens, or a first-generation board, whose summary events the module decodes for
// its primitives. Whatever the events say, delivering them must not fault or hang, and the task and the
// driver must stop with nothing left open.
#include "fuzz/tFuzzedUsbBoard.h"
#include "platform/kosva/tClock.h"

namespace {

// Real time the module gets to deliver what the input holds; a board that takes longer has hung.
constexpr u32 kDeliveryLimitMs = 20000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  if (size == 0) return 0;
  // The polled board asks for its events at every period of this clock, which runs ahead whenever
  // nothing happens.
  nKOSVA::tManualClock clock(2);
  nKOSVA::tClockOverride override{clock};
  nFuzz::tFuzzedUsbBoard board(*nFuzz::kEventRows[data[0] % std::size(nFuzz::kEventRows)],
                               {data + 1, size - 1}, nFuzz::tFuzzedUsbDevice::tMode::events);
  nERTRC100::tStatus2 status;
  board.start(status);
  if (status.isFatal()) return 0;
  nFuzz::whileObserversListen(board, [&board] {
    board.fuzzed.releaseEvents();
    if (board.fuzzed.awaitEventsTaken(kDeliveryLimitMs)) return;
    std::fprintf(stderr, "the module took no further event within %u ms\n", kDeliveryLimitMs);
    std::abort();
  });
  return 0;
}
