#pragma once
// The DMA channels of one device of the platform's device tree, found by the device's number. The
// strategy borrows the device's bus while a channel is reserved, and connects one handler to the
// board's interrupt line while channel interrupt code is connected, which asks each connected code
// in turn.
#include "platform/dmaco/tDMAChannel.h"
#include "platform/irqsv/iInterruptHandler.h"

namespace nBUSDV100 {
class tDevice;
}

namespace nDMACO100 {

class tKOSVADMAReservationStrategy final : public iDMAChannelProvider,
                                           private nIRQSV100::iInterruptHandler,
                                           private nIRQSV100::iSecondaryInterruptHandler {
 public:
  static constexpr u32 kMaxChannels = 8;
  static constexpr u32 kMaxHandlers = 8;

  // Channels beyond kMaxChannels are not offered.
  explicit tKOSVADMAReservationStrategy(u32 deviceNumber, u32 channelCount = kMaxChannels);
  // Every channel must have been released.
  ~tKOSVADMAReservationStrategy() override;
  tKOSVADMAReservationStrategy(const tKOSVADMAReservationStrategy&) = delete;
  tKOSVADMAReservationStrategy& operator=(const tKOSVADMAReservationStrategy&) = delete;

  tDMAChannel* reserveChannel(u32 number, tStatus2& status) override;
  void releaseChannel(tDMAChannel*& channel, tStatus2& status) override;
  u64 connectHandler(tDMAChannel& channel, iDMAChannelInterruptHandler& handler, tStatus2& status) override;
  void disconnectHandler(u64& connection, tStatus2& status) override;

  u32 getDeviceNumber() const { return deviceNumber_; }
  u32 reservedCount();

 private:
  u32 handleInterrupt(const nIRQSV100::tInterruptArguments& arguments) override;
  u32 handleDeferredInterrupt() override { return 0; }
  // Called with lock_ held.
  void releaseBusLocked();

  u32 deviceNumber_;
  u32 channelCount_;
  std::mutex lock_;  // guards everything below but the handlers' pointers
  nBUSDV100::tDevice* device_ = nullptr;
  nBUSDV100::tBus* bus_ = nullptr;
  tDMAChannel* channels_[kMaxChannels] = {};
  u32 windows_[kMaxChannels] = {};
  u32 line_ = 0;
  struct tHandler {
    std::atomic<iDMAChannelInterruptHandler*> code{nullptr};  // read by the interrupt path
    tDMAChannel* channel = nullptr;
  };
  tHandler handlers_[kMaxHandlers];
};

}  // namespace nDMACO100
