#pragma once
// The output timing record of the USB boards' analog-output timing controller, which sends its values
// in the commit, arm and start requests of its firmware object.
#include "source/records/itemStream.h"

namespace nACQRT100 {

struct tOutputTimingConfig : tRecordForm<tOutputTimingConfig> {
  // Replaced while the output runs; sent as value - 1.
  u32 runtimeValue = 0;
  u32 firstIterationCount = 0;
  u32 iterationCount = 0;
  u32 iterations = 0;
  i32 item5 = 0;
  i32 item6 = 1;
  i32 item7 = 1;
  i32 item8 = 0;
  i32 item9 = 1;
  i32 item10 = 0;
  u32 item11 = 2;
  i32 item12 = 0;
  i32 item13 = 0;
  i32 item14 = 0;
  u32 item15 = 1;
  i32 item16 = 0;
  u32 item17 = 0;
  // One byte per element goes to the firmware.
  nKOSVA::tVector<u32> channels;
  u32 startArgument = 1;
  u32 item20 = 0;
  u32 item21 = 0;
  u32 item22 = 0;
  u64 item23 = 0;
  u32 item24 = 0;
  i32 item25 = 0;
  u32 item26 = 0;
  u32 item27 = 0;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.runtimeValue, self.firstIterationCount, self.iterationCount, self.iterations, self.item5,
           self.item6, self.item7, self.item8, self.item9, self.item10, self.item11, self.item12, self.item13,
           self.item14, self.item15, self.item16, self.item17, self.channels, self.startArgument, self.item20,
           self.item21, self.item22, self.item23, self.item24, self.item25, self.item26, self.item27);
  }
};

}  // namespace nACQRT100
