// The module's decoding of what a USB board answers: the driver starts a virtual board, then makes a
// raw firmware call, a control transfer and the hardware verification, while the input reshapes the
// board's replies, control data and strings (see tFuzzedUsbDevice). The first byte picks the board:
// either generation, or a lab station. Whatever the replies say, each step must end in success or an
// error status, and the driver must leave no stream open behind it.
#include "fuzz/tFuzzedUsbBoard.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  if (size == 0) return 0;
  nFuzz::tFuzzedUsbBoard board(*nFuzz::kReplyRows[data[0] % std::size(nFuzz::kReplyRows)],
                               {data + 1, size - 1}, nFuzz::tFuzzedUsbDevice::tMode::replies);
  nERTRC100::tStatus2 status;
  board.start(status);
  nFuzz::callThroughDriver(*board.driver);
  return 0;
}
