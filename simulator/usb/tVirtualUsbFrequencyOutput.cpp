#include "simulator/usb/tVirtualUsbFrequencyOutput.h"

namespace nSim {

namespace {
constexpr u8 kProgram = 8, kEnable = 9, kDisable = 10, kReset = 11;
}  // namespace

tVirtualUsbFrequencyOutput::tVirtualUsbFrequencyOutput(tVirtualUsbBoard& board) {
  for (u8 method = kProgram; method <= kReset; ++method)
    board.onMethod(kFreqOutKey, method,
                   [this](const tUsbRequest& request, tUsbReply&) { onRequest(request); });
}

void tVirtualUsbFrequencyOutput::onRequest(const tUsbRequest& request) {
  std::lock_guard guard(lock_);
  const std::vector<u8>& a = request.arguments;
  switch (request.method) {
    case kProgram:
      if (a.size() >= 3) {
        divisor_ = u32(a[0]) << 8 | a[1];
        option_ = a[2];
      }
      break;
    case kEnable:
      running_ = true;
      break;
    case kDisable:
      running_ = false;
      break;
    case kReset:
      divisor_ = 1;
      option_ = 0;
      running_ = false;
      break;
    default:
      break;
  }
}

u32 tVirtualUsbFrequencyOutput::divisor() {
  std::lock_guard guard(lock_);
  return divisor_;
}

u32 tVirtualUsbFrequencyOutput::option() {
  std::lock_guard guard(lock_);
  return option_;
}

bool tVirtualUsbFrequencyOutput::isRunning() {
  std::lock_guard guard(lock_);
  return running_;
}

}  // namespace nSim
