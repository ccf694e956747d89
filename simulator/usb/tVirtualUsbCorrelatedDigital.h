#pragma once
// The correlated digital FIFOs of a virtual USB board as the firmware's two FIFO objects show them.
// Each FIFO runs between its start and its finishing requests and moves a sample at each tick of the
// board's sample clock: the input FIFO samples the first line group, the output FIFO drives its next
// sample onto the whole group until it stops. The host moves the samples by requests or, once the
// FIFO's clock source is connected, over the data endpoint of that index; disconnecting the source
// leaves the FIFO without a clock until its next start or connect. Events go out only while enabled,
// and an event switches itself off: input 1 error, input 2 overflow; output 1 error, output 2 run empty,
// output 3 a tick that found nothing to drive. A read hands out the oldest samples, least
// significant byte first. Connected to a clock source, the input FIFO also sends its samples on the
// IN data endpoint of that index, in the same form, a transfer for each transfer count the streaming
// service grants that endpoint, once it holds the count's samples (the endpoint manager's configure
// of the endpoint drops the counts granted before it, another stream's); stopping it answers the counts
// still granted with what it holds, then empty, until its clock is connected again, and disconnecting
// the clock drops the counts still granted and what the host has not read of the endpoint. The output FIFO,
// connected likewise, takes the samples that arrive on the OUT data endpoint of that index, least significant
// byte first; what does not fit waits on the endpoint until ticks make room. With the input instrument set,
// the lines of the first group that nothing drives show its pattern of the sample, counted from the input's
// start. The input's notification mode and the output's mode flag and flag A are 0 or 1, each kept
// and acted on by nothing (what they select is how a register-level FIFO raises its data requests,
// which a USB board does not have); the input's second flag and the output's flag B come from the
// FIFO's settings as a whole word and are kept as they come.
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <string>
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
  // Gives the streaming service back to the handler it passed on to.
  ~tVirtualUsbCorrelatedDigital();
  tVirtualUsbCorrelatedDigital(const tVirtualUsbCorrelatedDigital&) = delete;
  tVirtualUsbCorrelatedDigital& operator=(const tVirtualUsbCorrelatedDigital&) = delete;

  // `count` ticks of both sample clocks.
  void tick(u32 count = 1);
  // Ticks as a bench's clock makes them, waiting for the consumer and the producer: both clocks stand
  // still while the running input is full, or while the running output is empty or, connected to an
  // endpoint, holds its last sample with nothing waiting there and its run-empty event off. Answers the
  // ticks made.
  u32 tickPaced(u32 count);
  // The pattern the instrument puts on the first group's lines at each sample; empty: none.
  void setInputInstrument(std::function<u32(u64 sample)> pattern);
  // What the output drove, oldest first.
  std::vector<u32> driven();
  // The samples the output FIFO holds, and the input's.
  u32 outputHeld();
  u32 inputHeld();
  // The samples the input took since its start.
  u64 inputSampled();
  // The clock source each FIFO is connected to; -1 for none.
  i32 inputClock();
  i32 outputClock();
  bool isInputRunning();
  bool isOutputRunning();
  // What the FIFOs were left doing, in words: a FIFO still running or connected to a clock source, or
  // the input holding samples; empty when neither is.
  std::string leftOver();
  // The configuration words: the input's mode and flag, the output's three.
  std::vector<u32> configuration();
  // The FIFO's error event, when it is enabled.
  void raiseError(u16 classKey);

 private:
  struct tFIFO {
    std::deque<u32> samples;
    i32 clock = -1;
    bool running = false;
    // Stopped since the clock was last connected: the input answers the counts granted at once.
    bool stopped = false;
    u32 enabled = 0;  // bit n: event n goes out
    // Its clock source disconnected since its start or last connect: no clock moves it.
    bool unclocked = false;
    bool isClocked() const { return running && !unclocked; }
  };
  // Transfers for the input's endpoint, sent once lock_ is let go.
  struct tSends {
    nBUSDV100::iUSBBulkStream* stream = nullptr;
    std::vector<std::vector<u8>> transfers;
  };
  void onInput(const tUsbRequest& request, tUsbReply& reply);
  void input(const tUsbRequest& request, tUsbReply& reply, tSends& sends);
  void onGrant(const tUsbRequest& request, tUsbReply& reply);
  void onConfigureEndpoint(const tUsbRequest& request, tUsbReply& reply);
  void onSamples(u32 endpoint, std::span<const u8> transfer);
  // Under lock_: full transfers for the counts granted the input's endpoint; `flush` answers the rest
  // with what is held, then empty.
  void pump(tSends& sends, bool flush);
  // Under lock_: moves what waits on the output's endpoint into its FIFO while there is room.
  void refill();
  void send(const tSends& sends);
  void onOutput(const tUsbRequest& request, tUsbReply& reply);
  // Under lock_: the event when enabled, switched off; answers whether it goes out.
  static bool take(tFIFO& fifo, u16 eventId);
  // Under lock_: whether a paced tick waits.
  bool waitsLocked() const;
  // One tick of both clocks; a paced one decides whether it waits under the same hold of lock_ as it
  // drives, so that an output started meanwhile is not ticked empty. False when it waited.
  bool tickOnce(bool paced);
  // Under lock_: the sample on the lines, and in what the output drove.
  void drive(u32 sample);

  tVirtualUsbBoard& board_;
  tVirtualUsbDigitalLines& lines_;
  u32 depth_;
  u32 bytesPerSample_;
  std::mutex lock_;  // guards every member below; taken before the lines' own lock
  tFIFO input_;
  tFIFO output_;
  u32 inputMode_ = 0xFFFFFFFF, inputFlag_ = 0;
  u32 outputMode_ = 0, outputFlagA_ = 0, outputFlagB_ = 0;
  std::vector<u32> driven_;
  // The counts granted and not yet answered, by endpoint; the output's samples waiting on its endpoint.
  std::map<u32, std::deque<u32>> granted_;
  std::deque<u32> arrived_;
  std::function<u32(u64)> instrument_;
  u64 inputSamples_ = 0;  // since the input's start
  tVirtualUsbBoard::tHandler passGrant_;
  tVirtualUsbBoard::tHandler passConfigure_;
  u32 sinkToken_ = 0;
};

}  // namespace nSim
