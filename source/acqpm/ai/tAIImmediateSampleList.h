#pragma once
// What an on-demand read of a scanning front end's list takes from it: the count of its channel
// records, and the samples of one scan.
#include "platform/ertrc/tStatus2.h"
#include "source/records/tAIChannelList.h"
#include "source/records/tAITimingConfig.h"

namespace nACQPM {

struct tAIImmediateSampleList {
  // Channel records with this input source take no sample.
  static constexpr i32 kInputWithoutSample = 271;

  // The records the list holds, whatever the status: -50352 while its allocation has failed, -50175
  // when they do not count in 32 bits; an existing error stays.
  static u64 getCount(const nACQRT100::tAIChannelList& list, tStatus2& status) {
    if (list.channels.allocationFailed() && status.isNotFatal())
      status.raise(nERTRC100::kStatusAllocationFailed, nERTRC100::kComponentModule, "tAIImmediateSampleList",
                   0);
    const u64 count = list.channels.size();
    if (count > 0xFFFFFFFFu && status.isNotFatal())
      status.raise(nERTRC100::kStatusCountTooLarge, nERTRC100::kComponentModule, "tAIImmediateSampleList", 0);
    return count;
  }

  // The samples of one scan: each record that takes a sample adds the timing record's samples per
  // channel. -50175 when that does not fit 32 bits; 0 under an error.
  static u32 samplesPerScan(const nACQRT100::tAIChannelList& list, const nACQRT100::tAITimingConfig& timing,
                            tStatus2& status) {
    getCount(list, status);
    u64 samples = 0;
    for (const nACQRT100::tAIChannelRecord& record : list.channels)
      if (record.inputCode != kInputWithoutSample) samples += timing.samplesPerChannel;
    if (samples > 0xFFFFFFFFu && status.isNotFatal())
      status.raise(nERTRC100::kStatusCountTooLarge, nERTRC100::kComponentModule, "tAIImmediateSampleList", 0);
    return status.isFatal() ? 0 : static_cast<u32>(samples);
  }
};

}  // namespace nACQPM
