#pragma once
// A USB board as its bulk and interrupt endpoints show it. Requests arrive in packets of the board's
// packet size, are decoded by the board's own decoder, logged, and answered by the handler installed
// for their class and method. Like a firmware it refuses what it does not take: a class or method that
// has no handler, and arguments that are not those the method was declared with or that its handler
// rejects, are answered with an error, and the board keeps how it refused each. A test can make the
// next answer to a method an error, a warning, short, long, late or missing, fail the n-th request from
// now through its request fault, raise device events, and read the log.
//
// Two kinds: a one-id board with 64-byte packets and no interrupt endpoint, whose events are fetched
// by polling and summarised in one event word; and a six-id board with 512-byte packets whose events
// travel on its interrupt endpoint.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/busdv/iUSBBulkStream.h"
#include "simulator/usb/tUsbRequestFault.h"

namespace nSim {

struct tUsbRequest {
  u8 vtid = 0;
  u8 sequence = 0;
  u8 flag = 0;
  u8 method = 0;
  u16 classKey = 0;
  u16 instance = 0;
  std::vector<u8> arguments;
  u32 packets = 0;
};

// The firmware's answers to a request it does not take: a class or method it has no handler for, and
// arguments it rejects, in their number or in a value.
inline constexpr i32 kUsbUnknownMethod = -225210;
inline constexpr i32 kUsbArgumentRejected = -225211;

// One argument of a firmware method: a big-endian field of 1, 2 or 4 bytes, or an array of such
// elements. A byte or u16 array leads with a u16 length that counts its own two bytes and the elements;
// a u32 array with a u32 length whose value is, alike, 2 more than the elements' bytes.
struct tUsbArgument {
  u8 width = 0;
  bool array = false;
};
inline constexpr tUsbArgument kU8{1, false}, kU16{2, false}, kU32{4, false};
inline constexpr tUsbArgument kU8Array{1, true}, kU16Array{2, true}, kU32Array{4, true};
// A method's arguments in order.
using tUsbSignature = std::vector<tUsbArgument>;
// `head`, then `bytes` single bytes: a method whose settings travel as a run of u8 values.
inline tUsbSignature withBytes(tUsbSignature head, std::size_t bytes) {
  head.insert(head.end(), bytes, kU8);
  return head;
}
struct tUsbMethod {
  u8 method = 0;
  tUsbSignature arguments;
};

// What a handler puts after the status record, and the status it answers with.
struct tUsbReply {
  i32 status = 0;
  // Why the request was refused, when a handler refuses it; the board keeps the first.
  std::string refusal;
  // Bytes a longer status record carries after its code; with any, the record holds the code even for 0.
  std::vector<u8> statusExtra;
  std::vector<u8> values;
  // Set by a handler that answers later through tVirtualUsbBoard::answer, as a firmware object does
  // whose work takes time; nothing is sent now.
  bool held = false;

  tUsbReply& u8Value(u32 value);
  tUsbReply& u16Value(u32 value);
  tUsbReply& u32Value(u32 value);
  tUsbReply& byteArray(std::span<const u8> bytes);
  // Answers `code` for the reason `why`, which the board keeps as a refusal.
  void refuse(i32 code, std::string why);
  // An argument whose value the firmware does not take.
  void reject(std::string why) { refuse(kUsbArgumentRejected, std::move(why)); }
};

enum class tUsbAnswer {
  normal,
  error,       // the status record carries `code` and no values follow
  warning,     // the status record carries `code`, the values follow
  shortReply,  // `bytes` are cut from the end of the reply
  longReply,   // `bytes` extra bytes follow the values
  late,        // held until releaseLate
  never,       // not answered at all
};

// The big-endian arguments of a request, read in order; ok() turns false once a read goes past the end,
// and that read answers 0.
class tUsbArguments {
 public:
  explicit tUsbArguments(const std::vector<u8>& bytes) : bytes_(bytes) {}
  u8 u8At() { return static_cast<u8>(take(1)); }
  u16 u16At() { return static_cast<u16>(take(2)); }
  u32 u32At() { return take(4); }
  bool ok() const { return ok_; }

 private:
  u32 take(std::size_t width) {
    if (at_ + width > bytes_.size()) {
      ok_ = false;
      return 0;
    }
    u32 value = 0;
    for (std::size_t i = 0; i < width; ++i) value = value << 8 | bytes_[at_ + i];
    at_ += width;
    return value;
  }
  const std::vector<u8>& bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

class tVirtualUsbBoard {
 public:
  enum class tKind { oneIdPolled, sixIdsInterrupt };
  using tHandler = std::function<void(const tUsbRequest&, tUsbReply&)>;

  static constexpr u16 kEventSourceKey = 0x0001;
  static constexpr u16 kSummaryEventKey = 0x0306;

