#pragma once
// Settings of the correlated digital DMA transfers, input and output.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tCDI_DMATransferSettings
    : public tSettings<tCDI_DMATransferSettings, "nACQRT100::tCDI_DMATransferSettings"> {
 public:
  nRSLAY100::tGeneralIdentifier identifier;
  // Indexes of the DMA channel and transfer coordinator supervisors in the map given to link.
  u32 channelKey = 0xFFFFFFFF;
  u32 coordinatorKey = 0xFFFFFFFF;
  // 1 makes the transfer finite.
  i32 sampleMode = 0;
  // The bulk endpoint that a USB board's transfer supervisor reserves with the transfer; the
  // supervisors over a DMA channel copy it and reserve nothing by it.
  nRSLAY100::tGeneralIdentifier endpointIdentifier;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.identifier, self.channelKey, self.coordinatorKey, self.sampleMode, self.endpointIdentifier,
           base(self));
  }
};

class tCDO_DMATransferSettings
    : public tSettings<tCDO_DMATransferSettings, "nACQRT100::tCDO_DMATransferSettings"> {
 public:
  nRSLAY100::tGeneralIdentifier identifier;
  u32 channelKey = 0xFFFFFFFF;
  u32 coordinatorKey = 0xFFFFFFFF;
  // 0 attaches to the FIFO at commit, 1 once countA reaches countB, 2 sets the FIFO's mode-2 flag.
  i32 sampleMode = 0;
  i32 countA = 0;
  i32 countB = 0;
  nRSLAY100::tGeneralIdentifier endpointIdentifier;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.identifier, self.channelKey, self.coordinatorKey, self.sampleMode, self.countA, self.countB,
           self.endpointIdentifier, base(self));
  }
};

}  // namespace nACQRT100
