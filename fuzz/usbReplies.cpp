// The module's decoding of what a USB board answers: a bench brings the board of a USB case of the
// task table up, runs the case's task on it as `acqhost check` does, and the driver then makes a raw
// firmware call, a control transfer and the hardware verification, while the input reshapes the
// board's replies, control data and strings from the device's start on (see tFuzzedUsbDevice).
// Whatever the replies say, each step must end in success or an error status, and the driver must
// leave no stream open behind it.
//
// Input: the case's name (see tTaskCase::name), then the pieces.
#include "fuzz/tFuzzedBench.h"
#include "platform/kosva/tClock.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  nFuzz::tFuzzInput input({data, size});
  const nFuzz::tTaskCase* taskCase = nFuzz::findUsbCase(input.takeName());
  if (taskCase == nullptr) return nFuzz::kNoCase;
  // A reply the input made the module drop is waited for until its time-out, which arrives at once;
  // the polled boards' change runs, a poll a change, end well within tGiveUp's limit even sanitized.
  nKOSVA::tManualClock clock(5);
  nKOSVA::tClockOverride override{clock};
  nFuzz::tFuzzedBench fuzzed(*taskCase, input.rest(), nFuzz::tFuzzedUsbDevice::tMode::replies);
  if (fuzzed.bench.isStarted()) nFuzz::runTask(fuzzed);
  nFuzz::callThroughDriver(fuzzed.bench);
  return 0;
}
