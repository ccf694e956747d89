#pragma once
// The analog output of a virtual USB board as its firmware objects show it: DAC channels that take a
// programming and codes, an output FIFO that takes blocks of samples, and the timing object whose
// software update moves the codes, or one update's samples from the FIFO, to the outputs. It counts
// the updates of a generation against its commit's buffers and answers the counter request as the
// firmware does; a generation that reaches its count raises the timing object's event, and an update
// the FIFO cannot serve raises the FIFO's event with "ran dry" set.
#include <mutex>
#include <vector>

#include "simulator/usb/tVirtualUsbBoard.h"

namespace nSim {

class tVirtualUsbAnalogOutput {
 public:
  static constexpr u16 kDACKey = 0x0320, kTimingKey = 0x0321, kFIFOKey = 0x0322;

  // Installs the handlers of the three classes on `board`, which must outlive this object.
  tVirtualUsbAnalogOutput(tVirtualUsbBoard& board, u32 channels);

  // What each channel's output saw, oldest first.
  std::vector<std::vector<u16>> outputs();
  // The six bytes of the last programming of `channel`, and whether it is committed.
  std::vector<u8> programming(u32 channel);
  bool committed(u32 channel);
  u32 updates();
  bool running();
  u32 fifoSamples();
  bool held();

 private:
  struct tChannel {
    std::vector<u8> programming;
    bool committed = false;
    u16 pending = 0;
    bool hasPending = false;
    std::vector<u16> seen;
  };
  void onDAC(const tUsbRequest& request);
  void onTiming(const tUsbRequest& request, tUsbReply& reply);
  void onFIFO(const tUsbRequest& request);
  // One update; answers the events it raises: 1 finished, 2 ran dry.
  u32 update();

  tVirtualUsbBoard& board_;
  std::mutex lock_;  // guards every member below
  std::vector<tChannel> channels_;
  std::vector<u16> fifo_;
  bool held_ = false;
  bool committed_ = false;
  bool running_ = false;
  bool finished_ = false;
  u32 firstBuffer_ = 0, eachBuffer_ = 0, buffers_ = 0;
  u32 updates_ = 0;
};

}  // namespace nSim
