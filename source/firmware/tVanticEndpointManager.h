#pragma once
// The host side of one bulk data endpoint of a second-family USB board: the controller's endpoint
// manager is prepared, started and stopped through it, and its count strategy passes the transfer
// counts of the DMA coordination on to the device's streaming object without waiting for replies.
#include <memory>

#include "platform/dmaco/iAdditiveTransferCountStrategy.h"
#include "platform/vntlb/iMessageDispatcher.h"
#include "platform/vntlb/tVTIDPool.h"
#include "source/records/tOrvikBoardDescription.h"

namespace nACQRT100 {

using nERTRC100::tStatus2;

// Two requests kept written and resent with each count: streaming method 8 (the transfer count) and
// method 9 (the release count), under transaction id 7, which no pool holds.
class tSignalStreamingCountStrategy final : public nDMACO100::iAdditiveTransferCountStrategy,
                                            public nKOSVA::tAllocated {
 public:
  static constexpr u8 kVtid = 7;

  tSignalStreamingCountStrategy(nVNTLB100::iMessageDispatcher* dispatcher, u8 instanceId)
      : dispatcher_(dispatcher), instanceId_(instanceId) {}
  // Tears down with a scratch status.
  ~tSignalStreamingCountStrategy() override;
  tSignalStreamingCountStrategy(const tSignalStreamingCountStrategy&) = delete;
  tSignalStreamingCountStrategy& operator=(const tSignalStreamingCountStrategy&) = delete;

  // A count that arrives while the previous one of its kind is unanswered is dropped (answer 0, no
  // error); the caller offers it again. -50352 before preparation or after the teardown.
  u32 addTransferCount(u32 count, tStatus2& status) override { return send(a_, count, status); }
  u32 addReleaseCount(u32 count, tStatus2& status) override { return send(b_, count, status); }

  // Makes both requests and submits them; a failure tears down what was made. Preparing again tears
  // the earlier requests down first.
  void prepare(tStatus2& status);
  // Waits for both outstanding replies, ends both transfers and forgets them; errors are merged.
  void teardown(tStatus2& status);

 private:
  struct tLane {
    std::unique_ptr<nVNTLB100::tRequestContext> context;
    std::unique_ptr<nVNTLB100::tRequestTransfer> transfer;
  };
  u32 send(tLane& lane, u32 count, tStatus2& status);

  nVNTLB100::iMessageDispatcher* dispatcher_;
  tLane a_;
  tLane b_;
  u8 instanceId_;
};

class tVanticEndpointManager : public nKOSVA::tAllocated {
 public:
  static constexpr u8 kDefaultDirection = 0;
  static constexpr u8 kDefaultSize = 32;

  // The reserver is made here and attached to `pool`; `board` may say that the board has no
  // endpoint managers, which suppresses every request.
  tVanticEndpointManager(nVNTLB100::iMessageDispatcher* dispatcher, nVNTLB100::iVTIDPool* pool, u32 endpoint,
                         const tOrvikBoardDescription* board, tStatus2& status);
  virtual ~tVanticEndpointManager();
  tVanticEndpointManager(const tVanticEndpointManager&) = delete;
  tVanticEndpointManager& operator=(const tVanticEndpointManager&) = delete;

  // Prepares the count strategy, then the endpoint with the transfer direction and size.
  virtual void commit(tStatus2& status);
  // Starts the endpoint.
  virtual void arm(tStatus2& status);
  // Both raise -50256.
  virtual void start(tStatus2& status);
  virtual void stop(tStatus2& status);
  // Stops the endpoint.
  virtual void disarm(tStatus2& status);
  // The count strategy's teardown.
  virtual void uncommit(tStatus2& status);

  void setTransferDirection(u8 direction) { transferDirection_ = direction; }
  void setTransferSize(u8 size) { transferSize_ = size; }
  tSignalStreamingCountStrategy& countStrategy() { return strategy_; }
  // The endpoint number: the firmware instance id of the endpoint's manager and streaming object.
  u32 endpoint() const { return endpoint_; }

 private:
  template <class Call>
  void request(tStatus2& status, Call call);

  nVNTLB100::iMessageDispatcher* dispatcher_;
  nVNTLB100::iVTIDReserver* reserver_ = nullptr;  // owned
  u32 endpoint_;
  u8 transferDirection_ = kDefaultDirection;
  u8 transferSize_ = kDefaultSize;
  tSignalStreamingCountStrategy strategy_;
  const tOrvikBoardDescription* board_;
};

}  // namespace nACQRT100
