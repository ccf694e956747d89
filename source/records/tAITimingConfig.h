#pragma once
// The analog-input timing record: 24 values of its own external form, the block-present flag and the
// 24-word trigger block, which its holder streams after it. A block word of -1 stands for a value
// not given, which the timing primitive chooses when it takes the block.
#include <array>

#include "source/records/itemStream.h"

namespace nACQRT100 {

struct tAITriggerBlock {
  std::array<i32, 24> words{0,  -1, 0,  0, -1, -1, -1, 0,  -1, -1, -1, 0,
                            -1, 0,  -1, 1, 0,  -1, -1, -1, 0,  -1, -1, -1};

  bool operator==(const tAITriggerBlock&) const = default;
  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.words);
  }
};

struct tAITimingConfig : tRecordForm<tAITimingConfig> {
  // Only whether it is 0 counts: a socket listener is registered at commit when it is not.
  u64 socketTag = 0;
  // 1 to 3 select the start strobe and how much of the timing commit programs.
  i32 startMode = 0;
  u32 item3 = 0;
  u32 item4 = 0;
  i32 item5 = 0;
  // 1 or 2: the counting listener the primitive adds at commit.
  i32 listenerKind = 0;
  u32 sampleIntervalFirst = 0;
  u32 sampleIntervalSecond = 0;
  // What the sample counter hands on.
  u32 sampleCounterValue = 0;
  u32 sampleIntervalEnable = 1;
  u32 convertFirst = 0;
  u32 convertSecond = 0;
  u32 item13 = 0;
  i32 item14 = 0;
  // Samples that each sampled channel adds to a scan; loaded as the divisor.
  u32 samplesPerChannel = 1;
  u32 item16 = 0;
  // What the start counter hands on.
  u32 startCounterValue = 0;
  // 2 makes the acquisition counted at start mode 3.
  i32 convertMode = 1;
  u32 postTriggerCount = 0;
  u32 preTriggerCount = 0;
  u32 item21 = 0;
  u32 item22 = 0;
  u32 item23 = 0;
  u16 item24 = 0;
  // Whether the primitive takes the trigger block.
  u32 blockPresent = 0;
  tAITriggerBlock block;

  bool operator==(const tAITimingConfig&) const = default;
  // The block's own writer and reader; nothing with an error status.
  void writeBlock(iObjectWriter& writer, i32& status) const { writeItems(block, writer, status); }
  void readBlock(iObjectReader& reader, i32& status) { readItems(block, reader, status); }

  // Items 1 to 24 only: the holder streams blockPresent and the block after them.
  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.socketTag, self.startMode, self.item3, self.item4, self.item5, self.listenerKind,
           self.sampleIntervalFirst, self.sampleIntervalSecond, self.sampleCounterValue,
           self.sampleIntervalEnable, self.convertFirst, self.convertSecond, self.item13, self.item14,
           self.samplesPerChannel, self.item16, self.startCounterValue, self.convertMode,
           self.postTriggerCount, self.preTriggerCount, self.item21, self.item22, self.item23, self.item24);
  }
};

}  // namespace nACQRT100
