#pragma once
// The correlated digital FIFOs of a virtual USB board as the firmware's two FIFO objects show them.
// Each FIFO runs between its start and its finishing requests and moves a sample at each tick of its
// sample clock, once a clock source is connected: the input FIFO samples the first line group, the
// output FIFO drives its next sample onto the whole group. Events go out only while enabled, and an
// event switches itself off: input 1 error, input 2 overflow; output 1 error, output 2 run empty,
// output 3 a tick that found nothing to drive. A read hands out the oldest samples, least
// significant byte first.
#include <deque>
#include <mutex>
#include <vector>

#include "simulator/usb/tVirtualUsbDigitalLines.h"

namespace nSim {

class tVirtualUsbCorrelatedDigital {
 public:
  static constexpr u16 kInputKey = 0x032A, kOutputKey = 0x0329;

  // Installs the handlers on `board`; both must outlive this object. Each FIFO holds `depth` samples
  // of `bytesPerSample` bytes.
  tVirtualUsbCorrelatedDigital(tVirtualUsbBoard& board, tVirtualUsbDigitalLines& lines, u32 depth,
                               u32 bytesPerSample);

  // `count` ticks of both sample clocks.
  void tick(u32 count = 1);
  // What the output drove, oldest first.
  std::vector<u32> driven();
  // The samples the output FIFO holds, and the input's.
  u32 outputHeld();
  u32 inputHeld();
  // The clock source each FIFO is connected to; -1 for none.
  i32 inputClock();
  i32 outputClock();
  bool isInputRunning();
  bool isOutputRunning();
  // The configuration words: the input's mode and flag, the output's three.
  std::vector<u32> configuration();
  // The FIFO's error event, when it is enabled.
  void raiseError(u16 classKey);

 private:
  struct tFIFO {
    std::deque<u32> samples;
    i32 clock = -1;
    bool running = false;
    u32 enabled = 0;  // bit n: event n goes out
  };
  void onInput(const tUsbRequest& request, tUsbReply& reply);
  void onOutput(const tUsbRequest& request, tUsbReply& reply);
  // Under lock_: the event when enabled, switched off; answers whether it goes out.
  static bool take(tFIFO& fifo, u16 eventId);
  void drive(u32 sample);

  tVirtualUsbBoard& board_;
  tVirtualUsbDigitalLines& lines_;
  u32 depth_;
  u32 bytesPerSample_;
  std::mutex lock_;  // guards every member below
  tFIFO input_;
  tFIFO output_;
  u32 inputMode_ = 0xFFFFFFFF, inputFlag_ = 0;
  u32 outputMode_ = 0, outputFlagA_ = 0, outputFlagB_ = 0;
  std::vector<u32> driven_;
};

}  // namespace nSim
