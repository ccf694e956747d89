// The digitizer's channels, clock divider, trigger objects and timing step over a bus that records
// each register access; relays and settling are timed on a manual clock.
#include <gtest/gtest.h>

#include "platform/kosva/tClock.h"
#include "source/acqpm/digitizer/tHarloChannel.h"
#include "source/acqpm/digitizer/tHarloTrigger.h"
#include "tests/acqrl/recordingDigitizerBus.h"

namespace {

using namespace nDGZRT4ACQRT100;
using nERTRC100::tStatus2;
using nTest::tRecordingDigitizerBus;
using tLog = std::vector<tRecordingDigitizerBus::tAccess>;
// Expected log entries: w(offset, value) for a write and r(offset, value) for a read with the
// value it returned.
constexpr auto w = tRecordingDigitizerBus::w;
constexpr auto r = tRecordingDigitizerBus::r;
constexpr u64 kMs = 1000000;

class DigitizerChannel : public ::testing::Test {
 protected:
  DigitizerChannel() { settings.groups.resize(2); }

  // Range code, relay codes, bit-0-off, coupling, daughter-card value: a configured group record.
  void group(u32 channel, u32 range, u32 relay1, u32 relay2, u32 bit0Off, u32 coupling, u32 value) {
    // The numbers are byte offsets into the record. Word 28 is set to 1 here; the defaults test
    // clears it and expects configure to write nothing.
    nACQRT100::tDigitizerGroup& g = settings.groups[channel];
    g.putU32(0, range);
    g.putU32(8, relay1);
    g.putU32(12, relay2);
    g.putU32(16, bit0Off);
    g.putU32(24, coupling);
    g.putU32(28, 1);
    g.putU32(32, value);
  }
  // Time passed on the manual clock since the last call, in ms.
  u64 slept() {
    // Each call restarts the measurement, so a bare call discards the time so far. The division
    // drops any part of a millisecond.
    const u64 now = clock.nowNs();
    return (now - std::exchange(last, now)) / kMs;
  }

