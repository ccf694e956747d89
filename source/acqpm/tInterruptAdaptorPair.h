#pragma once
// The two handler objects through which a primitive receives the interrupt library's primary and
// deferred calls for one of its sources, and the pair's place in the board's interrupt dispatcher.
// The owner decides what a call does: forward it to its source handler, or walk a listener list.
#include "platform/irqsv/iInterruptHandler.h"
#include "source/acqrl/tZarvoInterruptDispatcher.h"

namespace nACQPM {

class iInterruptPairOwner {
 public:
  // `pair` is the index the owner gave the pair. The primary answers 1 (handled) or 2 (run the
  // deferred call).
  virtual u32 handlePairPrimary(u32 pair) = 0;
  virtual u32 handlePairDeferred(u32 pair) = 0;

 protected:
  ~iInterruptPairOwner() = default;
};

class tInterruptAdaptorPair {
 public:
  tInterruptAdaptorPair(iInterruptPairOwner& owner, u32 index)
      : primary_(owner, index), secondary_(owner, index) {}
  tInterruptAdaptorPair(const tInterruptAdaptorPair&) = delete;
  tInterruptAdaptorPair& operator=(const tInterruptAdaptorPair&) = delete;

  nIRQSV100::iInterruptHandler* primary() { return &primary_; }
  nIRQSV100::iSecondaryInterruptHandler* secondary() { return &secondary_; }

  // Connects the dispatcher and stores the pair as `source`'s handlers; connected while the status
  // stays good, so that a failed connect leaves nothing for disconnect to undo.
  void connect(tZarvoInterruptDispatcher& dispatcher, u32 source, tStatus2& status) {
    if (status.isFatal()) return;
    dispatcher.connect(status);
    dispatcher.setHandlers(source, primary(), secondary(), status);
    connected_ = status.isFatal() ? 0 : 1;
  }
  // Clears the handler entry and lets the dispatcher disconnect, when connected.
  void disconnect(tZarvoInterruptDispatcher& dispatcher, u32 source, tStatus2& status) {
    if (status.isFatal() || connected_ == 0) return;
    dispatcher.clearHandlers(source, status);
    dispatcher.disconnect(&status, 0);
    connected_ = 0;
  }
  u32 isConnected() const { return connected_; }

 private:
  class tPrimary final : public nIRQSV100::iInterruptHandler {
   public:
    tPrimary(iInterruptPairOwner& owner, u32 index) : owner_(owner), index_(index) {}
    // The analog-input sources carry no serviced state that their owners read.
    u32 handleInterrupt(const nIRQSV100::tInterruptArguments& /*arguments*/) override {
      return owner_.handlePairPrimary(index_);
    }

   private:
    iInterruptPairOwner& owner_;
    u32 index_;
  };
  class tSecondary final : public nIRQSV100::iSecondaryInterruptHandler {
   public:
    tSecondary(iInterruptPairOwner& owner, u32 index) : owner_(owner), index_(index) {}
    u32 handleDeferredInterrupt() override { return owner_.handlePairDeferred(index_); }

   private:
    iInterruptPairOwner& owner_;
    u32 index_;
  };

  tPrimary primary_;
  tSecondary secondary_;
  u32 connected_ = 0;
};

// Disconnects every connected pair from its source, pair k from sources[k]; each outcome is merged
// into `status`, so that one failure does not keep the others connected.
template <std::size_t N>
void disconnectAll(tInterruptAdaptorPair (&pairs)[N], const u32 (&sources)[N],
                   tZarvoInterruptDispatcher& dispatcher, tStatus2& status) {
  for (std::size_t k = 0; k < N; ++k) {
    tStatus2 scratch;
    pairs[k].disconnect(dispatcher, sources[k], scratch);
    status.merge(scratch);
  }
}

// Runs `call(status*)` with the board's interrupt lock held; an absent status runs it without one.
template <class F>
void underInterruptLock(tZarvoInterruptDispatcher& dispatcher, tStatus2* status, F&& call) {
  if (status != nullptr && status->isFatal()) return;
  tStatus2 scratch;
  tStatus2& lockStatus = status != nullptr ? *status : scratch;
  dispatcher.synchronizeWithInterrupt([&] { call(status); }, lockStatus);
}

}  // namespace nACQPM
