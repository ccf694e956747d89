// The scanning front end on the virtual PCI board: the capability tables, the words of a channel list
// and the single-channel modes as literal traces, the range select, and the edits of one channel.
#include <gtest/gtest.h>

#include "platform/kosva/memory.h"

#include "source/acqpm/zarvo/ai/tAIScanningFrontEndPrimitive.h"
#include "tests/acqpm/zarvoBoard.h"

using nACQPM::tAIScanningFrontEndPrimitive;
using nACQPM::tBaseZarvoAIScanningFrontEndPrimitive;
using nACQRT100::tAIChannelRecord;
using nACQRT100::tAIFrontEndCaps;
using nACQRT100::tAIFrontEndDescription;
using nACQRT100::tEngineeringRange;
using nACQRT100::tFrontEndCaps;
using nACQSIM::tAccess;
using nACQTEST::kFlush;
using nACQTEST::tZarvoBoard;
using nACQTEST::w16;
using nACQTEST::w32;
using nACQTEST::w8;
using nERTRC100::tStatus2;

namespace {

tEngineeringRange millivolts(i32 mv) { return {{-mv, -3, 1}, {mv, -3, 1}}; }

tAIChannelRecord channel(i32 terminal, i32 input, tEngineeringRange range, u32 flags = 0) {
  tAIChannelRecord record;
  record.terminalCode = terminal;
  record.inputCode = input;
  record.range = range;
  record.flags = flags;
  return record;
}

const tAccess kListClear = w16(0x1A4, 1), kConfigStrobe = w16(0x110, 0x0004);

class tFrontEndTest : public tZarvoBoard {
 protected:
  tAIScanningFrontEndPrimitive& frontEnd(tFrontEndCaps caps,
                                         std::initializer_list<tAIChannelRecord> records) {
    description_.caps = caps;
    primitive_.emplace(&description_, *resources_, status_);
    nACQRT100::tAIChannelList list;
    for (const tAIChannelRecord& record : records) list.channels.pushBack(record);
    primitive_->setChannelList(list, status_);
    board_.clearLog();
    return *primitive_;
  }

  tAIFrontEndDescription description_{0, 16, 0, 0, tFrontEndCaps::b, 0};
  std::optional<tAIScanningFrontEndPrimitive> primitive_;
};

}  // namespace

TEST(FrontEndCaps, LookUpGainCodesByRangeEndToEnd) {
  struct tCase {
    tFrontEndCaps kind = tFrontEndCaps::none;
    tEngineeringRange range;
    i32 code = 0;
    u16 gain = 0;
  };
  const tCase cases[] = {
      {tFrontEndCaps::c, {{-10, 0, 1}, {10, 0, 1}}, 0, 0},
      {tFrontEndCaps::b, millivolts(2000), 0, 3},
      {tFrontEndCaps::a, millivolts(200), 0, 5},
      {tFrontEndCaps::d, millivolts(1000), 0, 4},
      {tFrontEndCaps::c, millivolts(2000), -50150, 99},
      {tFrontEndCaps::none, millivolts(5000), -223749, 99},
  };
  for (const tCase& c : cases) {
    tStatus2 status;
    u16 gain = 99, second = 99;
    tAIFrontEndCaps::lookup(tAIFrontEndCaps::forKind(c.kind), &c.range, gain, second, status);
    EXPECT_EQ(status.getCode(), c.code);
    EXPECT_EQ(gain, c.gain);
  }
  EXPECT_NE(tAIFrontEndCaps::forKind(tFrontEndCaps::c), tAIFrontEndCaps::forKind(tFrontEndCaps::d));
}

TEST(FrontEndWords, PackByGeneration) {
  EXPECT_EQ(tBaseZarvoAIScanningFrontEndPrimitive::configurationWord(0, 0x4A, 0, 4, 0, 2), 0x0C0A);
  EXPECT_EQ(tBaseZarvoAIScanningFrontEndPrimitive::configurationWord(0, 0x45, 0, 0, 0, 3), 0x1005);
  EXPECT_EQ(tBaseZarvoAIScanningFrontEndPrimitive::configurationWord(1, 3, 5, 7, 1, 1), 0x5F43);
  const tAIFrontEndDescription d80{0, 80, 0, 1, tFrontEndCaps::d, 0}, b80{0, 80, 0, 1, tFrontEndCaps::b, 0},
      b16{0, 16, 0, 1, tFrontEndCaps::d, 0};
  EXPECT_EQ(tBaseZarvoAIScanningFrontEndPrimitive::generationOf(&d80), 2u);
  EXPECT_EQ(tBaseZarvoAIScanningFrontEndPrimitive::generationOf(&b80), 3u);
  EXPECT_EQ(tBaseZarvoAIScanningFrontEndPrimitive::generationOf(&b16), 1u);
}

