#pragma once
// A virtual USB board whose answers come from a fuzzer's input, put between the board and the module
// at the platform's USB layer. The input is a run of pieces, each a u16 head and then as many bytes
// as its low 15 bits say (or what is left). Once the pieces are used up the board answers
// as it would. What takes the pieces, in the order the module meets it, depends on the mode:
//
// - replies: each reply on the packet endpoint but the event source's polls, each control transfer's
//   data stage towards the host and each string descriptor. A packet reply keeps the board's six
//   header bytes, which name the request it answers, and takes the piece as what follows them. A piece
//   whose head has its top bit set is a whole reply, header and all, sent before the board's own: the
//   module must drop one of the two and take the other, so that no call waits for ever on a reply that
//   names no request.
// - events: once released, each transfer on the interrupt endpoint, and the body of each reply to an
//   event poll.
//
// The polls, which a thread of the module sends at its own pace, take no piece among the replies.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <span>
#include <vector>

#include "fuzz/fuzzInput.h"
#include "simulator/usb/tVirtualUsbDevice.h"

namespace nFuzz {

// The input's pieces, taken by whichever thread of the module meets the next answer first.
class tFuzzedPieces {
 public:
  static constexpr u16 kWholeReply = 0x8000;

  explicit tFuzzedPieces(std::span<const u8> input) : input_(input) {}

  // The next piece, and whether its head asked for a whole reply; false once the input is used up.
  bool next(std::vector<u8>& piece, bool& whole) {
    std::lock_guard guard(lock_);
    if (input_.empty()) return false;
    const u16 head = input_.takeU16();
    const std::span<const u8> bytes = input_.take(head & static_cast<u16>(~kWholeReply));
    piece.assign(bytes.begin(), bytes.end());
    whole = (head & kWholeReply) != 0;
    return true;
  }

  // From now on each answer of the board's own that could have taken a piece is appended to `record`
  // as that piece, so that a run on an empty input writes what the board answered as a seed.
  void recordInto(std::vector<u8>& record) {
    std::lock_guard guard(lock_);
    record_ = &record;
  }
  void stopRecording() {
    std::lock_guard guard(lock_);
    record_ = nullptr;
  }
  // The board answered `genuine` itself.
  void passed(std::span<const u8> genuine) {
    std::lock_guard guard(lock_);
    if (record_ == nullptr) return;
    put(*record_, genuine);
    ++recorded_;
  }
  u32 recorded() {
    std::lock_guard guard(lock_);
    return recorded_;
  }

  // Appends a piece in the form next() takes.
  static void put(std::vector<u8>& input, std::span<const u8> bytes, bool whole = false) {
    const u16 head = static_cast<u16>(bytes.size() | (whole ? kWholeReply : 0));
    input.push_back(static_cast<u8>(head));
    input.push_back(static_cast<u8>(head >> 8));
    input.insert(input.end(), bytes.begin(), bytes.end());
  }

 private:
  std::mutex lock_;  // guards the members below
  tFuzzInput input_;
  std::vector<u8>* record_ = nullptr;
  u32 recorded_ = 0;
};

class tFuzzedUsbDevice final : public nBUSDV100::iUSBDeviceHardware {
 public:
  enum class tMode { replies, events };

  tFuzzedUsbDevice(nSim::tVirtualUsbDevice& board, tFuzzedPieces& pieces, tMode mode = tMode::replies)
      : board_(board), pieces_(pieces), mode_(mode), replies_(*this), events_(*this) {}

  // Events: the pieces go out only from now on, once the observers that are to hear them are armed.
  void releaseEvents() {
    std::lock_guard guard(lock_);
    released_ = true;
    changed_.notify_all();
  }
  // Events: waits until the module has come back for more after the last piece, which it does once it
  // has delivered what that piece carried; false when it has not within `realMs`.
  bool awaitEventsTaken(u32 realMs) {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, std::chrono::milliseconds(realMs), [this] { return drained_; });
  }

  u32 control(u32 endpoint, const nBUSDV100::tUSBSetupPacket& setup, std::span<u8> data,
              nERTRC100::tStatus2& status) override {
    const u32 sent = board_.control(endpoint, setup, data, status);
    std::vector<u8> piece;
    bool whole = false;
    if (mode_ != tMode::replies || (setup.requestType & nBUSDV100::kRequestTypeDeviceToHost) == 0 ||
        status.isFatal())
      return sent;
    if (!pieces_.next(piece, whole)) {
      pieces_.passed(data.first(std::min<std::size_t>(sent, data.size())));
      return sent;
    }
    // A device sends at most what the setup packet asked for.
    const std::size_t length = std::min(piece.size(), data.size());
    std::copy_n(piece.begin(), length, data.begin());
    return static_cast<u32>(length);
  }
  u32 bulk(u32 endpoint, u32 direction, std::span<u8> data, nERTRC100::tStatus2& status) override {
    return board_.bulk(endpoint, direction, data, status);
  }
  u32 descriptorField(u32 attribute) const override { return board_.descriptorField(attribute); }
  bool stringDescriptor(u32 index, u16 language, std::vector<u8>& text) const override {
    bool whole = false;
    if (mode_ != tMode::replies) return board_.stringDescriptor(index, language, text);
    if (pieces_.next(text, whole)) return true;
    const bool found = board_.stringDescriptor(index, language, text);
    pieces_.passed(found ? std::span<const u8>(text) : std::span<const u8>());
    return found;
  }
  nBUSDV100::iUSBBulkStream* pipe(u32 endpoint, u32 direction) override {
    nBUSDV100::iUSBBulkStream* stream = board_.pipe(endpoint, direction);
    if (stream == nullptr || direction != nBUSDV100::kDirectionDeviceToHost) return stream;
    if (endpoint == nSim::tVirtualUsbDevice::kPacketInEndpoint) {
      replies_.attach(*stream);
      return &replies_;
    }
    if (endpoint == nSim::tVirtualUsbDevice::kInterruptEndpoint && mode_ == tMode::events) {
      events_.attach(*stream);
      return &events_;
    }
    return stream;
  }

