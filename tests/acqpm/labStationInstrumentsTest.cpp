// The lab station's function generator and power-supply channels against a virtual lab station: the
// requests each operation sends, the read-backs that need a mode, the one report per run that the
// stop and the device's fault events race for, the level waits with their time-out, and the abort of a
// call that another thread waits in.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/kosva/tClock.h"
#include "platform/rslay/tSoftwareActionStream.h"
#include "simulator/usb/tVirtualFunctionGenerator.h"
#include "simulator/usb/tVirtualPowerSupply.h"
#include "source/acqpm/saldor/tSaldorFGen.h"
#include "source/acqpm/saldor/tSaldorVPS.h"
#include "tests/acqpm/usbPrimitiveBoard.h"

namespace nTest {
namespace {

using nACQRT100::tSaldorFGen;
using nACQRT100::tSaldorVPS;
using nRSLAY110::kEventKindDone;
using nRSLAY110::kEventKindError;
using nRSLAY110::tRecordedAction;
using nSim::tUsbAnswer;
using tBytes = std::vector<u8>;
using tActions = std::vector<tRecordedAction>;

// These keys travel high byte first as the third and fourth bytes of each request, after the
// method number. Thus 0x0B02 shows as 0x0B, 0x02 in the expected bytes below.
constexpr u16 kFGen = 0x0B02, kVPS = 0x0B01;

class LabStationInstruments : public ::testing::Test {
 protected:
  LabStationInstruments() {
    // The event dispatcher needs the board's interrupt pipe, so it is made in the body, once the
    // members exist. Instruments are locals of the tests, so they are gone before the destructor
    // gives it back.
    events = nVNTLB100::tEventDispatcherFactory::createEventDispatcher(
        usb.dispatcher, nVNTLB100::tEventDispatcherParameterUSBInterrupt{&usb.board.interrupt()}, status);
  }
  ~LabStationInstruments() override {
    // A test may leave an error in status, and the dispatcher must be destroyed all the same, so
    // this call gets a status of its own.
    tStatus2 scratch;
    nVNTLB100::tEventDispatcherFactory::destroyEventDispatcher(events, scratch);
  }

  tActions actions() {
    tActions out;
    for (const tRecordedAction& action : stream.getActions()) out.push_back(action);
    return out;
  }
  // The requests of `key` from the n-th call on, as sent().
  std::vector<tBytes> sentTo(u16 key) {
    std::vector<tBytes> out;
    const auto calls = usb.board.calls();
    // The index counts calls of all classes because usb.sent() looks up the whole log, so the
    // calls are filtered here rather than renumbered.
    for (std::size_t i = 0; i < calls.size(); ++i)
      if (calls[i].classKey == key) out.push_back(usb.sent(i));
    return out;
  }

