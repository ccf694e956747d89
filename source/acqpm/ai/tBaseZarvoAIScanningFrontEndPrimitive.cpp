/*
 * Turns a channel list into 16-bit configuration words, or into one single-channel configuration
 * when the first record matches a mode. programChannelList has the derived class prepare the list,
 * tries the modes, and otherwise looks up, decodes and writes the records in list order before it
 * commits. The generation and capability table used for this are set by initializeFrontEnd, which
 * therefore has to run first. Successful programming starts the settling timer, and
 * waitOutSettling later sleeps on that same timer.
 */
#include "source/acqpm/ai/tBaseZarvoAIScanningFrontEndPrimitive.h"

namespace nACQPM {

namespace {

constexpr u32 kTimeUnitNs = 1;

// A 274 head with input 0 or 8 needs a list of exactly one record; 275 with 257 also accepts a
// longer list, of which only the head is configured.
constexpr tSingleChannelMode kSingleChannelModes[] = {
    {274, 0, true, {0, 1, 2, 6, 7, 7}},
    {274, 8, true, {0, 1, 3, 6, 7, 7}},
    {275, 257, false, {0, 0, 0, 6, 5, 7}},
};

// The codes of the input-configuration pairs that are no channel number: by second code, its
// configuration code and the channel code of each first code it accepts.
struct tInputRule {
  i32 inputCode = 0;
  u32 configurationCode = 0;
  // Unused pairs stay {0, 0}, which is why the decoder must not match a first code of 0.
  std::array<std::pair<i32, u16>, 4> channels{};
};
constexpr tInputRule kInputRules[] = {
    {257, 0, {{{257, 1}, {264, 6}, {265, 7}, {274, 11}}}},
    {263, 0, {{{257, 5}, {274, 10}}}},
    {266, 5, {{{257, 4}}}},
    {267, 5, {{{268, 8}}}},
    {269, 5, {{{270, 12}}}},
    {271, 7, {{{271, 0}}}},
    {272, 0, {{{257, 12}}}},
    {273, 0, {{{257, 13}}}},
    {274, 0, {{{257, 14}, {274, 9}}}},
    {300, 0, {{{256, 2}}}},
    {301, 0, {{{256, 3}}}},
    {302, 0, {{{256, 18}}}},
    {303, 0, {{{256, 19}}}},
};

// Only negative codes are raised, and not over a status that is already fatal.
void raiseCode(i32 code, tStatus2& status) {
  if (code < 0 && status.isNotFatal()) status.raise(code);
}

}  // namespace

u32 tBaseZarvoAIScanningFrontEndPrimitive::generationOf(const nACQRT100::tAIFrontEndDescription* descriptor) {
  if (descriptor == nullptr || descriptor->channelCount < 65) return 1;
  return descriptor->caps == nACQRT100::tFrontEndCaps::d ? 2 : 3;
}

// For channel code 70, gain code 1 and zeros elsewhere, the low six bits hold 6. Generation 2
// moves channel bit 6 to gain bit 1, so the gain becomes 3 and the word 0x0606; generation 3 keeps
// gain 1 and sets bit 12, giving 0x1206.
u16 tBaseZarvoAIScanningFrontEndPrimitive::configurationWord(u32 entryFlag, u32 channelCode,
                                                             u32 configurationCode, u32 gainCode,
                                                             u32 secondValue, u32 generation) {
  // The second generation carries channel bits 6 and 7 in gain bits 1 and 2, the third bit 6 in bit 12.
  const u32 gain = generation == 2 ? (gainCode & 0xFFFD) | ((channelCode >> 5) & 0x7FE) : gainCode;
  // Generation 3 drops secondValue, as channel bit 6 takes its place.
  const u32 bit12 = generation == 3 ? (channelCode >> 6) & 1 : secondValue & 1;
  return static_cast<u16>((channelCode & 0x3F) | (configurationCode & 7) << 6 | (gain & 7) << 9 |
                          bit12 << 12 | (entryFlag & 1) << 14);
}

void tBaseZarvoAIScanningFrontEndPrimitive::initializeFrontEnd(
    const nACQRT100::tAIFrontEndDescription* descriptor, tStatus2& status) {
  initialize(descriptor, status);
  generation_ = generationOf(descriptor);
  caps_ = descriptor != nullptr ? nACQRT100::tAIFrontEndCaps::forKind(descriptor->caps) : nullptr;
}

std::span<const tSingleChannelMode> tBaseZarvoAIScanningFrontEndPrimitive::singleChannelModes() const {
  return kSingleChannelModes;
}

void tBaseZarvoAIScanningFrontEndPrimitive::lookup(const nACQRT100::tAIChannelRecord& record, u16& gainCode,
                                                   u16& secondValue, tStatus2& status) const {
  nACQRT100::tAIFrontEndCaps::lookup(caps_, &record.range, gainCode, secondValue, status);
}

void tBaseZarvoAIScanningFrontEndPrimitive::decodeInputConfiguration(
    const nACQRT100::tAIChannelRecord& record, u32& configurationCode, u16& channelCode) const {
  const i32 first = record.terminalCode;
  const i32 second = record.inputCode;
  for (const tInputRule& rule : kInputRules) {
    if (rule.inputCode != second) continue;
    configurationCode = rule.configurationCode;
    for (const auto& [terminal, code] : rule.channels) {
      // Second code 257 with first code 264 gives channel code 6; with a first code the rule
      // lacks, the configuration is set but the channel code stays as it was.
      if (terminal == first && terminal != 0) channelCode = code;
    }
    return;
  }
  channelCode = static_cast<u16>(second);
  // Input 3 stays 3, while input 4 becomes 8.
  if (shiftsUpperBank() && second >= 4) channelCode = static_cast<u16>(second + 4);
  if (first == 257) {
    configurationCode = 3;
  } else if (first == 264 || first == 265) {
    configurationCode = 2;
  } else if (descriptor_ != nullptr && descriptor_->flags != 0 &&
             static_cast<i64>(first) == static_cast<i64>(second) + descriptor_->channelOffset) {
    // With a channel offset of 8, input 2 paired with terminal 10 lands here; the 64-bit sum
    // cannot overflow.
    configurationCode = 1;
  }
}

void tBaseZarvoAIScanningFrontEndPrimitive::programChannelList(tStatus2& status, u32 argument) {
  if (status.isFatal()) return;
  prepareChannelList(status, argument);
  if (listFailed() && status.isNotFatal()) status.raise(nERTRC100::kStatusAllocationFailed);
  // An empty list writes no words and does not start the timer.
  if (status.isFatal() || block_.channels.empty()) return;

  const nACQRT100::tAIChannelRecord& head = block_.channels[0];
  for (const tSingleChannelMode& mode : singleChannelModes()) {
    if (mode.terminalCode != head.terminalCode || mode.inputCode != head.inputCode) continue;
    if (mode.oneChannelOnly && block_.channels.size() != 1) {
      status.raise(nERTRC100::kStatusSingleChannelModeList);
      return;
    }
    u16 gainCode = 0, secondValue = 0;
    lookup(head, gainCode, secondValue, status);
    programSingleConfiguration(mode.constants, secondValue, gainCode, 0, status);
    restartTimer(status);
    return;
  }

  beginChannelEntries(status);
  // Every list starts from codes of 0, so that a first record no rule decodes writes no stale codes.
  u32 configurationCode = 0;
  u16 channelCode = 0;
  for (const nACQRT100::tAIChannelRecord& record : block_.channels) {
    u16 gainCode = 0, secondValue = 0;
    lookup(record, gainCode, secondValue, status);
    // A failed lookup leaves before this record's word is written and before the commit.
    if (status.isFatal()) return;
    decodeInputConfiguration(record, configurationCode, channelCode);
    writeChannelEntry(
        configurationWord(record.flags, channelCode, configurationCode, gainCode, secondValue, generation_),
        status);
  }
  commitChannelList(status);
  if (status.isNotFatal()) restartTimer(status);
}

void tBaseZarvoAIScanningFrontEndPrimitive::waitOutSettling(tStatus2& status) {
  if (status.isFatal() || !timer_.isRunning()) return;
  i32 code = 0;
  timer_.sleepUntilExpired(&code);
  raiseCode(code, status);
}

void tBaseZarvoAIScanningFrontEndPrimitive::restartTimer(tStatus2& status) {
  if (status.isFatal()) return;
  timer_.reset();
  i32 code = 0;
  timer_.setTimeout(block_.settlingTime, kTimeUnitNs, &code);
  // The timer starts only if its time-out was accepted.
  if (code >= 0) timer_.start(&code);
  raiseCode(code, status);
}

}  // namespace nACQPM