  explicit tVirtualUsbBoard(tKind kind);
  ~tVirtualUsbBoard();
  tVirtualUsbBoard(const tVirtualUsbBoard&) = delete;
  tVirtualUsbBoard& operator=(const tVirtualUsbBoard&) = delete;

  tKind kind() const { return kind_; }
  u32 packetSize() const { return kind_ == tKind::oneIdPolled ? 64 : 512; }
  bool hasInterruptEndpoint() const { return kind_ == tKind::sixIdsInterrupt; }
  nBUSDV100::iUSBBulkStream& bulkOut() { return out_; }
  nBUSDV100::iUSBBulkStream& bulkIn() { return in_; }
  // Only the six-id board has one; on the other it never delivers.
  nBUSDV100::iUSBBulkStream& interrupt() { return interrupt_; }
  // The bulk endpoint the firmware's taps feed with samples: what the firmware writes the host reads,
  // one transfer at a time.
  static constexpr u32 kSampleEndpoint = 2;
  // The IN data endpoints above the interrupt endpoint and the OUT data endpoints above the packet ones,
  // by number.
  static constexpr u32 kFirstDataIn = 4, kLastDataIn = 0x0F, kFirstDataOut = 3, kLastDataOut = 0x0F;
  // Whether the firmware can send samples on IN endpoint `endpoint`: the sample endpoint or a data one.
  static bool isDataInEndpoint(u32 endpoint) {
    return endpoint == kSampleEndpoint || (endpoint >= kFirstDataIn && endpoint <= kLastDataIn);
  }
  nBUSDV100::iUSBBulkStream& dataIn() { return data_; }
  // The OUT data endpoints by number: each transfer the host writes goes to every sink, with the
  // endpoint's number, on the writer's thread; without a sink it is dropped. Nothing can be read
  // from them.
  nBUSDV100::iUSBBulkStream& dataOut(u32 endpoint);
  using tDataSink = std::function<void(u32 endpoint, std::span<const u8> transfer)>;
  // Adds a sink; answers the token that removes it.
  u32 onDataOut(tDataSink sink);
  void removeDataOut(u32 token);
  // The IN data endpoints by number, the sample endpoint among them, each as above.
  nBUSDV100::iUSBBulkStream& dataIn(u32 endpoint);
  // Drops what the host has not yet read of in-endpoint `endpoint`, as the firmware's endpoint reset does.
  void dropData(u32 endpoint);
  // How often the host has let reads of in-endpoint `endpoint` wait again after a cancel: each time, the
  // reader of an earlier transfer is gone and the next one may read.
  u64 readersOf(u32 endpoint);

  // Installs the handler of a method that takes `arguments`: a request with other argument bytes is
  // refused before the handler sees it.
  void onMethod(u16 classKey, u8 method, tUsbSignature arguments, tHandler handler);
  // Declares each of `methods` of `classKey`, all answered by `handler`.
  void onMethods(u16 classKey, std::initializer_list<tUsbMethod> methods, const tHandler& handler);
  // Replaces the handler and keeps the arguments the method was declared with; a method not declared
  // before takes any, and its handler judges them. An empty handler takes the method away.
  void onMethod(u16 classKey, u8 method, tHandler handler);
  // Answers every method that has no handler of its own, with any arguments, as a test does that looks
  // only at what the module sends; an empty handler refuses them again.
  void answerAnyOther(tHandler handler);
  // The handler installed for (classKey, method), empty for none: a firmware object that shares a
  // service with another passes on what is not its own.
  tHandler handlerOf(u16 classKey, u8 method);
  // The requests refused since the board was made, and how the one numbered `index` (from 0) was
  // refused ("" for one not yet refused): its class, method, instance and argument bytes and why.
  u32 refusals();
  std::string refusal(u32 index);
  std::string firstRefusal() { return refusal(0); }
  // Requests that reached any virtual board of the process without a handler.
  static u64 unhandledInProcess();
  // Shapes the next answer to (classKey, method).
  void answerNext(u16 classKey, u8 method, tUsbAnswer answer, i32 code = 0, u32 bytes = 0);
  // Sends every held answer, oldest first; answers how many.
  u32 releaseLate();
  // The answer to a request whose handler held it, sent now from any thread.
  void answer(const tUsbRequest& request, const tUsbReply& reply);

  // A device event: on the interrupt endpoint, or kept for the next poll. An event switched off with
  // the event source's disable request is not raised.
  void raiseEvent(u16 classKey, u16 instance, u16 eventId, i32 status, std::span<const u8> payload = {});
  // Polled board: bits of the summary event word, reported at the next poll and then cleared.
  void raiseSummary(u32 bits);
  // Takes back summary bits not yet reported, as a firmware object does when it starts anew.
  void clearSummary(u32 bits);
  // Takes back the events of `classKey` not yet polled, or not yet read from the interrupt endpoint, as
  // its firmware object does when it starts anew.
  void takeBackEvents(u16 classKey);
  bool isDisabled(u16 classKey, u16 instance, u16 eventId);
  // The next transfer the host takes from the interrupt endpoint stays in that read, taken, until it is
  // released or the stream is cancelled: a host slow to hand over what it has read.
  void holdNextEventRead() { interrupt_.holdNext(); }
  bool isHoldingEventRead() { return interrupt_.isHolding(); }
  void releaseEventRead() { interrupt_.release(); }