  tUsbPrimitiveBoard usb;
  nSim::tVirtualFunctionGenerator generator{usb.board};
  nSim::tVirtualPowerSupply supply{usb.board, 2};
  nVNTLB100::iEventDispatcher* events = nullptr;
  nOBMOD100::tGUID guid;
  nACQRT100::tDriverDeviceContext context;
  nRSLAY110::tSoftwareActionStream stream;
  nACQRT100::tDoneAndStatusObserver observer{&stream};
  tStatus2 status;
};

TEST_F(LabStationInstruments, TheGeneratorRunsAFullCycleAndItsReadBacksNeedAMode) {
  tSaldorFGen fgen(&guid, usb.dispatcher, events, usb.pool, &context, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(fgen.isSubscribed(), 1u);
  // The fields have distinct bytes, so a swapped or reversed field shows up in the request that
  // the commit sends.
  nACQRT100::tFGenConfig configuration{0x0102, 0x03040506, 0x0708, 0x090A, 0x1B, 0x2C, 0x0D0E};
  fgen.setConfiguration(configuration, status);
  fgen.setDoneObserver(&observer, status);
  fgen.commit(status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(fgen.getCommittedValue(), 0x1Bu);
  // Expected failures go into a status of their own, so that the steps after them still run with a
  // good one.
  tStatus2 early;
  EXPECT_EQ(fgen.readValue(early), 0);
  EXPECT_EQ(early.getCode(), -201260);

  fgen.setMode(0x103, 40, 10, status);  // the low byte travels
  EXPECT_EQ(fgen.getMode(), 0x103u);
  EXPECT_EQ(fgen.readValue(status), 30);
  // The product is 0x090C0F12, which does not fit in 16 bits, so a read-back cut to 16 would be
  // noticed.
  EXPECT_EQ(fgen.readValue32(status), 0x03040506u * 3);
  fgen.arm(status);
  fgen.start(status);
  EXPECT_TRUE(generator.state().running);
  fgen.stop(status);
  fgen.stop(status);
  // The two stops above send nothing and together give one report. The single stop that the
  // generator counts therefore comes from the uncommit's request.
  fgen.uncommit(status);
  fgen.disarm(status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(actions(), (tActions{{kEventKindDone, 0}}));
  const nSim::tVirtualFunctionGenerator::tState state = generator.state();
  EXPECT_EQ(state.startUps, 1u);
  EXPECT_EQ(state.runs, 1u);
  EXPECT_EQ(state.stops, 1u);
  EXPECT_FALSE(state.running);

  const std::vector<tBytes> sent = sentTo(kFGen);
  // The seven are the start-up, the commit, the mode, two read-backs, the start and the uncommit.
  ASSERT_EQ(sent.size(), 7u);  // nothing for arm, stop or disarm
  EXPECT_EQ(sent[0], (tBytes{1, 8, 0x0B, 0x02, 0, 0}));
  // The last configuration field, 0x0D0E, travels before the two single bytes 0x1B and 0x2C, so
  // the order on the wire is not the order in the structure.
  EXPECT_EQ(sent[1], (tBytes{1,    11,   0x0B, 0x02, 0,    0,    0,    0,    0x01, 0x02, 0x03,
                             0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0D, 0x0E, 0x1B, 0x2C}));
  EXPECT_EQ(sent[2], (tBytes{1, 9, 0x0B, 0x02, 0, 0, 0, 40, 0, 10, 0x03}));
  EXPECT_EQ(sent[3], (tBytes{1, 10, 0x0B, 0x02, 0, 0}));
  EXPECT_EQ(sent[5], (tBytes{1, 12, 0x0B, 0x02, 0, 0}));
  EXPECT_EQ(sent[6], (tBytes{1, 13, 0x0B, 0x02, 0, 0}));
  // All six call ids are free again, so no request has kept one.
  EXPECT_EQ(usb.freeIds(), 6u);
}

TEST_F(LabStationInstruments, ModesThatTheFirmwareRefusesAndFlagBytes) {
  tSaldorFGen fgen(&guid, usb.dispatcher, events, usb.pool, &context, status);
  fgen.setMode(2, 1, 1, status);
  // The refusal applies to the next request of method 9 only. The mode is stored after the
  // firmware accepts it, so getMode still gives 2.
  usb.board.answerNext(kFGen, 9, tUsbAnswer::error, -50103);
  tStatus2 refused;
  fgen.setMode(7, 1, 1, refused);
  EXPECT_EQ(refused.getCode(), -50103);
  EXPECT_EQ(fgen.getMode(), 2u);
  fgen.setMode(0, 1, 1, status);  // sent, and the read-backs fail again
  EXPECT_EQ(generator.state().first, 1);
  tStatus2 none;
  EXPECT_EQ(fgen.readValue32(none), 0u);
  EXPECT_EQ(none.getCode(), -201260);

  // The two bytes are joined and reduced to 0 or 1: {0, 3} and {5, 0} both give 1, and only {0, 0}
  // gives 0.
  for (auto [first, second, flag] : {std::tuple{0, 3, 1u}, {0, 0, 0u}, {5, 0, 1u}}) {
    generator.setFlags(static_cast<u8>(first), static_cast<u8>(second));
    EXPECT_EQ(fgen.readFlags(status), flag);
  }
  usb.board.answerNext(kFGen, 14, tUsbAnswer::error, -50104);
  tStatus2 failed;
  EXPECT_EQ(fgen.readFlags(failed), 0u);
  EXPECT_EQ(failed.getCode(), -50104);

  // A refused configuration is undone at once; the next commit starts anew.
  usb.board.clearLog();
  usb.board.answerNext(kFGen, 11, tUsbAnswer::error, -50105);
  tStatus2 commit;
  fgen.commit(commit);
  EXPECT_EQ(commit.getCode(), -50105);
  // Method 13 is the request that uncommit sends, so the failed commit has released the generator
  // without a call from the test.
  EXPECT_EQ(usb.methods(kFGen), "11 13");
  EXPECT_EQ(fgen.getMode(), 0u);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(LabStationInstruments, OneReportPerRunWhicheverOfStopAndTheFaultEventsComesFirst) {
  tSaldorFGen fgen(&guid, usb.dispatcher, events, usb.pool, &context, status);
  fgen.arm(status);
  fgen.stop(status);  // no observer: nothing, and the run can still report
  fgen.setDoneObserver(&observer, status);
  // All six fault ids are raised in one run. The first to be handled reports an error and then
  // done, and the other five add nothing.
  for (u16 id : {1, 2, 3, 4, 5, 6}) generator.raiseFault(id);
  // Faults arrive on another thread, so the test waits for the reports before it goes on.
  ASSERT_TRUE(eventually([&] { return stream.actionCount() >= 2; }));
  fgen.stop(status);
  EXPECT_EQ(actions(), (tActions{{kEventKindError, -201198}, {kEventKindDone, 0}}));

  fgen.arm(status);
  fgen.stop(status);
  // This run has already reported through its stop, so the late fault adds nothing. The next arm
  // opens a new report, which fault 5 then uses, bringing the total to five.
  generator.raiseFault(6);
  fgen.arm(status);
  generator.raiseFault(5);
  ASSERT_TRUE(eventually([&] { return stream.actionCount() >= 5; }));
  EXPECT_EQ(actions(), (tActions{{kEventKindError, -201198},
                                 {kEventKindDone, 0},
                                 {kEventKindDone, 0},
                                 {kEventKindError, -201198},
                                 {kEventKindDone, 0}}));
  // A null observer ends the reporting, so the following run leaves the count at five.
  fgen.setDoneObserver(nullptr, status);
  fgen.arm(status);
  fgen.stop(status);
  EXPECT_EQ(stream.actionCount(), 5u);
  EXPECT_EQ(status.getCode(), 0);

  tStatus2 given(-50103);
  // With a status that has already failed, the handler answers 0 even for id 5, which did report
  // above.
  EXPECT_EQ(fgen.onEvent(kFGen, 0, 5, 0, {}, given), 0u);
}

// Refuses the n-th registration and records what is registered.
class tRefusingEvents final : public nVNTLB100::iEventDispatcher {
 public:
  explicit tRefusingEvents(u32 refused) : refused_(refused) {}
  void addObserver(const nVNTLB100::tEventObserverSpecification& s, tStatus2& status) override {
    // Refused calls count as well, so exactly one registration fails. The refusal comes before the
    // id is recorded, so held lists only what was granted.
    if (++adds_ == refused_) return status.raise(-50103);
    held.push_back(s.eventId());
    EXPECT_EQ(s.kind(), 4096);
  }
  void removeObserver(const nVNTLB100::tEventObserverSpecification& s, tStatus2&) override {
    std::erase(held, s.eventId());
  }
  void armObserver(const nVNTLB100::tEventObserverSpecification&, tStatus2&) override {}
  void disarmObserver(const nVNTLB100::tEventObserverSpecification&, tStatus2&) override {}
  void enableEvent(u16, u16, u16, tStatus2&) override {}
  void disableEvent(u16, u16, u16, tStatus2&) override {}
  std::vector<u16> held;

 private:
  u32 refused_;
  u32 adds_ = 0;
};

TEST_F(LabStationInstruments, ARefusedSubscriptionTakesBackThoseBeforeItAndTheRestAreGoneAtTheEnd) {
  // The dispatcher is declared outside the block because the instruments unsubscribe from it when
  // they are destroyed.
  tRefusingEvents third(3);
  {
    tStatus2 made;
    tSaldorFGen fgen(&guid, usb.dispatcher, &third, usb.pool, &context, made);
    EXPECT_EQ(made.getCode(), -50103);
    // Registrations one and two were granted and then removed when the third failed, so a
    // generator is either fully subscribed or not at all.
    EXPECT_TRUE(third.held.empty());
    EXPECT_EQ(fgen.isSubscribed(), 0u);
    tStatus2 channel;
    tSaldorVPS vps(&guid, usb.dispatcher, &third, usb.pool, 1, &context, channel);
    EXPECT_EQ(channel.getCode(), 0);  // the fourth and later are granted
    EXPECT_EQ(third.held, (std::vector<u16>{1, 2, 3, 4, 5}));
  }
  EXPECT_TRUE(third.held.empty());
  // A generator that could not subscribe sends nothing, while the supply channel, whose
  // registrations were granted, has sent its start-up request 8.
  EXPECT_EQ(usb.methods(kFGen), "");  // no start-up request after the refusal
  EXPECT_EQ(usb.methods(kVPS), "8");
}

TEST_F(LabStationInstruments, AnAbortEndsTheCallAnotherThreadWaitsInAndTheNextCommitTakesCallsAgain) {
  tSaldorFGen fgen(&guid, usb.dispatcher, events, usb.pool, &context, status);
  fgen.commit(status);
  // An abort with no call outstanding must not close the pool, or the start below would never
  // reach the board.
  fgen.abort(status);  // nothing outstanding: nothing happens
  usb.board.answerNext(kFGen, 12, tUsbAnswer::never);
  tStatus2 started;
  std::thread waiting([&] { fgen.start(started); });
  // The request has to be in the log before the abort, otherwise there would be no call to end.
  ASSERT_TRUE(eventually([&] { return usb.methods(kFGen).ends_with("12"); }));
  fgen.abort(status);
  waiting.join();
  // The dispatcher's cancel once the wait has begun, the pool's when the abort came before it.
  EXPECT_TRUE(started.getCode() == -88710 || started.getCode() == kPoolCancelled) << started.getCode();
  // After an abort that ended a call, further calls are refused until a commit opens the pool
  // again.
  tStatus2 refused;
  fgen.start(refused);
  EXPECT_EQ(refused.getCode(), kPoolCancelled);
  fgen.commit(status);
  fgen.start(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(usb.freeIds(), 6u);
}

TEST_F(LabStationInstruments, ChannelsRestAtTheirOwnLevelAndLevelsWaitForTheEventsTheySelect) {
  tSaldorVPS first(&guid, usb.dispatcher, events, usb.pool, 0, &context, status);
  tSaldorVPS second(&guid, usb.dispatcher, events, usb.pool, 1, &context, status);
  first.reset(status);
  second.reset(status);
  ASSERT_EQ(status.getCode(), 0);
  // Channel 0 rests at 879 and channel 1 at 79, so the level a reset sends depends on the channel.
  EXPECT_EQ(supply.channel(0).levels, (std::vector<u16>{879}));
  // Two start-ups and the first channel's reset come before it, so index 3 is the second channel's
  // reset. The sixth byte is the channel number, 1.
  EXPECT_EQ(sentTo(kVPS)[3],
            (tBytes{1, 13, 0x0B, 0x01, 0, 1, 0, 79, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF}));

  nACQRT100::tVPSConfig configuration;
  configuration.setupA = 4;
  configuration.levelArg2 = 0x0203;
  configuration.waitEventA = 1;
  configuration.waitEventB = 2;
  configuration.levelArg5 = 0x0506;
  configuration.levelArg6 = 7;
  second.setConfiguration(configuration, status);
  second.commit(status);
  const u16 level = 0xFFFF;
  // The largest 16-bit level arrives at the channel as 0x3FF, so no more than ten bits are ever
  // set.
  second.writeLevel(&level, tSaldorVPS::kNoTimeout, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(supply.channel(1).levels, (std::vector<u16>{79, 0x3FF}));
  const std::vector<tBytes> sent = sentTo(kVPS);
  EXPECT_EQ(sent[sent.size() - 2], (tBytes{1, 11, 0x0B, 0x01, 0, 1, 4, 1, 0}));
  // After the level 0x03FF come levelArg2 in two bytes, the two event choices in four bytes each,
  // levelArg5 in two and levelArg6 in one, each high byte first.
  EXPECT_EQ(sent.back(),
            (tBytes{1, 13, 0x0B, 0x01, 0, 1, 0x03, 0xFF, 0x02, 0x03, 0, 0, 0, 1, 0, 0, 0, 2, 0x05, 0x06, 7}));

  second.sendEnableOff(status);
  EXPECT_EQ(supply.channel(1).enable, 0);
  second.sendEnableOn(status);
  EXPECT_EQ(supply.channel(1).enable, 1);
  // Switching the output on also updates the stored configuration, so the two do not drift apart.
  EXPECT_EQ(second.configuration().enable, 1u);

  tStatus2 none;
  EXPECT_EQ(second.readValue(none), 0);
  EXPECT_EQ(none.getCode(), -201260);
  second.setMode(2, 1, 2, status);
  // Here the mode comes first and all three values take two bytes, whereas the generator sends its
  // mode last and as one byte.
  EXPECT_EQ(sentTo(kVPS).back(), (tBytes{1, 9, 0x0B, 0x01, 0, 1, 0, 2, 0, 1, 0, 2}));
  EXPECT_EQ(second.getMode(), 2u);
  EXPECT_EQ(second.readValue(status), 0x3FF);
  // A commit drops the mode, so the read-back fails again until setMode is repeated.
  second.commit(status);
  tStatus2 again;
  EXPECT_EQ(second.readValue(again), 0);
  EXPECT_EQ(again.getCode(), -201260);
  second.uncommit(status);
  EXPECT_EQ(supply.channel(1).releases, 1u);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(usb.freeIds(), 6u);
}

TEST_F(LabStationInstruments, ADeferredLevelWaitsForTheUpdateThatSettlesEveryPendingChannel) {
  tSaldorVPS first(&guid, usb.dispatcher, events, usb.pool, 0, &context, status);
  tSaldorVPS second(&guid, usb.dispatcher, events, usb.pool, 1, &context, status);
  nACQRT100::tVPSConfig configuration;
  configuration.deferred = 1;
  configuration.waitEventA = 1;
  for (tSaldorVPS* channel : {&first, &second}) {
    channel->setConfiguration(configuration, status);
    channel->commit(status);
  }
  // Settling is held back, so a write that did wait would fail with its time-out of 10 instead of
  // succeeding.
  supply.holdSettling(true);  // the writes return without waiting
  const u16 levels[] = {100, 200};
  first.writeLevel(&levels[0], 10, status);
  second.writeLevel(&levels[1], 10, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_TRUE(supply.channel(1).pending);
  supply.holdSettling(false);
  first.update(1, tSaldorVPS::kNoTimeout, status);
  second.update(0, tSaldorVPS::kNoTimeout, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(supply.channel(0).levels, (std::vector<u16>{100}));
  EXPECT_EQ(supply.channel(1).levels, (std::vector<u16>{200}));
  // The two update calls lead to a single request, yet both channels get their levels, so one
  // update serves every channel that is pending.
  EXPECT_EQ(supply.channel(0).updates + supply.channel(1).updates, 1u);
}

TEST_F(LabStationInstruments, ALevelThatDoesNotSettleInTimeFailsNamingTheDevice) {
  nKOSVA::tManualClock clock;
  // The override is declared after the clock, so it is taken away first and nothing is left using
  // a destroyed clock.
  nKOSVA::tClockOverride manual(clock);
  guid = nOBMOD100::tGUID{0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
  tSaldorVPS channel(&guid, usb.dispatcher, events, usb.pool, 0, &context, status);
  nACQRT100::tVPSConfig configuration;
  configuration.waitEventB = 1;
  channel.setConfiguration(configuration, status);
  channel.commit(status);
  // The supply accepts the level but never reports it settled, so both the write and the update
  // run into their limit of 50.
  supply.holdSettling(true);
  const u16 level = 5;
  tStatus2 late;
  channel.writeLevel(&level, 50, late);
  EXPECT_EQ(late.getCode(), -200474);
  EXPECT_NE(late.getDescription(), nullptr);
  tStatus2 update;
  channel.update(0, 50, update);
  EXPECT_EQ(update.getCode(), -200474);

  // Without a wait, only the time the request takes counts: with a time-out of 0 a reply that comes
  // after the margin of one step is late, without a limit never.
  configuration.waitEventB = 0;
  channel.setConfiguration(configuration, status);
  for (u32 timeout : {0u, tSaldorVPS::kNoTimeout}) {
    usb.board.clearLog();
    // The reply is held until releaseLate, which lets the test decide how much time the request
    // takes.
    usb.board.answerNext(kVPS, 13, tUsbAnswer::late);
    tStatus2 written;
    std::thread writing([&] { channel.writeLevel(&level, timeout, written); });
    // The clock may move only once the request is out, so that the 5 ms fall within the time being
    // measured.
    ASSERT_TRUE(eventually([&] { return !usb.board.calls().empty(); }));
    clock.advanceNs(5'000'000);
    while (usb.board.releaseLate() == 0) std::this_thread::yield();
    writing.join();
    // With a time-out of 0 the 5 ms are too long and the write fails with -200474; with kNoTimeout
    // the same delay is accepted.
    EXPECT_EQ(written.getCode(), timeout == 0 ? -200474 : 0) << timeout;
  }
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(LabStationInstruments, ARailFaultReportsOnceAndAnAbortEndsALevelWaitWithoutLimit) {
  tSaldorVPS channel(&guid, usb.dispatcher, events, usb.pool, 1, &context, status);
  channel.setDoneObserver(&observer, status);
  channel.arm(status);
  // The channel under test is number 1, so the fault of channel 0 must not use up its report. Of
  // the two faults that follow, only the first is reported.
  supply.raiseRailFault(0);  // another channel's
  supply.raiseRailFault(1);
  supply.raiseRailFault(1);
  ASSERT_TRUE(eventually([&] { return stream.actionCount() >= 2; }));
  channel.stop(status);
  EXPECT_EQ(actions(), (tActions{{kEventKindError, -201197}, {kEventKindDone, 0}}));
  for (u16 id : {1, 2}) {
    tStatus2 foreign;
    EXPECT_EQ(channel.onEvent(kVPS, 1, id, 0, {}, foreign), 1u);
    EXPECT_EQ(foreign.getCode(), -50150);
  }

  nACQRT100::tVPSConfig configuration;
  configuration.waitEventA = 1;
  channel.setConfiguration(configuration, status);
  channel.commit(status);
  supply.holdSettling(true);
  const u16 level = 7;
  tStatus2 written;
  std::thread writing([&] { channel.writeLevel(&level, tSaldorVPS::kNoTimeout, written); });
  // A recorded level shows that the supply has taken the request. The writer may still be waiting
  // for the reply or already for the settling event, so two codes are possible.
  ASSERT_TRUE(eventually([&] { return supply.channel(1).levels.size() == 1; }));
  channel.abort(status);
  writing.join();
  // The pool's code when the abort came before the reply, the reserver's once the wait had begun.
  EXPECT_TRUE(written.getCode() == -88710 || written.getCode() == kPoolCancelled) << written.getCode();
  channel.commit(status);
  // Settling must be released before the next write, which has no time limit and would otherwise
  // wait for ever.
  supply.holdSettling(false);
  channel.writeLevel(&level, tSaldorVPS::kNoTimeout, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(usb.freeIds(), 6u);
}

}  // namespace
}  // namespace nTest
