/*
 * Programs the board's analog-input channel list and remembers what was last sent, so that
 * unchanged settings or closed switches cost no extra time. commit sends the list-wide setting if
 * it changed and then has the base class program the list through the hooks overridden here. For a
 * list of words, prepareChannelList must come first because it empties words_; writeChannelEntry
 * then collects, and commitChannelList sends in portions. The switch variant sets its two channel
 * switches in updateBeforeCommit and waits once if one of them has just been turned on.
 */
#include "source/acqpm/zarvo/vantic/tVanticZarvoAIScanningFrontEndPrimitive.h"

#include <algorithm>

#include "source/firmware/orvfw/tAIScanningFrontEnd.h"
#include "source/toolbox/tDeadlineTimer.h"

namespace nACQPM {

namespace {

using nERTRC100::kStatusAllocationFailed;
using nORVFW::tAIScanningFrontEnd;

constexpr const char* kSource = "tVanticZarvoAIScanningFrontEndPrimitive";
constexpr u8 kChannel16 = 16, kChannel17 = 17;
constexpr u32 kTimeUnitMs = 3;

}  // namespace

void tVanticZarvoAIScanningFrontEndPrimitive::initializeUSB(
    const nACQRT100::tAIFrontEndDescription* descriptor, const tVanticPrimitiveContext& context,
    u32 requestLimit, tStatus2& status) {
  initializeFrontEnd(descriptor, status);
  // Kept unchecked here; commitChannelList rejects a limit that is too small.
  requestLimit_ = requestLimit;
  frame_.open(context.dispatcher, context.pool, status);
}

tVanticZarvoAIScanningFrontEndPrimitive::tVanticZarvoAIScanningFrontEndPrimitive(
    const nACQRT100::tAIFrontEndDescription* descriptor, const tVanticPrimitiveContext& context,
    u32 requestLimit, tStatus2& status) {
  initializeUSB(descriptor, context, requestLimit, status);
}

void tVanticZarvoAIScanningFrontEndPrimitive::commit(tStatus2& status) {
  if (status.isFatal()) return;
  if (listFailed()) status.raise(kStatusAllocationFailed);
  // An empty list has no first channel to take the setting from.
  if (status.isNotFatal() && !block_.channels.empty() && descriptor_ != nullptr &&
      descriptor_->rangeSelect != 0) {
    const u32 value = block_.channels[0].word10;
    // The remembered value starts as all ones, so a first setting of 0 also counts as a change and
    // is sent. The raw value is compared but only 0 or 1 goes out: a change from 1 to 2 sends 1
    // again.
    if (value != lastListWideSetting_) {
      const u8 setting = value != 0 ? 1 : 0;
      frame_.call<tAIScanningFrontEnd>(
          status, [&](tAIScanningFrontEnd& frontEnd, tStatus2& s) { frontEnd.callMethod08(setting, s); });
      // Kept only once the board has it, so that a retried commit sends it again.
      if (status.isNotFatal()) lastListWideSetting_ = value;
      if (status.isNotFatal() && value != 0) restartTimer(status);
    }
  }
  programChannelList(status, 0);
  // Set before the undo, so that uncommit has the last word after a failure and the primitive ends
  // in state 1.
  state_.setState2();
  undoOnError(status, [&](tStatus2& scratch) { uncommit(scratch); });
}

void tVanticZarvoAIScanningFrontEndPrimitive::refreshChannelList(tStatus2& status, u32 suppress) {
  if (status.isNotFatal() && suppress == 0) programChannelList(status, 0);
}

void tVanticZarvoAIScanningFrontEndPrimitive::arm(tStatus2& status) { waitOutSettling(status); }

// Changes only the local state; the board keeps the list it was given.
void tVanticZarvoAIScanningFrontEndPrimitive::uncommit(tStatus2& status) {
  if (status.isNotFatal()) state_.setState1();
}

void tVanticZarvoAIScanningFrontEndPrimitive::prepareChannelList(tStatus2& status, u32 /*argument*/) {
  if (status.isFatal()) return;
  // Drops the words of the previous list, which would otherwise be sent again ahead of the new
  // ones.
  words_.clear();
  if (listFailed()) status.raise(kStatusAllocationFailed);
  if (!words_.reserve(block_.channels.size()) || words_.allocationFailed())
    status.raise(kStatusAllocationFailed, nERTRC100::kComponentModule, kSource, 0);
}

void tVanticZarvoAIScanningFrontEndPrimitive::programSingleConfiguration(const std::array<u32, 6>& constants,
                                                                         u32 secondValue, u32 gainCode,
                                                                         u32 /*unused*/, tStatus2& status) {
  // The six constants fill places 0 to 5, and the second value and gain code take 6 and 7. Each is
  // cut to its low byte, so 0x1FF would go out as 0xFF.
  std::array<u8, 8> values{};
  std::transform(constants.begin(), constants.end(), values.begin(),
                 [](u32 v) { return static_cast<u8>(v); });
  values[6] = static_cast<u8>(secondValue);
  values[7] = static_cast<u8>(gainCode);
  frame_.call<tAIScanningFrontEnd>(status, [&](tAIScanningFrontEnd& frontEnd, tStatus2& s) {
    frontEnd.callMethod09(values[0], values[1], values[2], values[3], values[4], values[5], values[6],
                          values[7], s);
  });
}

// Only collects the word; commitChannelList does the sending.
void tVanticZarvoAIScanningFrontEndPrimitive::writeChannelEntry(u16 word, tStatus2& status) {
  if (status.isNotFatal()) words_.pushBack(word);
}

void tVanticZarvoAIScanningFrontEndPrimitive::commitChannelList(tStatus2& status) {
  if (status.isFatal()) return;
  // A limit of 4 leaves room for exactly one word. With 3 the division below would give 0 words
  // per request, and the modulo in the loop would divide by zero.
  if (requestLimit_ < 4) {
    status.raise(nERTRC100::kStatusInvalidRequest, nERTRC100::kComponentModule, kSource, 0);
    return;
  }
  // Two bytes of the limit are set aside and each word takes two: a limit of 64 gives 31 words.
  const std::size_t perRequest = (requestLimit_ - 2) / 2;
  nKOSVA::tVector<u16> buffer;
  if (!buffer.reserve(std::min(words_.size(), perRequest))) {
    status.raise(kStatusAllocationFailed);
    return;
  }
  const auto send = [&] {
    const std::span<const u16> words = buffer.span();
    frame_.call<tAIScanningFrontEnd>(
        status, [&](tAIScanningFrontEnd& frontEnd, tStatus2& s) { frontEnd.callMethod10(words, s); });
    // Emptied even when the request failed, and only after the call, because the span points into
    // the buffer.
    buffer.clear();
  };
  frame_.call<tAIScanningFrontEnd>(
      status, [](tAIScanningFrontEnd& frontEnd, tStatus2& s) { frontEnd.callMethod11(s); });
  for (std::size_t i = 0; i < words_.size() && status.isNotFatal(); ++i) {
    buffer.pushBack(words_[i]);
    // Sends each time a portion is full. With 31 words per request, 70 words go out after indexes
    // 30 and 61, and the remaining 8 follow after the loop.
    if (i % perRequest == perRequest - 1) send();
  }
  if (!buffer.empty()) send();
  // Not sent once an earlier request has failed. An empty list still gets methods 11 and 12, with
  // no words between them.
  frame_.call<tAIScanningFrontEnd>(
      status, [](tAIScanningFrontEnd& frontEnd, tStatus2& s) { frontEnd.callMethod12(s); });
}

void tVanticZarvoAIScanningFrontEndSwitchPrimitive::updateBeforeCommit(tStatus2& status) {
  if (status.isFatal()) return;
  bool waitDue = false;
  for (const nACQRT100::tAIChannelRecord& record : block_.channels) {
    if (listFailed()) {
      status.raise(kStatusAllocationFailed);
      return;
    }
    const u8 channel = static_cast<u8>(record.inputCode);
    // The test looks at the whole input code, not the byte cut from it, so a larger code cannot
    // pass for 16 or 17.
    if (record.inputCode != kChannel16 && record.inputCode != kChannel17) continue;
    const u8 on = record.switchFlag == 1 ? 1 : 0;
    frame_.call<tAIScanningFrontEnd>(
        status, [&](tAIScanningFrontEnd& frontEnd, tStatus2& s) { frontEnd.callMethod13(channel, on, s); });
    u32& last = channel == kChannel16 ? lastSwitch16_ : lastSwitch17_;
    // Only a change from off to on calls for a wait. Both switches count as off at first, so the
    // first one turned on waits too.
    if (last == 0 && on == 1) waitDue = true;
    last = on;
  }
  // One wait after the loop covers both switches: turning on 16 and 17 together costs 182 ms, not
  // 364.
  if (!waitDue) return;
  nACQRT100::tDeadlineTimer settling;
  i32 code = 0;
  settling.setTimeout(kSwitchSettlingMs, kTimeUnitMs, &code);
  settling.start(&code);
  settling.sleepUntilExpired(&code);
  // The timer calls report through a code, and a negative one becomes the status's error.
  if (code < 0) status.raise(code);
}

}  // namespace nACQPM
