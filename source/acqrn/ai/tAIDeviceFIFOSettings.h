#pragma once
// Settings of the analog-input device FIFO; the six values go to the primitive as one block.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tAIDeviceFIFOSettings : public tSettings<tAIDeviceFIFOSettings, "nACQRT100::tAIDeviceFIFOSettings"> {
 public:
  i32 fifoMode = 0;
  // 0 none, 1 half the FIFO, 2 all of it.
  i32 threshold = 0;
  u32 word3 = 1;
  u32 word4 = 0;
  u32 word5 = 0;
  // The block size of FIFO reads; 0xFFFFFFFF takes the board's.
  u32 blockSize = 0xFFFFFFFF;
  nRSLAY100::tGeneralIdentifier identifier;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.fifoMode, self.threshold, self.word3, self.word4, self.word5, self.blockSize, self.identifier,
           base(self));
  }
};

}  // namespace nACQRT100
