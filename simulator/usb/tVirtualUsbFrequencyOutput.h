#pragma once
// The frequency output of a virtual USB board as its firmware object shows it: a divisor and a
// timebase flag taken by the program request, and an output that runs between enable and disable,
// either of which it takes in any state. Reset takes it back to divisor 1, flag 0, stopped.
#include <mutex>
#include <string>

#include "simulator/usb/tVirtualUsbBoard.h"

namespace nSim {

class tVirtualUsbFrequencyOutput {
 public:
  static constexpr u16 kFreqOutKey = 0x032D;

  // Installs the handlers on `board`, which must outlive this object.
  explicit tVirtualUsbFrequencyOutput(tVirtualUsbBoard& board);

  u32 divisor();
  u32 option();
  bool isRunning();
  // What a task left of the output when it ended: "" when it is stopped and as a reset leaves it.
  std::string leftOver();

 private:
  void onRequest(const tUsbRequest& request, tUsbReply& reply);

  std::mutex lock_;  // guards every member below
  u32 divisor_ = 1;
  u32 option_ = 0;
  bool running_ = false;
};

}  // namespace nSim