  nKOSVA::tManualClock clock;
  nKOSVA::tClockOverride use{clock};
  u64 last = clock.nowNs();
  tStatus2 status;
  tRecordingDigitizerBus bus;
  tTovanDigitizerRegisterMap map{bus, status};
  nACQRT100::tHarloDaughtercardRegMap daughtercard{bus, status};
  tHarloTimerList timers{tHarloTimerList::tWait::sleeping};
  nACQRT100::tDigitizerConfig settings;
};

// The relay register takes the code in its upper half and one bit for the relay in its lower half:
// code 15 gives 0x000F0004 for relay 2 and 0x000F0400 for relay 3. The expected sleeps in these
// tests fit 2 * code + 3 ms, here 33 ms twice, or 66.
TEST_F(DigitizerChannel, DefaultsWriteTheDaughterCardTheFrontEndAndRelaysTwoAndThree) {
  tHarloChannel channel(map, daughtercard, &timers, 0);
  channel.setDefaults(status);
  EXPECT_EQ(0, status.getCode());
  EXPECT_EQ((tLog{w(0x104, 0x08000000), w(0x20, 0x02011A01), w(0x48, 0x000F0004), w(0x48, 0x000F0400)}),
            bus.log);
  EXPECT_EQ(66u, slept());
  EXPECT_EQ(1u, timers.used());
  EXPECT_EQ(110u, timers.at(0).getTimeout() - 1);
  // Repeating the defaults writes nothing and arms no timer, because the values were already sent.
  bus.log.clear();
  channel.setDefaults(status);
  settings.groups[0].putU32(28, 0);
  channel.configure(settings, status);
  EXPECT_TRUE(bus.log.empty());
  EXPECT_EQ(1u, timers.used());
}

// Codes 4 and 6 sleep 11 and 15 ms, 26 in all. The daughter-card value sits in the upper half of
// its register: 1000 is 0x3E8, written as 0x03E80000. The two channels differ in register offsets
// and in the relay bit, 0x0001 and 0x0100 against 0x0002 and 0x0200.
TEST_F(DigitizerChannel, ARangeOfTheLowGroupSwitchesRelaysZeroAndOne) {
  struct tCase {
    u32 channel, frontEnd, daughtercard;
    u32 relays[2];
  };
  for (const tCase& c :
       {tCase{0, 0x20, 0x104, {0x00040001, 0x00060100}}, tCase{1, 0x24, 0x108, {0x00040002, 0x00060200}}}) {
    tRecordingDigitizerBus each;
    tStatus2 good;
    tTovanDigitizerRegisterMap eachMap(each, good);
    nACQRT100::tHarloDaughtercardRegMap eachCard(each, good);
    tHarloTimerList eachTimers(tHarloTimerList::tWait::sleeping);
    tHarloChannel channel(eachMap, eachCard, &eachTimers, c.channel);
    group(c.channel, 7, 4, 6, 0, 1, 1000);
    // Restarts the measurement so that only the configure below is counted.
    slept();
    channel.configure(settings, good);
    EXPECT_EQ(0, good.getCode());
    EXPECT_EQ((tLog{w(c.frontEnd, 0x02011901), w(c.daughtercard, 0x03E80000), w(0x48, c.relays[0]),
                    w(0x48, c.relays[1])}),
              each.log);
    EXPECT_EQ(26u, slept());
    EXPECT_EQ(1u, eachTimers.used());
  }
}

TEST_F(DigitizerChannel, RefusedRangesWriteNothingAndHighRangesSwitchNoRelay) {
  tHarloChannel channel(map, daughtercard, &timers, 0);
  for (u32 refused : {1u, 4u, 5u, 6u, 10u, 14u, 16u}) {
    // A fresh status for each range, so that one refusal cannot stand in for the next and the
    // shared status stays good for the accepted range below.
    tStatus2 each;
    group(0, refused, 4, 6, 0, 1, 1000);
    channel.configure(settings, each);
    EXPECT_EQ(-50150, each.getCode()) << refused;
  }
  EXPECT_TRUE(bus.log.empty());
  // Relay codes 4 and 6 are still in the record, yet range 11 sends neither and so does not sleep.
  group(0, 11, 4, 6, 0, 6, 5);
  channel.configure(settings, status);
  EXPECT_EQ((tLog{w(0x20, 0x01001801), w(0x104, 0x00050000)}), bus.log);
  EXPECT_EQ(0u, slept());
}

// Only the bit-0-off word changes between the first two calls. That change arms a second timer,
// with 182 where the defaults test finds 110; the third call changes nothing and arms none.
TEST_F(DigitizerChannel, ClearingFrontEndBitZeroArmsTheLongerSettling) {
  tHarloChannel channel(map, daughtercard, &timers, 0);
  group(0, 13, 0, 0, 0, 1, 0);
  channel.configure(settings, status);
  EXPECT_EQ(1u, timers.used());
  group(0, 13, 0, 0, 1, 1, 0);
  channel.configure(settings, status);
  // An ASSERT, because the next line reads the second timer.
  ASSERT_EQ(2u, timers.used());
  EXPECT_EQ(182u, timers.at(1).getTimeout() - 1);
  channel.configure(settings, status);
  EXPECT_EQ(2u, timers.used());
  EXPECT_EQ(0, status.getCode());
}

// A relay write that fails is not remembered: the next configure sends it again.
TEST_F(DigitizerChannel, AFailedRelayWriteIsSentAgain) {
  tHarloChannel channel(map, daughtercard, &timers, 1);
  group(1, 7, 4, 6, 0, 1, 1000);
  bus.failWrites = 3;
  channel.configure(settings, status);
  EXPECT_EQ(-50405, status.getCode());
  // The relay still counts as never sent and no settling sleep was taken for it.
  EXPECT_EQ(tHarloChannel::kNothingSent, channel.relayCode(0));
  EXPECT_EQ(0u, slept());
  bus.log.clear();
  // The first status still carries the error, so the retry gets its own.
  tStatus2 again;
  channel.configure(settings, again);
  EXPECT_EQ(0, again.getCode());
  // Only the relays are sent again; the front-end and daughter-card writes are not repeated.
  EXPECT_EQ((tLog{w(0x48, 0x00040002), w(0x48, 0x00060200)}), bus.log);
  EXPECT_EQ(26u, slept());
}

TEST_F(DigitizerChannel, OnlyTheFiveBitsOfARelayCodeCountForItsSleep) {
  // The low five bits of 0xFFFFFFE1 are 1, so the code written is 1 and the sleep is 2 * 1 + 3 = 5
  // ms.
  tHarloChannel channel(map, daughtercard, &timers, 0);
  channel.setRelayCode(0, 0xFFFFFFE1, status);
  EXPECT_EQ(5u, slept());
  EXPECT_EQ((tLog{w(0x48, 0x00010001)}), bus.log);
}

TEST_F(DigitizerChannel, TheDividerRegisterHoldsTheDividerLessOne) {
  tHarloClockDivider divider;
  divider.attach(map, status);
  // Four values give three writes. 0x10001 less one is 0x10000, whose low 16 bits are 0 as for
  // divider 1, so nothing new is sent; 0 less one wraps to 0xFFFF.
  for (u32 value : {1u, 0x10001u, 5u, 0u}) {
    settings.acquisitionBlock.putU32(20, value);
    divider.configure(settings, status);
  }
  EXPECT_EQ((tLog{w(0x28, 0), w(0x28, 4), w(0x28, 0xFFFF)}), bus.log);
}

class DigitizerTrigger : public DigitizerChannel {
 protected:
  DigitizerTrigger() {
    a.attach(map, status);
    b.attach(map, status);
  }
  // Entries are 16 bytes apart, so entry 2, read by side a, has its kind at byte 40, and entry 3,
  // read by side b, at byte 56.
  void source(u32 entry, u32 kind, u32 subKind) {
    settings.triggerSourceBlock.putU32(16 * entry + 8, kind);
    settings.triggerSourceBlock.putU32(16 * entry + 12, subKind);
  }
  tHarloTrigger a{tHarloTrigger::tSide::a};
  tHarloTrigger b{tHarloTrigger::tSide::b};
};

// The pulse bit is 0x80000. Kind 1 with sub-kind 2 gives 0x10000 on side a, and 0x90000 on side b,
// where the pulse bit is added. Sub-kind 9 with kinds 0 and 2 shows that the sub-kind does not
// matter there.
TEST_F(DigitizerTrigger, SourcesGiveTheirCodeAndPulseBit) {
  struct tCase {
    bool isA;
    u32 kind, subKind, triggerKind, written;
  };
  for (const tCase& c :
       {tCase{true, 0, 9, 0, 0}, tCase{true, 1, 2, 0, 0x10000}, tCase{true, 2, 9, 2, 0x80000},
        tCase{false, 1, 2, 0, 0x90000}, tCase{false, 1, 1, 1, 0}, tCase{false, 2, 0, 0, 0x80000}}) {
    tRecordingDigitizerBus each;
    tStatus2 good;
    tTovanDigitizerRegisterMap eachMap(each, good);
    tHarloTrigger trigger(c.isA ? tHarloTrigger::tSide::a : tHarloTrigger::tSide::b);
    trigger.attach(eachMap, good);
    source(c.isA ? 2 : 3, c.kind, c.subKind);
    settings.triggerBlock.putU32(16, c.triggerKind);
    trigger.configure(settings, good);
    EXPECT_EQ(0, good.getCode());
    EXPECT_EQ((tLog{w(c.isA ? 0x3C : 0x34, c.written)}), each.log) << c.kind << " " << c.subKind;
  }
  // These cases use the fixture's own triggers, so the shared log proves that a refusal comes
  // before any write.
  for (const tCase& c : {tCase{true, 1, 3, 0, 0}, tCase{true, 3, 0, 0, 0}, tCase{false, 1, 1, 3, 0}}) {
    tStatus2 refused;
    source(c.isA ? 2 : 3, c.kind, c.subKind);
    settings.triggerBlock.putU32(16, c.triggerKind);
    (c.isA ? a : b).configure(settings, refused);
    EXPECT_EQ(-50150, refused.getCode());
  }
  EXPECT_TRUE(bus.log.empty());
}

// Levels 100 and 50 are 0x64 and 0x32. The first normally goes to the upper half, giving
// 0x00640032; modes 1 with flag 0 and 5 with flag 1 swap them to 0x00320064.
TEST_F(DigitizerTrigger, LevelModesOrderTheLevels) {
  struct tCase {
    u32 mode, flag, line, levels;
  };
  for (const tCase& c :
       {tCase{1, 1, 0x00000, 0x00640032}, tCase{1, 0, 0x10000, 0x00320064}, tCase{2, 0, 0x10000, 0x00640032},
        tCase{3, 0, 0x20000, 0x00640032}, tCase{4, 0, 0x30000, 0x00640032}, tCase{5, 1, 0x10000, 0x00320064},
        tCase{6, 0, 0x00000, 0x00640032}}) {
    tRecordingDigitizerBus each;
    tStatus2 good;
    tTovanDigitizerRegisterMap eachMap(each, good);
    tHarloTrigger trigger(tHarloTrigger::tSide::b);
    trigger.attach(eachMap, good);
    trigger.programLevel(100, 50, c.mode, c.flag, good);
    EXPECT_EQ(0, good.getCode());
    EXPECT_EQ((tLog{w(0x34, c.line), w(0x38, c.levels)}), each.log) << c.mode;
  }
  tStatus2 unknown;
  b.programLevel(1, 2, 7, 0, unknown);
  EXPECT_EQ(-50150, unknown.getCode());
  tStatus2 noLevels;
  // Side a takes no levels: its line register is written first and the call then fails, which
  // leaves one entry in the log. Mode 7 above wrote nothing.
  a.programLevel(1, 2, 3, 0, noLevels);
  EXPECT_EQ(-50150, noLevels.getCode());
  EXPECT_EQ((tLog{w(0x3C, 0x20000)}), bus.log);
}

TEST_F(DigitizerTrigger, APulseWritesTheLineTwiceUnlessItsBitIsSet) {
  tHarloRouting routing;
  routing.attach(map, status);
  // Flushing first and clearing the log leaves only the pulse's own two writes to compare.
  map.getRegister(nACQRT100::kTriggerLine2)->flush(&status, 0);
  bus.log.clear();
  routing.pulseLine(2, status);
  EXPECT_EQ((tLog{w(0x3C, 0x80000), w(0x3C, 0)}), bus.log);
  bus.log.clear();
  // With the pulse bit already set in the map, pulseLine leaves the line alone.
  map.set(tTovanDigitizerRegisterMap::pulseBit(nACQRT100::kTriggerLine3), 1, &status);
  map.getRegister(nACQRT100::kTriggerLine3)->flush(&status, 0);
  bus.log.clear();
  routing.pulseLine(3, status);
  EXPECT_TRUE(bus.log.empty());
  routing.pulseLine(4, status);
  EXPECT_EQ(-50150, status.getCode());
}

class DigitizerTiming : public DigitizerChannel {
 protected:
  void counts(u32 pre, u32 post, u32 delay, u32 divider) {
    settings.horizontalBlock.putU32(32, pre);
    settings.horizontalBlock.putU32(36, post);
    settings.horizontalBlock.putU32(64, delay);
    settings.acquisitionBlock.putU32(20, divider);
  }
  tHarloTimingState state;
};

// Offset 0x08 takes the post-trigger count and 0x0C the pre-trigger count. In the second case a
// delay of 120 over divider 2 is 60 samples: pre becomes 100 + 60 = 160, written as 159, while
// post, 50 less 60, is held at 0 and written as 0, not wrapped.
TEST_F(DigitizerTiming, CountsAreWrittenLessOneAndTheDelayMovesToThePreTriggerPart) {
  counts(512, 512, 0, 1);
  tHarloTiming::configure(state, map, settings, status);
  EXPECT_EQ((tLog{w(0x08, 511), w(0x0C, 511), r(0x4C, 0)}), bus.log);
  bus.log.clear();
  counts(100, 50, 120, 2);
  tHarloTiming::configure(state, map, settings, status);
  EXPECT_EQ((tLog{w(0x08, 0), w(0x0C, 159), r(0x4C, 0)}), bus.log);
  EXPECT_EQ(0u, state.postCount);
  EXPECT_EQ(160u, state.preCount);
  EXPECT_EQ(60u, state.delaySamples);
  EXPECT_EQ(0, status.getCode());
  // A divider of 0 is refused with an error, as the delay could not be divided by it.
  counts(1, 1, 0, 0);
  tHarloTiming::configure(state, map, settings, status);
  EXPECT_EQ(-50005, status.getCode());
}

TEST_F(DigitizerTiming, TheHandshakeIsAskedUntilTheDigitizerIsReady) {
  counts(4, 4, 0, 1);
  // The first read answers busy, which brings one request write of 1; the second read answers 0
  // and ends the wait.
  bus.reads[0x4C] = {1, 0};
  tHarloTiming::configure(state, map, settings, status);
  EXPECT_EQ(0, status.getCode());
  EXPECT_EQ((tLog{w(0x08, 3), w(0x0C, 3), r(0x4C, 1), w(0x4C, 1), r(0x4C, 0)}), bus.log);
}

TEST_F(DigitizerTiming, ADigitizerThatStaysBusyFailsAfterItsDeadline) {
  counts(4, 4, 0, 1);
  // The test relies on the bus answering 1 to later reads as well.
  bus.reads[0x4C] = {1};
  tHarloTiming::configure(state, map, settings, status);
  EXPECT_EQ(-200386, status.getCode());
  std::size_t requests = 0;
  for (const auto& access : bus.log) requests += access.isWrite && access.offset == 0x4C ? 1 : 0;
  // Lower bounds only, so the polling interval can change without breaking the test: at least two
  // requests, and at least 10 ms on the manual clock.
  EXPECT_GE(requests, 2u);
  EXPECT_GE(slept(), 10u);
}

}  // namespace
