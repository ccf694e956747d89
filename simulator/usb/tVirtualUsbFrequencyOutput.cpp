#include "simulator/usb/tVirtualUsbFrequencyOutput.h"

#include <string>

namespace nSim {

namespace {
constexpr u8 kProgram = 8, kEnable = 9, kDisable = 10, kReset = 11;
}  // namespace

tVirtualUsbFrequencyOutput::tVirtualUsbFrequencyOutput(tVirtualUsbBoard& board) {
  board.onMethods(kFreqOutKey, {{kProgram, {kU16, kU8}}, {kEnable, {}}, {kDisable, {}}, {kReset, {}}},
                  [this](const tUsbRequest& request, tUsbReply& reply) { onRequest(request, reply); });
}

void tVirtualUsbFrequencyOutput::onRequest(const tUsbRequest& request, tUsbReply& reply) {
  std::lock_guard guard(lock_);
  const std::vector<u8>& a = request.arguments;
  switch (request.method) {
    case kProgram:
      // The divisor divides the timebase, 0 or 1.
      if ((a[0] | a[1]) == 0) return reply.reject("a divisor of 0");
      if (a[2] > 1) return reply.reject("no timebase " + std::to_string(a[2]));
      divisor_ = u32(a[0]) << 8 | a[1];
      option_ = a[2];
      break;
    // Either is taken in any state: the module stops an output that is stopped already, as a task's
    // unwind stops every function it started.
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

std::string tVirtualUsbFrequencyOutput::leftOver() {
  std::lock_guard guard(lock_);
  if (running_) return "the frequency output still runs";
  if (divisor_ != 1 || option_ != 0) return "the frequency output is still set up";
  return "";
}

}  // namespace nSim
