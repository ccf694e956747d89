#pragma once
// Settings of the analog-input scanning front end: its channel list.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"
#include "source/records/tAIChannelList.h"

namespace nACQRT100 {

class tAIScanningFrontEndSettings
    : public tSettings<tAIScanningFrontEndSettings, "nACQRT100::tAIScanningFrontEndSettings"> {
 public:
  tAIChannelList channelList;
  nRSLAY100::tGeneralIdentifier identifier;
  // The supervisor's commit, arm, disarm and uncommit flags: 0 refuses those codes.
  u32 controlCodesSupported = 0;
  u32 word4 = 1;
  u32 word5 = 0xFFFFFFFF;
  u32 word6 = 0xFFFFFFFF;
  u32 word7 = 0xFFFFFFFF;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.channelList, self.identifier, self.controlCodesSupported, self.word4, self.word5, self.word6,
           self.word7, base(self));
  }
};

}  // namespace nACQRT100