 private:
  // A stream towards the host that passes the board's stream on.
  class tPassing : public nBUSDV100::iUSBBulkStream {
   public:
    void attach(nBUSDV100::iUSBBulkStream& inner) { inner_ = &inner; }
    u32 maxPacketSize() const override { return inner_->maxPacketSize(); }
    void write(std::span<const u8> transfer, nERTRC100::tStatus2& status) override {
      inner_->write(transfer, status);
    }
    void cancel() override { inner_->cancel(); }
    void resume() override { inner_->resume(); }

   protected:
    static u32 hand(const std::vector<u8>& transfer, std::span<u8> buffer) {
      std::copy_n(transfer.begin(), std::min(transfer.size(), buffer.size()), buffer.begin());
      return static_cast<u32>(transfer.size());
    }
    nBUSDV100::iUSBBulkStream* inner_ = nullptr;
  };

  // The interrupt endpoint: once the events are released, each piece is one transfer, then the board's
  // own follow.
  class tEvents final : public tPassing {
   public:
    explicit tEvents(tFuzzedUsbDevice& device) : device_(device) {}
    u32 read(std::span<u8> buffer, nERTRC100::tStatus2& status) override {
      if (status.isFatal()) return 0;
      if (!device_.awaitRelease()) {
        status.raise(nERTRC100::kStatusInvalidRequest);
        return 0;
      }
      std::vector<u8> piece;
      bool whole = false;
      if (device_.pieces_.next(piece, whole)) return hand(piece, buffer);
      device_.drained();
      std::vector<u8> transfer(buffer.size());
      const u32 length = inner_->read(transfer, status);
      if (status.isFatal()) return 0;
      transfer.resize(std::min<std::size_t>(length, transfer.size()));
      device_.pieces_.passed(transfer);
      hand(transfer, buffer);
      return length;
    }
    // The board's stream is cancelled too, so that a reader that went on to it ends as well.
    void cancel() override {
      device_.setCancelled(true);
      inner_->cancel();
    }
    void resume() override {
      device_.setCancelled(false);
      inner_->resume();
    }

   private:
    tFuzzedUsbDevice& device_;
  };

  // False once the interrupt stream was cancelled before the events were released.
  bool awaitRelease() {
    std::unique_lock guard(lock_);
    // Ended by the release or by the cancel that the dispatcher's owner sends before it stops.
    changed_.wait(guard, [this] { return released_ || cancelled_; });
    return !cancelled_;
  }
  bool isReleased() {
    std::lock_guard guard(lock_);
    return released_;
  }
  void setCancelled(bool cancelled) {
    std::lock_guard guard(lock_);
    cancelled_ = cancelled;
    changed_.notify_all();
  }
  void drained() {
    std::lock_guard guard(lock_);
    drained_ = true;
    changed_.notify_all();
  }

  // The packet endpoint towards the host, answering the board's replies as the pieces reshape them.
  class tReplies final : public tPassing {
   public:
    explicit tReplies(tFuzzedUsbDevice& device) : device_(device) {}

    u32 read(std::span<u8> buffer, nERTRC100::tStatus2& status) override {
      if (waiting_.empty()) {
        std::vector<u8> reply(0x10000 + 6);
        const u32 length = inner_->read(reply, status);
        if (status.isFatal()) return 0;
        reply.resize(std::min<std::size_t>(length, reply.size()));
        reshape(std::move(reply));
      }
      const std::vector<u8> reply = std::move(waiting_.front());
      waiting_.pop_front();
      return hand(reply, buffer);
    }

   private:
    static constexpr u32 kHeader = 6;
    static constexpr u16 kEventSourceKey = 0x0001;
    static constexpr u8 kPoll = 8;

    void reshape(std::vector<u8> reply) {
      const bool poll =
          reply.size() >= kHeader && ((reply[2] << 8) | reply[3]) == kEventSourceKey && reply[4] == kPoll;
      const bool takes =
          reply.size() >= kHeader && (device_.mode_ == tMode::events ? poll && device_.isReleased() : !poll);
      std::vector<u8> piece;
      bool whole = false;
      if (!takes || !device_.pieces_.next(piece, whole)) {
        if (takes) device_.pieces_.passed(std::span<const u8>(reply).subspan(kHeader));
        if (takes && device_.mode_ == tMode::events) device_.drained();
        waiting_.push_back(std::move(reply));
        return;
      }
      if (whole && device_.mode_ == tMode::replies) {
        waiting_.push_back(std::move(piece));
        waiting_.push_back(std::move(reply));
        return;
      }
      reply.resize(kHeader);
      reply.insert(reply.end(), piece.begin(), piece.end());
      waiting_.push_back(std::move(reply));
    }

    tFuzzedUsbDevice& device_;
    std::deque<std::vector<u8>> waiting_;  // read by the module's one receiving thread only
  };

  nSim::tVirtualUsbDevice& board_;
  tFuzzedPieces& pieces_;
  tMode mode_;
  std::mutex lock_;  // guards the three flags
  std::condition_variable changed_;
  bool released_ = false;
  bool cancelled_ = false;
  bool drained_ = false;
  tReplies replies_;
  tEvents events_;
};

}  // namespace nFuzz
