/*
 * Checks what the scanning front end primitive sends to a simulated USB board when a channel list
 * is committed. A list normally goes out as method 11, one or more method 10 requests holding the
 * channel words, and method 12; method 8 goes ahead of them when the list-wide setting has to
 * change. The tests set a list, commit it and read the board's log, with requests made to fail or
 * limits made too small to see which state remains. The last test covers the variant that also
 * sets switches with method 13 and waits on a manual clock.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/kosva/tClock.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAIScanningFrontEndPrimitive.h"
#include "tests/acqpm/usbPrimitiveBoard.h"

namespace nTest {
namespace {

using nACQPM::tVanticZarvoAIScanningFrontEndPrimitive;
using nACQPM::tVanticZarvoAIScanningFrontEndSwitchPrimitive;
using nACQRT100::tAIChannelList;
using nACQRT100::tAIChannelRecord;
using nSim::tUsbAnswer;

constexpr u16 kFrontEnd = 0x0312;
constexpr i32 kBoardError = -200361;

// Range table B; the list-wide setting is taken.
const nACQRT100::tAIFrontEndDescription kDescription{0, 16, 0, 1, nACQRT100::tFrontEndCaps::b, 0};
// Differs from the description above only in the fourth value, 0 in place of 1, which is what
// keeps method 8 from being sent.
const nACQRT100::tAIFrontEndDescription kNoSetting{0, 16, 0, 0, nACQRT100::tFrontEndCaps::b, 0};

// All records are alike; a test that needs channels to differ edits the returned list before
// setting it.
tAIChannelList listOf(u32 count, i32 inputCode = 3, u32 setting = 0) {
  tAIChannelList list;
  for (u32 i = 0; i < count; ++i) {
    tAIChannelRecord record;
    record.terminalCode = 257;
    record.inputCode = inputCode;
    record.word10 = setting;
    list.channels.pushBack(record);
  }
  return list;
}

// Bytes of the method-10 requests, in order.
std::vector<std::size_t> wordRequestSizes(tUsbPrimitiveBoard& usb) {
  std::vector<std::size_t> sizes;
  for (const auto& request : usb.board.calls())
    if (request.method == 10) sizes.push_back(request.arguments.size());
  return sizes;
}

TEST(VanticAIScanningFrontEnd, TheListGoesOutInRequestsTheDeviceTakes) {
  struct tCase {
    u32 channels;
    const char* sent;
    std::vector<std::size_t> sizes;  // a u16 count, then the words
  };
  // The limit of 52 bytes holds the 2-byte count and 25 words of 2 bytes. So 60 channels split
  // into 25, 25 and 10 words, which makes 52, 52 and 2 + 20 = 22 bytes, while 25 channels fill one
  // request exactly.
  const tCase cases[] = {
      {60, "11 10 10 10 12", {52, 52, 22}},
      {25, "11 10 12", {52}},
      {1, "11 10 12", {4}},
  };
  for (const tCase& c : cases) {
    tUsbPrimitiveBoard usb;
    tStatus2 status;
    tVanticZarvoAIScanningFrontEndPrimitive frontEnd(&kNoSetting, usb.context, 52, status);
    frontEnd.setChannelList(listOf(c.channels), status);
    frontEnd.commit(status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(frontEnd.state(), 2u);
    EXPECT_EQ(usb.methods(kFrontEnd), c.sent) << c.channels;
    EXPECT_EQ(wordRequestSizes(usb), c.sizes) << c.channels;
    // Programmed again only when the counters are not loaded.
    usb.board.clearLog();
    frontEnd.refreshChannelList(status, 1);
    EXPECT_TRUE(usb.board.calls().empty());
    frontEnd.refreshChannelList(status, 0);
    EXPECT_EQ(usb.methods(kFrontEnd), c.sent);
    frontEnd.arm(status);
    // Uncommit is called straight from the armed state, with no disarm between, and must still end
    // in state 1.
    frontEnd.uncommit(status);
    EXPECT_EQ(frontEnd.state(), 1u);
  }

  // A single-channel configuration is one request: the six constants, then the range's second and
  // first code (table B, 5 V: 0 and 2).
  tUsbPrimitiveBoard usb;
  tStatus2 status;
  tVanticZarvoAIScanningFrontEndPrimitive frontEnd(&kNoSetting, usb.context, 52, status);
  // Three channels with these codes still make one method 9 request, in place of the 11, 10, 12
  // sequence.
  tAIChannelList single = listOf(3, 257);
  for (tAIChannelRecord& record : single.channels) {
    record.terminalCode = 275;
    record.range = {{-5, 0, 1}, {5, 0, 1}};
  }
  frontEnd.setChannelList(single, status);
  frontEnd.commit(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(usb.methods(kFrontEnd), "9");
  EXPECT_EQ(usb.board.calls()[0].arguments, (std::vector<u8>{0, 0, 0, 6, 5, 7, 0, 2}));

  // A limit with no room for a word is refused.
  tUsbPrimitiveBoard small;
  // Of 3 bytes the count takes 2, and the 1 left cannot hold a 2-byte word. The commit must find
  // this out before method 11, so that the board is not left with a list that was begun and never
  // ended.
  tVanticZarvoAIScanningFrontEndPrimitive narrow(&kNoSetting, small.context, 3, status);
  narrow.setChannelList(listOf(2), status);
  narrow.commit(status);
  EXPECT_EQ(status.getCode(), -50150);
  EXPECT_EQ(narrow.state(), 1u);
  EXPECT_TRUE(small.board.calls().empty());
}

TEST(VanticAIScanningFrontEnd, TheListWideSettingIsSentWhenItChangesAndKeptOnlyOnceTheBoardHasIt) {
  tUsbPrimitiveBoard usb;
  tStatus2 status;
  tVanticZarvoAIScanningFrontEndPrimitive frontEnd(&kDescription, usb.context, 52, status);
  frontEnd.setChannelList(tAIChannelList{}, status);
  frontEnd.commit(status);  // an empty list: no first channel, nothing sent
  EXPECT_EQ(usb.methods(kFrontEnd), "");

  // The setting is 0 here, yet the first commit sends it: nothing has been sent before, so even 0
  // counts as a change. The second commit repeats the list but not method 8.
  frontEnd.setChannelList(listOf(1, 3, 0), status);
  frontEnd.commit(status);
  frontEnd.commit(status);
  EXPECT_EQ(usb.methods(kFrontEnd), "8 11 10 12 11 10 12");
  EXPECT_EQ(usb.board.calls()[0].arguments, std::vector<u8>{0});

  usb.board.clearLog();
  frontEnd.setChannelList(listOf(1, 3, 7), status);
  // The failing method 8 ends the commit before method 11, so no list is programmed under the
  // wrong setting.
  usb.board.answerNext(kFrontEnd, 8, tUsbAnswer::error, kBoardError);
  tStatus2 failed;
  frontEnd.commit(failed);
  EXPECT_EQ(failed.getCode(), kBoardError);
  EXPECT_EQ(frontEnd.state(), 1u);
  tStatus2 retry;
  // The retry must send method 8 again. Had the failed commit remembered the new setting, this one
  // would see no change and the board would keep the old value.
  frontEnd.commit(retry);
  EXPECT_EQ(retry.getCode(), 0);
  EXPECT_EQ(usb.methods(kFrontEnd), "8 8 11 10 12");
  // Entry 0 is the failed request and entry 1 the retry. The record's 7 goes out as the single
  // byte 1.
  EXPECT_EQ(usb.board.calls()[1].arguments, std::vector<u8>{1});

  // A board that takes no list-wide setting never hears of it.
  tUsbPrimitiveBoard plain;
  tVanticZarvoAIScanningFrontEndPrimitive noSetting(&kNoSetting, plain.context, 52, status);
  noSetting.setChannelList(listOf(1, 3, 7), status);
  noSetting.commit(status);
  EXPECT_EQ(plain.methods(kFrontEnd), "11 10 12");
}

TEST(VanticAIScanningFrontEnd, TheSwitchVariantSetsChannels16And17AndWaitsForASwitchThatCloses) {
  // The wait runs on this clock, so the test can measure it without real time passing. The
  // override is declared after the clock and is therefore destroyed before it.
  nKOSVA::tManualClock clock;
  nKOSVA::tClockOverride override(clock);
  tUsbPrimitiveBoard usb;
  tStatus2 status;
  tVanticZarvoAIScanningFrontEndSwitchPrimitive frontEnd(&kNoSetting, usb.context, 52, status);
  // The middle channel keeps input code 3 and must cause no request. Of the other two only channel
  // 16 has its switch flag set, so one switch closes and the other request carries 0.
  tAIChannelList list = listOf(3);
  list.channels[0].inputCode = 16;
  list.channels[0].switchFlag = 1;
  list.channels[2].inputCode = 17;
  frontEnd.setChannelList(list, status);

  const u64 before = clock.nowNs();
  frontEnd.updateBeforeCommit(status);
  // At least the switch's time; the timebase may add its one step.
  EXPECT_GE(clock.nowNs() - before, 182'000'000u);
  EXPECT_LE(clock.nowNs() - before, 183'000'000u);
  EXPECT_EQ(usb.methods(kFrontEnd), "13 13");
  EXPECT_EQ(usb.board.calls()[0].arguments, (std::vector<u8>{16, 1}));
  EXPECT_EQ(usb.board.calls()[1].arguments, (std::vector<u8>{17, 0}));

  const u64 again = clock.nowNs();
  // The switch requests are repeated on every update; only the wait depends on whether a switch
  // newly closes.
  frontEnd.updateBeforeCommit(status);
  EXPECT_EQ(clock.nowNs(), again);  // already closed: no wait
  EXPECT_EQ(usb.methods(kFrontEnd), "13 13 13 13");
  EXPECT_EQ(status.getCode(), 0);

  // The plain front end has no switches.
  tVanticZarvoAIScanningFrontEndPrimitive plain(&kNoSetting, usb.context, 52, status);
  plain.setChannelList(list, status);
  usb.board.clearLog();
  plain.updateBeforeCommit(status);
  EXPECT_TRUE(usb.board.calls().empty());
}

}  // namespace
}  // namespace nTest
