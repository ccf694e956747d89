#include "source/records/tAIChannelRecord.h"

namespace nACQRT100 {
namespace {

bool sameValue(const tEngineeringValue& a, const tEngineeringValue& b) {
  tStatus2 scratch;
  const bool equal = a.equalTo(b, scratch);
  return equal && scratch.isSuccess();
}

}  // namespace

bool tAIChannelRecord::operator==(const tAIChannelRecord& other) const {
  return flags == other.flags && word1 == other.word1 && word2 == other.word2 &&
         sameValue(range.low, other.range.low) && sameValue(range.high, other.range.high) &&
         terminalCode == other.terminalCode && inputCode == other.inputCode &&
         switchFlag == other.switchFlag && word10 == other.word10 && rangeSelect == other.rangeSelect &&
         word12 == other.word12 && word13 == other.word13 && word14 == other.word14 &&
         word15 == other.word15 && word16 == other.word16 && word17 == other.word17 &&
         word18 == other.word18 && sameValue(value, other.value) && word21 == other.word21 &&
         word22 == other.word22 && list == other.list;
}

}  // namespace nACQRT100
