#pragma once
// The channel list of a scanning front end, one record per entry in scan order.
#include "source/records/tAIChannelRecord.h"

namespace nACQRT100 {

struct tAIChannelList : tRecordForm<tAIChannelList> {
  nKOSVA::tVector<tAIChannelRecord> channels;
  i32 word0 = 0;
  // In time unit 1: the settling time-out the front end waits after programming the list.
  u32 settlingTime = 0;
  u32 word2 = 0;
  u32 word3 = 0;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.channels, self.word0, self.settlingTime, self.word2, self.word3);
  }
};

}  // namespace nACQRT100