TEST_F(tFrontEndTest, AScanListWritesOneWordPerChannelInOrderThenStrobes) {
  tAIScanningFrontEndPrimitive& fe =
      frontEnd(tFrontEndCaps::b, {channel(257, 0, millivolts(10000)), channel(257, 1, millivolts(5000), 1),
                                  channel(264, 2, millivolts(100))});
  fe.commit(status_);
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_EQ(fe.state(), 2u);
  EXPECT_EQ(logWithFlushes(),
            (std::vector<tAccess>{kListClear, w16(0x5E, 0x02C0), kFlush, w16(0x5E, 0x44C1), kFlush,
                                  w16(0x5E, 0x0E82), kFlush, kConfigStrobe, kFlush}));
  EXPECT_TRUE(fe.settlingTimer().isRunning());
  fe.arm(status_);
  fe.disarm(status_);
  fe.uncommit(status_);
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_EQ(fe.state(), 1u);
  fe.start(status_);
  EXPECT_EQ(status_.getCode(), -50256);
}

TEST_F(tFrontEndTest, CodesNoRuleSetsCarryOverWithinAListAndStartAtZeroForEach) {
  // The second record sets no configuration code: it keeps the first record's 2.
  tAIScanningFrontEndPrimitive& fe =
      frontEnd(tFrontEndCaps::b, {channel(264, 2, millivolts(10000)), channel(5, 3, millivolts(10000))});
  fe.commit(status_);
  fe.uncommit(status_);
  // A list whose first record sets no configuration code, and whose second sets no channel code.
  nACQRT100::tAIChannelList next;
  next.channels.pushBack(channel(5, 3, millivolts(10000)));
  next.channels.pushBack(channel(300, 257, millivolts(10000)));
  fe.setChannelList(next, status_);
  fe.commit(status_);
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_EQ(logWithFlushes(),
            (std::vector<tAccess>{kListClear, w16(0x5E, 0x0282), kFlush, w16(0x5E, 0x0283), kFlush,
                                  kConfigStrobe, kFlush, kFlush, kListClear, w16(0x5E, 0x0203), kFlush,
                                  w16(0x5E, 0x0203), kFlush, kConfigStrobe, kFlush}));
}

TEST_F(tFrontEndTest, SingleChannelModesProgramTheSingleConfigurationRegister) {
  struct tCase {
    tFrontEndCaps caps;
    std::vector<tAIChannelRecord> records;
    i32 code;
    std::vector<tAccess> trace;
  };
  const tCase cases[] = {
      {tFrontEndCaps::c,
       {channel(274, 0, millivolts(10000))},
       0,
       {kListClear, w32(0x218, 0x8003DF08), kFlush, kConfigStrobe, kFlush}},
      {tFrontEndCaps::c,
       {channel(274, 0, millivolts(10000)), channel(257, 1, millivolts(10000))},
       -200329,
       {kListClear, kFlush}},
      {tFrontEndCaps::c,
       {channel(275, 257, millivolts(5000)), channel(257, 1, millivolts(10000))},
       0,
       {kListClear, w32(0x218, 0x80079700), kFlush, kConfigStrobe, kFlush}},
      {tFrontEndCaps::c,
       {channel(274, 267, millivolts(1000))},
       0,
       {kListClear, w32(0x218, 0x80139C88), kFlush, kConfigStrobe, kFlush}},
  };
  for (const tCase& c : cases) {
    status_.clear();
    description_.caps = c.caps;
    tAIScanningFrontEndPrimitive fe(&description_, *resources_, status_);
    nACQRT100::tAIChannelList list;
    for (const tAIChannelRecord& record : c.records) list.channels.pushBack(record);
    fe.setChannelList(list, status_);
    // Each case starts from a cleared single-channel register.
    map().setAndFlush(nACQRT100::tZarvoMap::whole(nACQRT100::tZarvoMap::reg(99)), 0, 1, &status_);
    board_.clearLog();
    fe.commit(status_);
    EXPECT_EQ(status_.getCode(), c.code) << c.records.size();
    // A failed commit ends with the flush of its own uncommit.
    EXPECT_EQ(logWithFlushes(), c.trace) << c.records.size();
  }
}

