#pragma once
// One entry of an analog-input channel list, as the scanning front ends program it. A record fresh
// from construction holds the values that a list reader starts each entry from.
#include "source/records/tEngineeringValue.h"

namespace nACQRT100 {

struct tAIChannelRecord : tRecordForm<tAIChannelRecord> {
  // Bit 0 is the entry flag of the entry's configuration word.
  u32 flags = 0;
  u32 word1 = 0;
  u32 word2 = 0;
  tEngineeringRange range{{-10, 0, 1}, {10, 0, 1}};
  // The two input-configuration codes; an input code of 271 marks an entry without a sample.
  i32 terminalCode = 0;
  i32 inputCode = 257;
  i32 switchFlag = 0;
  u32 word10 = 0;
  u32 rangeSelect = 0;
  u32 word12 = 0;
  u32 word13 = 0;
  i32 word14 = 4;
  u32 word15 = 0;
  u32 word16 = 0;
  u32 word17 = 0;
  i32 word18 = 0;
  tEngineeringValue value{0, 0, 1};
  i32 word21 = 42;
  i32 word22 = 0;
  nKOSVA::tVector<u32> list;

  // Field by field, engineering values by value; a pair of values that cannot be aligned counts as
  // unequal. No status is touched.
  bool operator==(const tAIChannelRecord& other) const;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.flags, self.word1, self.word2, self.range, self.terminalCode, self.inputCode, self.switchFlag,
           self.word10, self.rangeSelect, self.word12, self.word13, self.word14, self.word15, self.word16,
           self.word17, self.word18, self.value, self.word21, self.word22, self.list);
  }
};

}  // namespace nACQRT100
