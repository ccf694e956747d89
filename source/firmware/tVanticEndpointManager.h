#pragma once
// The host side of one bulk data endpoint of a second-family USB board: the controller's endpoint
// manager is prepared, started and stopped through it, and its count strategy passes the transfer
// counts of the DMA coordination on to the device's streaming object without waiting for replies.
#include <atomic>
#include <memory>
#include <mutex>

#include "platform/busdv/iUSBBulkStream.h"
#include "platform/dmaco/iAdditiveTransferCountStrategy.h"
#include "platform/dmaco/iDMATransferCoordinatorSupervisor.h"
#include "platform/obmod/tObject.h"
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
  // error); the caller offers it again. The error status with which the device answered the previous
  // count is raised, and nothing is sent. -50352 before preparation or after the teardown.
  u32 addTransferCount(u32 count, tStatus2& status) override { return send(a_, count, status); }
  u32 addReleaseCount(u32 count, tStatus2& status) override { return send(b_, count, status); }
  // Waits for the answer to the last transfer count and raises the error status it carries.
  void takeRefusal(tStatus2& status) override;

  // Makes both requests and submits them; a failure tears down what was made. Preparing again tears
  // the earlier requests down first.
  void prepare(tStatus2& status);
  // Waits for both outstanding replies, ends both transfers and forgets them; errors are merged. A
  // count sent meanwhile from the coordinator's thread either goes out before the requests are taken
  // away or finds none.
  void teardown(tStatus2& status);

 private:
  struct tLane {
    std::unique_ptr<nVNTLB100::tRequestContext> context;
    std::unique_ptr<nVNTLB100::tRequestTransfer> transfer;
  };
  u32 send(tLane& lane, u32 count, tStatus2& status);
  // Under lock_, with the lane's answer in: raises the error status it carries.
  static void takeAnswer(const tLane& lane, tStatus2& status);
  void finish(tLane& a, tLane& b, tStatus2& status);

  nVNTLB100::iMessageDispatcher* dispatcher_;
  // Guards the lanes: the coordinator's thread sends counts through them while commit and uncommit,
  // on the supervisor's thread, make and take them down.
  std::mutex lock_;
  tLane a_;
  tLane b_;
  u8 instanceId_;
};

// The endpoint's data path as the coordinator sees it: the board's stream from the endpoint and the
// one to it, either of which may be missing, each used whole transfer by whole transfer, and the
// endpoint's count strategy, through which the coordinator grants the device its transfers.
class tVanticEndpointPipe final : public nDMACO100::iTransferPipe {
 public:
  // Either may be null; the streams are not owned and must outlive their use here.
  void attachStreams(nBUSDV100::iUSBBulkStream* in, nBUSDV100::iUSBBulkStream* out) {
    in_ = in;
    out_ = out;
  }

  // The endpoint of a simulated device: every transfer sent to it is taken and dropped.
  void dropTransfersToDevice() { dropsTransfers_ = true; }

  u32 readTransfer(std::span<u8> buffer, tStatus2& status) override;
  void writeTransfer(std::span<const u8> transfer, tStatus2& status) override;
  void cancel() override;
  void resume() override;
  void setParameter(u32 value) override { parameter_ = value; }
  u32 getParameter() const override { return parameter_; }
  nDMACO100::iAdditiveTransferCountStrategy* getCountStrategy() override { return counts_; }
  void setCountStrategy(nDMACO100::iAdditiveTransferCountStrategy* counts) { counts_ = counts; }

 private:
  nDMACO100::iAdditiveTransferCountStrategy* counts_ = nullptr;
  nBUSDV100::iUSBBulkStream* in_ = nullptr;
  nBUSDV100::iUSBBulkStream* out_ = nullptr;
  bool dropsTransfers_ = false;
  std::atomic<u32> parameter_{0};
};

class tVanticEndpointManager
    : public nOBMOD100::tClassHead<tVanticEndpointManager, "nACQRT100::tVanticEndpointManager"> {
 public:
  static constexpr u32 kDefaultDirection = 0;
  static constexpr u32 kDefaultSize = 32;
  static constexpr u32 kDeviceToHost = 1;
  static constexpr u32 kHostToDevice = 0;

  // The reserver is made here and attached to `pool`; `board` may say that the board has no
  // endpoint managers, which suppresses every request.
  tVanticEndpointManager(nVNTLB100::iMessageDispatcher* dispatcher, nVNTLB100::iVTIDPool* pool, u32 endpoint,
                         const tOrvikBoardDescription* board, tStatus2& status);
  ~tVanticEndpointManager() override;
  tVanticEndpointManager(const tVanticEndpointManager&) = delete;
  tVanticEndpointManager& operator=(const tVanticEndpointManager&) = delete;

  // Prepares the count strategy, then the endpoint with the transfer direction and size (their low
  // bytes, as the controller takes them).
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

  // 1 device to host, 0 host to device; the user that holds the endpoint writes it before commit.
  void setTransferDirection(u32 direction) { transferDirection_ = direction; }
  u32 getTransferDirection() const { return transferDirection_; }
  void setTransferSize(u32 size) { transferSize_ = size; }
  u32 getTransferSize() const { return transferSize_; }
  tSignalStreamingCountStrategy& countStrategy() { return strategy_; }
  // The endpoint number: the firmware instance id of the endpoint's manager and streaming object.
  u32 endpoint() const { return endpoint_; }
  // The endpoint number as the coordinator and the transfer primitives take it.
  u8 endpointIndex() const { return static_cast<u8>(endpoint_); }
  tVanticEndpointPipe& pipe() { return pipe_; }

 private:
  template <class Call>
  void request(tStatus2& status, Call call);

  nVNTLB100::iMessageDispatcher* dispatcher_;
  nVNTLB100::iVTIDReserver* reserver_ = nullptr;  // owned
  u32 endpoint_;
  u32 transferDirection_ = kDefaultDirection;
  u32 transferSize_ = kDefaultSize;
  tSignalStreamingCountStrategy strategy_;
  tVanticEndpointPipe pipe_;
  const tOrvikBoardDescription* board_;
};

}  // namespace nACQRT100