  std::vector<tUsbRequest> log();
  // Requests other than the event source's polls.
  std::vector<tUsbRequest> calls();
  void clearLog();
  // Requests whose reply has been sent.
  u32 answered();
  // Counts the requests the firmware answers, and fails one of them when armed; the board's device
  // counts its control requests here too.
  tUsbRequestFault& requestFault() { return *fault_.load(); }
  // From now the board counts and fails its requests in `fault` in place of its own, so that one count
  // can follow the boards of several benches in turn, each from before its device starts until after it
  // stops. `fault` must outlive the board.
  void countRequestsIn(tUsbRequestFault& fault) { fault_ = &fault; }

 private:
  class tStream final : public nBUSDV100::iUSBBulkStream {
   public:
    tStream(tVirtualUsbBoard& board, u32 packetSize, bool toBoard)
        : board_(board), packetSize_(packetSize), toBoard_(toBoard) {}
    u32 maxPacketSize() const override { return packetSize_; }
    void write(std::span<const u8> transfer, nERTRC100::tStatus2& status) override;
    u32 read(std::span<u8> buffer, nERTRC100::tStatus2& status) override;
    void cancel() override;
    void resume() override;
    void push(std::vector<u8> transfer);
    void clear();
    // Drops the queued transfers that hold an event record of `classKey`.
    void dropEventsOf(u16 classKey);
    void holdNext();
    bool isHolding();
    void release();
    u64 resumes() const { return resumes_; }

   private:
    tVirtualUsbBoard& board_;
    u32 packetSize_;
    bool toBoard_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::vector<u8>> queue_;
    bool cancelled_ = false;
    bool holdNext_ = false;
    bool holding_ = false;
    std::atomic<u64> resumes_{0};
  };
  class tSinkStream final : public nBUSDV100::iUSBBulkStream {
   public:
    tSinkStream(tVirtualUsbBoard& board, u32 endpoint) : board_(board), endpoint_(endpoint) {}
    u32 maxPacketSize() const override { return board_.packetSize(); }
    void write(std::span<const u8> transfer, nERTRC100::tStatus2& status) override;
    u32 read(std::span<u8> buffer, nERTRC100::tStatus2& status) override;
    void cancel() override;
    void resume() override;

   private:
    tVirtualUsbBoard& board_;
    u32 endpoint_;
    std::mutex lock_;
    bool cancelled_ = false;
  };
  struct tShape {
    tUsbAnswer answer;
    i32 code;
    u32 bytes;
  };

  struct tMethod {
    bool declared = false;
    tUsbSignature arguments;
    tHandler handler;
  };
  // False when the request fault stalls the transfer the packet ends.
  bool receivePacket(std::span<const u8> packet);
  bool handle(const std::vector<u8>& transfer, u32 packets);
  void eventSource(const tUsbRequest& request, tUsbReply& reply);
  void keepRefusal(const tUsbRequest& request, const std::string& why);
  static std::vector<u8> replyBytes(const tUsbRequest& request, i32 status, const tUsbReply& reply);
  static void appendEvent(std::vector<u8>& into, u16 classKey, u16 instance, u16 eventId, i32 status,
                          std::span<const u8> payload);

  tKind kind_;
  tStream out_;
  tStream in_;
  tStream interrupt_;
  tStream data_;
  std::map<u32, std::unique_ptr<tSinkStream>> dataOut_;  // under lock_
  std::map<u32, tDataSink> dataSinks_;                   // under lock_, by token
  u32 nextSinkToken_ = 1;                                // under lock_
  std::map<u32, std::unique_ptr<tStream>> dataIn_;       // under lock_; the sample endpoint is data_
  std::mutex lock_;
  std::vector<u8> assembling_;
  u32 assemblingPackets_ = 0;
  std::map<u32, tMethod> handlers_;
  tHandler anyOther_;
  std::vector<std::string> refusals_;  // under lock_, in the order they came
  std::map<u32, std::deque<tShape>> shapes_;
  std::deque<std::vector<u8>> held_;
  std::vector<tUsbRequest> log_;
  std::vector<u8> pendingEvents_;
  std::set<u64> disabled_;
  u32 summary_ = 0;
  u32 answered_ = 0;
  tUsbRequestFault ownFault_;
  std::atomic<tUsbRequestFault*> fault_{&ownFault_};
};

}  // namespace nSim