TEST_F(tFrontEndTest, ARangeTheBoardLacksStopsTheListBeforeItIsCommitted) {
  tAIScanningFrontEndPrimitive& fe =
      frontEnd(tFrontEndCaps::c, {channel(257, 0, millivolts(10000)), channel(257, 1, millivolts(2000)),
                                  channel(257, 2, millivolts(10000))});
  fe.commit(status_);
  EXPECT_EQ(status_.getCode(), -50150);
  EXPECT_EQ(fe.state(), 1u);
  EXPECT_EQ(logWithFlushes(), (std::vector<tAccess>{kListClear, w16(0x5E, 0x00C0), kFlush, kFlush}));
}

TEST_F(tFrontEndTest, InputCodesDecodeByTheTableAndByChannelNumber) {
  description_.flags = 1;
  description_.channelOffset = 8;
  tAIScanningFrontEndPrimitive fe(&description_, *resources_, status_);
  struct tCase {
    i32 terminal, input;
    u32 configuration;
    u16 channel;
  };
  const tCase cases[] = {{11, 3, 1, 3},     {257, 3, 3, 3},   {264, 3, 2, 3}, {268, 267, 5, 8},
                         {256, 302, 0, 18}, {274, 274, 0, 9}, {0, 5, 0, 5}};
  for (const tCase& c : cases) {
    u32 configuration = 0;
    u16 code = 0;
    fe.decodeInputConfiguration(channel(c.terminal, c.input, millivolts(10000)), configuration, code);
    EXPECT_EQ(configuration, c.configuration) << c.terminal << " " << c.input;
    EXPECT_EQ(code, c.channel) << c.terminal << " " << c.input;
  }
  tAIFrontEndDescription eight{0, 8, 4, 0, tFrontEndCaps::c, 0};
  tAIScanningFrontEndPrimitive small(&eight, *resources_, status_);
  u32 configuration = 0;
  u16 code = 0;
  small.decodeInputConfiguration(channel(257, 5, millivolts(10000)), configuration, code);
  EXPECT_EQ(code, 9u);
}

TEST_F(tFrontEndTest, TheRangeSelectFollowsTheFirstChannelAndIsWrittenOnlyWhenItChanges) {
  description_.rangeSelect = 1;
  tAIChannelRecord first = channel(257, 0, millivolts(10000));
  first.rangeSelect = 1;
  tAIScanningFrontEndPrimitive& fe = frontEnd(tFrontEndCaps::b, {first});
  fe.commit(status_);
  fe.uncommit(status_);
  fe.commit(status_);
  ASSERT_TRUE(status_.isSuccess());
  const std::vector<tAccess> trace = log();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), w8(0x261, 1)), 1);
  EXPECT_EQ(trace.front(), w8(0x261, 1));
  // An empty list commits without a first channel to select for.
  fe.setChannelList(nACQRT100::tAIChannelList{}, status_);
  board_.clearLog();
  fe.commit(status_);
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_EQ(log(), (std::vector<tAccess>{kListClear}));
}

TEST_F(tFrontEndTest, ChannelEditsCheckTheirIndex) {
  tAIScanningFrontEndPrimitive& fe = frontEnd(tFrontEndCaps::b, {channel(257, 0, millivolts(10000))});
  fe.setChannelRange(0, millivolts(5000), status_);
  fe.setChannelModes(0, 4, 264, status_);
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_EQ(fe.channelList().channels[0].inputCode, 4);
  EXPECT_EQ(fe.channelList().channels[0].terminalCode, 264);
  fe.setChannelRange(1, millivolts(5000), status_);
  EXPECT_EQ(status_.getCode(), -50150);
}

// The held list's failure refuses what needs the list, until the next list replaces it whole; the
// next task's list is taken as though no copy had ever failed.
TEST_F(tFrontEndTest, AListWhoseCopyWasRefusedGivesWayToTheNextList) {
  tAIScanningFrontEndPrimitive& fe = frontEnd(tFrontEndCaps::b, {});
  nACQRT100::tAIChannelList list;
  list.channels.pushBack(channel(257, 0, millivolts(10000)));
  nKOSVA::tAllocationControl::failNth(1);
  fe.setChannelList(list, status_);
  nKOSVA::tAllocationControl::reset();
  EXPECT_EQ(status_.getCode(), -50352);
  status_.clear();
  fe.commit(status_);
  EXPECT_EQ(status_.getCode(), -50352);
  status_.clear();
  fe.setChannelList(list, status_);
  EXPECT_EQ(status_.getCode(), 0);
  fe.commit(status_);
  EXPECT_TRUE(status_.isSuccess()) << status_.getCode();
  EXPECT_EQ(fe.channelList().channels.size(), 1u);
}
