#pragma once
// The analog output of a virtual USB board as its firmware objects show it: DAC channels that take a
// programming and codes, an output FIFO that takes blocks of samples by request and whole transfers
// from the OUT data endpoint that the timing's arm names, and the timing object. A channel drives its
// output only while its programming enables it, and the level a code gives depends on the programmed
// polarity: two's complement on a bipolar output, straight binary on a unipolar one. A software update
// moves the codes, or one update's samples from the FIFO, to the outputs. A generation that its commit
// made hardware-timed runs from its start: each update takes a sample for each channel of the commit's
// list (all channels for an empty list) from the FIFO, and the clock waits for the producer, so an update
// whose samples have not arrived yet happens when they do; the FIFO's hold request holds the clock. The
// timing takes its requests only in their order: committed, armed, started, stopped, disarmed,
// uncommitted; a commit begins afresh from any state. The updates are counted against the commit's
// buffers and the counter request answered as the firmware does; a generation that reaches its count
// raises the timing object's event, and an update the FIFO cannot serve raises the FIFO's event with
// "ran dry" set; a board whose events are polled sets the summary word's bits for them instead. A test
// can make the next generation run dry halfway, stall the clock, or hold it at a count of updates.
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ertrc/statusCodes.h"
#include "simulator/usb/tVirtualUsbBoard.h"

namespace nSim {

class tVirtualUsbAnalogOutput {
 public:
  static constexpr u16 kDACKey = 0x0320, kTimingKey = 0x0321, kFIFOKey = 0x0322;
  // The firmware's answer to a request that the state of its object does not take.
  static constexpr i32 kOutOfOrder = nERTRC100::kStatusInvalidRequest;
  static constexpr u32 kNoHold = ~u32(0);

  // Installs the handlers of the three classes and the sample endpoint's sink on `board`, which must
  // outlive this object.
  tVirtualUsbAnalogOutput(tVirtualUsbBoard& board, u32 channels);
  ~tVirtualUsbAnalogOutput();
  tVirtualUsbAnalogOutput(const tVirtualUsbAnalogOutput&) = delete;
  tVirtualUsbAnalogOutput& operator=(const tVirtualUsbAnalogOutput&) = delete;

  // The levels each channel's output drove, oldest first, in codes: a bipolar output's code as a signed
  // 16-bit value, a unipolar output's as an unsigned one.
  std::vector<std::vector<i32>> outputs();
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
  // A reader that looks at the board in the middle of a generation holds the clock once the armed
  // generation has made `updates` updates; kNoHold lets it catch up and run on.
  void holdAt(u32 updates);

 private:
  struct tChannel {
    std::vector<u8> programming;
    bool committed = false;
    bool enabled = false;
    bool bipolar = true;
    u16 pending = 0;
    bool hasPending = false;
    std::vector<i32> seen;
  };
  void onDAC(const tUsbRequest& request, tUsbReply& reply);
  // Takes a programming of `instance`, or answers why it does not.
  std::string program(u32 instance, const std::vector<u8>& bytes);
  // What the output of `channel` does with `code` at an update. Runs under lock_.
  void drive(tChannel& channel, u16 code);
  void onTiming(const tUsbRequest& request, tUsbReply& reply);
  void onFIFO(const tUsbRequest& request, tUsbReply& reply);
  void onSamples(u32 endpoint, std::span<const u8> transfer);
  // Refuses a timing request that the timing's state does not take; answers whether it was refused.
  bool outOfOrder(u8 method, tUsbReply& reply) const;
  // One update; answers the events it raises: 1 finished, 2 ran dry. Runs under lock_.
  u32 update();
  // The updates a running hardware-timed generation can make now. Runs under lock_.
  u32 generate();
  u32 total() const;
  void raise(u32 events);
  // Changes, under lock_, what restrains the clock, which then makes the updates it can.
  template <typename tChange>
  void changeClock(tChange change);

  tVirtualUsbBoard& board_;
  u32 sinkToken_ = 0;
  std::mutex lock_;  // guards every member below; handlers run on the host's sending threads
  std::vector<tChannel> channels_;
  std::deque<u16> fifo_;
  bool held_ = false;
  bool committed_ = false;
  bool armed_ = false;
  // From the start to the stop; running_ only until the generation has made its updates.
  bool started_ = false;
  bool running_ = false;
  bool finished_ = false;
  bool hardwareTimed_ = false;
  bool underflow_ = false;
  bool stalled_ = false;
  u32 holdAt_ = kNoHold;
  u32 underflowAt_ = 0;
  // The channels an update from the FIFO serves, in FIFO order.
  std::vector<u32> list_;
  u32 fifoChannel_ = 0xFF;
  u64 received_ = 0;
  u32 firstBuffer_ = 0, eachBuffer_ = 0, buffers_ = 0;
  u32 updates_ = 0;
};

}  // namespace nSim
