#pragma once
// The analog input of a virtual USB board's firmware. The scanning front end keeps the channel list it
// is sent between a begin and an end request; the immediate tap, once armed for scans of exactly that
// many samples, answers each read with the next samples of the list, scan after scan, each as many
// bytes as the FIFO's sample width, most significant byte first. The DMA tap, connected to a data
// endpoint and started, sends the samples on that endpoint in the same form, a transfer for each
// transfer count the streaming service of that endpoint grants, of at most the count's bytes. A counted
// acquisition runs when the timing engine is configured, armed and started: its scans go out as the
// counts allow, the transfer that holds the last of them short and every count still granted, or
// granted afterwards, empty; the tap then raises its event with success, or with an overflow halfway
// when one was injected; a board whose events are polled sets the summary word's bit for either
// instead, and takes back a bit not yet polled when the tap starts anew. Stopping the tap ends its data
// likewise. Once the host has let a new reader wait on the endpoint, the ended run's reader is gone: what
// is granted then belongs to the next arm and waits for the tap's start. A run that is not counted fills, at
// each start of the timing engine, every count granted since, continuing the samples of the list from where
// the previous start left them. Connecting the tap drops what the endpoint still held and the counts of an
// earlier run. A sample's value is a function of its channel and its scan, so that a wrong list or a
// lost sample shows. The list names only inputs the board has; an input behind one of the front end's
// switches reads 0 while its switch is open. The DMA tap connects only to a data endpoint. Neither tap
// delivers a sample unless the subsystem was configured, the converter committed and armed, and the FIFO
// committed with the converter's sample width and armed; the analog trigger arms only once programmed. The
// converter, the FIFO, the timing engine and the DMA tap take their requests only in their order: a disarm or
// a stop only once armed or started, an uncommit only once committed or configured, a reload only once
// configured, a second arm of the FIFO and a disconnect of a started tap never. A test can stall the
// immediate tap, which then answers every read with its time-out, and read what the board was told.
#include <array>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "platform/ertrc/statusCodes.h"
#include "simulator/usb/tVirtualUsbBoard.h"

namespace nSim {

class tVirtualUsbAnalogInput {
 public:
  static constexpr u16 kTriggerKey = 0x0303;
  static constexpr u16 kConverterKey = 0x0310;
  static constexpr u16 kFIFOKey = 0x0311;
  static constexpr u16 kFrontEndKey = 0x0312;
  static constexpr u16 kTimingKey = 0x0313;
  static constexpr u16 kTapKey = 0x0314;
  static constexpr u16 kDMATapKey = 0x0315;
  static constexpr u16 kSubsystemKey = 0x0316;
  static constexpr u16 kStreamingKey = 0x0002;
  static constexpr u16 kDMATapEvent = 1;
  static constexpr i32 kOverflow = -200361;
  // The firmware's answers: a read that ran out of time, and a request out of order.
  static constexpr i32 kReadTimedOut = nERTRC100::kStatusFirmwareReadTimedOut;
  static constexpr i32 kNotProgrammed = nERTRC100::kStatusInvalidRequest;
  // The inputs that a switch of the front end connects, on the boards that have them.
  static constexpr std::array<u8, 2> kSwitchedInputs{16, 17};

  // Installs the front end's, the timing engine's and the taps' handlers on `board`; the samples of
  // the sample endpoint go to `data` (not owned; null: the board has no data endpoint), those of
  // another data endpoint to the board's stream of that endpoint.
  tVirtualUsbAnalogInput(tVirtualUsbBoard& board, u32 sampleWidth, nBUSDV100::iUSBBulkStream* data = nullptr);

  // The channel in bits 10 and up, the scan's low ten bits below, cut to the sample width.
  static u32 sampleFor(u32 channel, u32 scan, u32 sampleWidth);

