#pragma once
// The analog output of a virtual USB board as its firmware objects show it: DAC channels that take a
// programming and codes, an output FIFO that takes blocks of samples by request and whole transfers
// from the OUT data endpoint that the timing's arm names, and the timing object. A software update moves the
// codes, or one update's samples from the FIFO, to the outputs. A generation that its commit made
// hardware-timed runs from its start: each update takes a sample for each channel of the commit's list (all
// channels for an empty list) from the FIFO, and the clock waits for the producer, so an update whose samples
// have not arrived yet happens when they do; the FIFO's hold request holds the clock. The updates are
// counted against the commit's buffers and the counter request answered as the firmware does; a
// generation that reaches its count raises the timing object's event, and an update the FIFO cannot
// serve raises the FIFO's event with "ran dry" set; a board whose events are polled sets the summary
// word's bits for them instead. A test can make the next generation run dry halfway, or stall the
// clock.
#include <deque>
#include <mutex>
#include <vector>

#include "simulator/usb/tVirtualUsbBoard.h"

namespace nSim {

class tVirtualUsbAnalogOutput {
 public:
  static constexpr u16 kDACKey = 0x0320, kTimingKey = 0x0321, kFIFOKey = 0x0322;

  // Installs the handlers of the three classes and the sample endpoint's sink on `board`, which must
  // outlive this object.
  tVirtualUsbAnalogOutput(tVirtualUsbBoard& board, u32 channels);
  ~tVirtualUsbAnalogOutput();
  tVirtualUsbAnalogOutput(const tVirtualUsbAnalogOutput&) = delete;
  tVirtualUsbAnalogOutput& operator=(const tVirtualUsbAnalogOutput&) = delete;

  // What each channel's output saw, oldest first.
  std::vector<std::vector<u16>> outputs();
  // The six bytes of the last programming of `channel`, and whether it is committed.
  std::vector<u8> programming(u32 channel);
  bool committed(u32 channel);
  u32 updates();
  bool running();
  u32 fifoSamples();
  bool held();
  // The FIFO channel the last arm named: the endpoint that feeds the FIFO, 0xFF for none.
  u32 fifoChannel();
  // Bytes that arrived on the FIFO's endpoint since the last commit.
  u64 bytesReceived();
  // The next hardware-timed generation finds its FIFO empty after half its updates.
  void injectUnderflow();
  // A stalled clock makes no update; released, it catches up with the samples that have come.
  void stall(bool stalled);

 private:
  struct tChannel {
    std::vector<u8> programming;
    bool committed = false;
    u16 pending = 0;
    bool hasPending = false;
    std::vector<u16> seen;
  };
  void onDAC(const tUsbRequest& request, tUsbReply& reply);
  void onTiming(const tUsbRequest& request, tUsbReply& reply);
  void onFIFO(const tUsbRequest& request);
  void onSamples(u32 endpoint, std::span<const u8> transfer);
  // One update; answers the events it raises: 1 finished, 2 ran dry. Runs under lock_.
  u32 update();
  // The updates a running hardware-timed generation can make now. Runs under lock_.
  u32 generate();
  u32 total() const;
  void raise(u32 events);

  tVirtualUsbBoard& board_;
  u32 sinkToken_ = 0;
  std::mutex lock_;  // guards every member below; handlers run on the host's sending threads
  std::vector<tChannel> channels_;
  std::deque<u16> fifo_;
  bool held_ = false;
  bool committed_ = false;
  bool running_ = false;
  bool finished_ = false;
  bool hardwareTimed_ = false;
  bool underflow_ = false;
  bool stalled_ = false;
  u32 underflowAt_ = 0;
  // The channels an update from the FIFO serves, in FIFO order.
  std::vector<u32> list_;
  u32 fifoChannel_ = 0xFF;
  u64 received_ = 0;
  u32 firstBuffer_ = 0, eachBuffer_ = 0, buffers_ = 0;
  u32 updates_ = 0;
};

}  // namespace nSim
