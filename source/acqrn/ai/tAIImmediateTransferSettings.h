#pragma once
// Settings of the analog-input immediate and immediate-DMA transfers.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tAIImmediateTransferSettings
    : public tSettings<tAIImmediateTransferSettings, "nACQRT100::tAIImmediateTransferSettings"> {
 public:
  // Nonzero registers a socket listener at commit; the immediate-DMA transfer also checks a mapping
  // request against it. Only its low 32 bits travel.
  u64 primitiveConfig = 0;
  // Nonzero stamps each read with the current time.
  u32 readOption1 = 1;
  u32 readOption2 = 0;
  u32 readParameterA = 100;
  u32 readParameterB = 0;
  u32 readOption3 = 0;
  // How a read waits for data: 0 not at all, 1 polling, 2 through the socket listener, 3 polling
  // and yielding.
  u32 readBufferKind = 1;
  u32 readTimeoutValue = 0xFFFFFFFF;
  u32 readTimeoutUnit = 4;
  u32 word10 = 0;
  u32 word11 = 0;
  u32 word12 = 0;
  u32 word13 = 0;
  u32 word14 = 0;
  u32 schedulerActionSupervisorKey = 0xFFFFFFFF;
  u32 word16 = 0;
  // The sample interval of the time stamps, in the platform's absolute-time format.
  tFixedPoint128 timeIncrement;
  u32 word21 = 1;
  u32 word22 = 0;
  u32 word23 = 0;
  // Nonzero registers neither the done nor the error event.
  u32 eventsInhibit = 0;
  nRSLAY100::tGeneralIdentifier identifier;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(as<u32>(self.primitiveConfig), self.readOption1, self.readOption2, self.readParameterA,
           self.readParameterB, self.readOption3, self.readBufferKind, self.readTimeoutValue,
           self.readTimeoutUnit, self.word10, self.word11, self.word12, self.word13, self.word14,
           self.schedulerActionSupervisorKey, self.word16, self.timeIncrement, self.word21, self.word22,
           self.word23, self.eventsInhibit, self.identifier, base(self));
  }
};

}  // namespace nACQRT100