  // The inputs a channel list may name: 0 to `count` - 1, and with `switched` those behind the front
  // end's switches, which only such a board sets. Until set, every source code of a list word, and no
  // switch.
  void setInputs(u32 count, bool switched);
  // The switches of inputs 16 and 17 as the front end last set them.
  std::array<u8, 2> switches();
  // The channels of the list in force (each word's low six bits), in list order.
  std::vector<u32> channels();
  // Samples the tap has handed out since it was last armed.
  u64 samplesRead();
  void stall(bool stalled);
  // The next acquisition sends half its scans and then raises the tap's event with an overflow.
  void injectOverflow();
  // The scans of the last counted acquisition as the timing engine was told them; the data endpoint's
  // number as the DMA tap was connected to it.
  u64 scansConfigured();
  u32 dataEndpoint();
  // The DMA tap's acquisition as it stands: whether the tap is connected, the scans it sent since it
  // was started and, for a counted acquisition, the scans configured (0 for one not counted), whether
  // that acquisition still runs, and whether it sent its end (the event, or the summary word's bit).
  struct tStreamed {
    bool connected = false;
    u64 scans = 0;
    u64 counted = 0;
    bool running = false;
    bool endSent = false;
    bool operator==(const tStreamed&) const = default;
  };
  tStreamed streamed();

 private:
  void subsystem(const tUsbRequest& request, tUsbReply& reply);
  void converter(const tUsbRequest& request, tUsbReply& reply);
  void fifo(const tUsbRequest& request, tUsbReply& reply);
  void trigger(const tUsbRequest& request, tUsbReply& reply);
  // Under lock_: why no sample can flow now, empty when they can.
  std::string notConverting() const;
  void frontEnd(const tUsbRequest& request, tUsbReply& reply);
  void tap(const tUsbRequest& request, tUsbReply& reply);
  void timing(const tUsbRequest& request, tUsbReply& reply);
  void dmaTap(const tUsbRequest& request, tUsbReply& reply);
  void streaming(const tUsbRequest& request, tUsbReply& reply);
  // What a handler sends once it has let lock_ go: transfers on the tap's endpoint, then the end.
  struct tSends {
    nBUSDV100::iUSBBulkStream* stream = nullptr;
    std::vector<std::vector<u8>> transfers;
    bool ended = false;
    i32 end = 0;
  };
  // Run under lock_. The counted acquisition answers the counts granted while it has data; its end,
  // like the tap's stop, answers the rest empty.
  void pump(tSends& sends);
  void endData(tSends& sends, i32 end);
  // Under lock_: the data of the run have ended; what the host grants is answered empty while the
  // endpoint's reader of that run may still wait for it.
  void markEnded();
  void send(tSends& sends);
  nBUSDV100::iUSBBulkStream* streamFor(u32 endpoint);
  void appendSample(std::vector<u8>& into, u64 index) const;
  // Under lock_: whether the list may name input `source`; the switch in front of it, null for none.
  bool hasInput(u32 source) const;
  const u8* switchOf(u32 source) const;

  tVirtualUsbBoard& board_;
  nBUSDV100::iUSBBulkStream* data_;
  u32 sampleWidth_;
  std::mutex lock_;  // guards everything below; handlers run on the board's sending thread
  // The subsystem, the converter, the FIFO and the analog trigger.
  bool configured_ = false;
  bool converterCommitted_ = false;
  bool converterArmed_ = false;
  u32 fifoWidth_ = 0;  // 0 until committed
  bool fifoArmed_ = false;
  bool triggerProgrammed_ = false;
  bool triggerArmed_ = false;
  std::vector<u16> pending_;
  std::vector<u16> list_;
  bool listOpen_ = false;
  std::array<u8, 2> switches_{};  // inputs 16 and 17
  u32 inputs_ = 0x40;
  bool switched_ = false;
  bool armed_ = false;
  bool stalled_ = false;
  u64 cursor_ = 0;
  // The timing engine and the DMA tap.
  u64 scans_ = 0;
  bool counted_ = false;
  bool timingConfigured_ = false;
  bool timingArmed_ = false;
  bool tapConnected_ = false;
  bool tapStarted_ = false;
  u32 endpoint_ = 0;
  bool overflow_ = false;
  // The counts granted and not yet answered, by endpoint; the next sample a run that is not counted
  // sends.
  std::map<u32, std::deque<u32>> granted_;
  u64 streamed_ = 0;
  // The counted acquisition: it runs, its next sample and its samples; once its data have ended, by
  // their end or by the tap's stop, every count is answered empty, until the tap is connected or started
  // again or the host lets a new reader wait on the endpoint (the readers it had counted then).
  bool running_ = false;
  u64 next_ = 0;
  u64 total_ = 0;
  i32 endCode_ = 0;
  bool ended_ = false;
  bool endSent_ = false;  // since the tap's connect or start
  u64 endedReaders_ = 0;
};

}  // namespace nSim
