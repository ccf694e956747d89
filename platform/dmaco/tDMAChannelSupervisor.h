#pragma once
// The supervisor of one DMA channel of a registered device: it reserves the channel its settings name
// (or any) when the task reserves its resources and gives it back at release. It takes part in no
// control code.
#include "platform/dmaco/iDMATransferCoordinatorSupervisor.h"
#include "platform/rslay/tPlainSettings.h"
#include "platform/rslay/tPlainSupervisor.h"

namespace nDMACO100 {

class tDMAChannelSettings final
    : public nRSLAY100::tPlainSettings<tDMAChannelSettings, "nDMACO100::tDMAChannelSettings"> {
 public:
  nOBMOD100::tGUID device;
  u32 channel = kAnyChannel;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.device, self.channel);
  }
};

class tDMAChannelSupervisor final
    : public nOBMOD100::tClassHead<tDMAChannelSupervisor, "nDMACO100::tDMAChannelSupervisor",
                                   nRSLAY100::tPlainSupervisor<tDMAChannelSettings, iDMAChannelSupervisor>> {
 public:
  tDMAChannelSupervisor() = default;
  ~tDMAChannelSupervisor() override;
  tDMAChannelSupervisor(const tDMAChannelSupervisor&) = delete;
  tDMAChannelSupervisor& operator=(const tDMAChannelSupervisor&) = delete;

  // -50004 when the device is not registered; the provider's errors otherwise.
  void reserveResource(tStatus2& status) override;
  void releaseResource(tStatus2& status) override;

  tDMAChannel* getChannel(tStatus2& status) override;
  u32 getChannelNumber(tStatus2& status) override;

 private:
  iDMAChannelProvider* provider_ = nullptr;
  tDMAChannel* channel_ = nullptr;
};

}  // namespace nDMACO100
