// The controller's interrupt dispatcher on the virtual PCI board: register traces of its enables and
// of its service, and the interrupt line shared by its sources.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/busdv/tBus.h"
#include "simulator/pci/tVirtualPciBoard.h"
#include "source/acqrl/tZarvoInterruptDispatcher.h"
#include "tests/acqrl/virtualController.h"

using nACQPM::tZarvoInterruptDispatcher;
using nACQSIM::tAccess;
using nACQSIM::tCause;
using nACQSIM::tDirection;
using nACQSIM::tSpaceId;
using nERTRC100::tStatus2;
namespace nSource = nACQPM::nZarvoInterruptSource;

namespace {

// Takes the offset before the width, the reverse of the field order in tAccess, so that expected
// traces read as address, size, value.
tAccess w(u32 offset, u8 width, u32 value) {
  return {tSpaceId::controller, tDirection::write, width, offset, value};
}
// For a read, the value is what the board returned, so a trace also pins down the status the
// dispatcher acted on.
tAccess r(u32 offset, u8 width, u32 value) {
  return {tSpaceId::controller, tDirection::read, width, offset, value};
}

// A source's owner: answers a fixed value, or claims its board cause while it stands.
class tHandler final : public nIRQSV100::iInterruptHandler, public nIRQSV100::iSecondaryInterruptHandler {
 public:
  explicit tHandler(u32 answer = nIRQSV100::kInterruptHandled) : answer_(answer) {}
  u32 handleInterrupt(const nIRQSV100::tInterruptArguments& given) override {
    primaryCalls.fetch_add(1);
    // Copies the values out, so a test can compare them after the call has returned. An empty
    // result can mean either no arguments or no call, which is why the tests check primaryCalls
    // too.
    arguments.assign(given.values, given.values + given.count);
    return answer_;
  }
  u32 handleDeferredInterrupt() override {
    secondaryCalls.fetch_add(1);
    return 1;
  }
  std::atomic<u32> primaryCalls{0};
  std::atomic<u32> secondaryCalls{0};
  // A plain vector, unlike the atomic counters: read it only when no primary call can be running.
  std::vector<u32> arguments;  // of the last primary call

 private:
  u32 answer_;
};

// Unlike the helper's fixture, this one neither settles the map nor clears the log. Registers are
// still dirty and the log holds the constructor's writes until a test clears it.
class tDispatcherTest : public ::testing::Test {
 protected:
  tDispatcherTest() {
    handle_ = bus_.mapAddressSpace(0, 0, 0, nullptr);
    map_ = new (std::nothrow) nACQRT100::tZarvo(&bus_, handle_, &status_);
    dispatcher_ = new (std::nothrow) tZarvoInterruptDispatcher(map_, 1, status_);
  }
  // The dispatcher uses the map, and the map uses the mapped address space, so they go in that
  // order. Handlers are locals of the tests and are already gone by now, so a test clears its
  // entries before it ends.
  ~tDispatcherTest() override {
    delete dispatcher_;
    delete map_;
    bus_.unmapAddressSpace(handle_);
  }
  // Runs an enable or disable as primitives do: with the interrupt lock held.
  template <class F>
  void locked(F&& change) {
    bus_.synchronizeWithInterrupt([&] { change(*dispatcher_); }, status_);
  }
  // Leaves out accesses to other address spaces, so the expected traces list controller registers
  // alone.
  std::vector<tAccess> log() { return board_.accessLog(tSpaceId::controller); }
  // Connects the dispatcher with no interrupt line raised yet and clears the trace.
  void connectQuietly() {
    ASSERT_EQ(dispatcher_->connect(status_), 1u);
    board_.clearLog();
  }

  nACQSIM::tVirtualPciBoard board_;
  nBUSDV100::tBus bus_{board_};
  u32 handle_ = 0;
  tStatus2 status_;
  nACQRT100::tZarvo* map_ = nullptr;
  tZarvoInterruptDispatcher* dispatcher_ = nullptr;
};

}  // namespace

TEST_F(tDispatcherTest, ConstructionLeavesEveryStrobedSourceDisabled) {
  EXPECT_TRUE(status_.isSuccess());
  // These are disable strobes: 0x2000 is also what disabling strobed interrupt 12 writes. Enable
  // and disable have separate bits in 0x224, so turning a source off means writing a one, not
  // clearing a bit.
  EXPECT_EQ(log(), (std::vector<tAccess>{w(0x224, 32, 0x2000), w(0x224, 32, 0x0200), w(0x224, 32, 0x0800),
                                         w(0x224, 32, 0x0080), w(0x224, 32, 0x20000)}));
}

TEST_F(tDispatcherTest, ConnectsOnceAndDisconnectsWhenTheLastHandlerIsGone) {
  board_.clearLog();
  EXPECT_EQ(dispatcher_->connect(status_), 1u);
  // The second connect returns 0 and adds neither a connection nor a register write; the trace
  // below holds a single set of three writes.
  EXPECT_EQ(dispatcher_->connect(status_), 0u);
  EXPECT_EQ(bus_.interruptConnectionCount(), 1u);
  // Bit 0x0800 goes up before 0x8000, and the 8-bit register at 0x088 follows. Disconnecting drops
  // them in the same order, 0x0800 first, and not in reverse.
  EXPECT_EQ(log(), (std::vector<tAccess>{w(0x176, 16, 0x0800), w(0x176, 16, 0x8800), w(0x088, 8, 0x01)}));

  tHandler handler;
  dispatcher_->setHandlers(nSource::kA0, &handler, &handler, status_);
  // Cleared before the refused disconnect, so the trace at the end also proves that the refusal
  // wrote nothing.
  board_.clearLog();
  // A disconnect is refused with 0 while a source still has handlers. The caller that removes the
  // last entry is the one whose disconnect returns 1.
  EXPECT_EQ(dispatcher_->disconnect(&status_, 0), 0u);
  EXPECT_TRUE(dispatcher_->isConnected());
  dispatcher_->clearHandlers(nSource::kA0, status_);
  EXPECT_EQ(dispatcher_->disconnect(nullptr, 0), 1u);
  EXPECT_FALSE(dispatcher_->isConnected());
  EXPECT_EQ(bus_.interruptConnectionCount(), 0u);
  EXPECT_EQ(log(), (std::vector<tAccess>{w(0x176, 16, 0x8000), w(0x176, 16, 0x0000), w(0x088, 8, 0x00)}));
  EXPECT_TRUE(status_.isSuccess());

  // A separate status, so that the expected range error does not stick to status_ and turn later
  // calls on it into no-ops.
  tStatus2 outOfRange;
  dispatcher_->setHandlers(33, &handler, &handler, outOfRange);
  EXPECT_EQ(outOfRange.getCode(), -50003);
}

TEST_F(tDispatcherTest, EnablesWriteOnlyWhatChangedOrWasDirty) {
  struct tCase {
    const char* name;
    void (*change)(tZarvoInterruptDispatcher&, tStatus2*);
    std::vector<tAccess> trace;
  };
  // Three rows need a closer look. Compound B ends with a write of 0 to 0x196, which goes out
  // because that register is still dirty. Strobed 12 goes off by writing 0x2000, not 0. Change
  // detection is enabled through 0x248 but disabled through 0x24C, with all ones.
  const tCase cases[] = {
      {"A7 twice",
       [](tZarvoInterruptDispatcher& d, tStatus2* s) {
         d.enableSource0(s);
         // The softcopy already holds 0x0080 and the register is no longer dirty, so this repeat
         // adds nothing to the trace.
         d.enableSource0(s);
       },
       {w(0x192, 16, 0x0080)}},
      {"A0 on and off",
       [](tZarvoInterruptDispatcher& d, tStatus2* s) {
         d.enableInterruptA0(s);
         d.disableInterruptA0(s);
       },
       {w(0x192, 16, 0x0001), w(0x192, 16, 0x0000)}},
      {"B8",
       [](tZarvoInterruptDispatcher& d, tStatus2* s) { d.enableInterruptB8(s); },
       {w(0x196, 16, 0x0100)}},
      {"C2",
       [](tZarvoInterruptDispatcher& d, tStatus2* s) { d.enableInterruptC(2, s); },
       {w(0x0A0, 8, 0x04)}},
      {"strobed 12 on and off",
       [](tZarvoInterruptDispatcher& d, tStatus2* s) {
         d.enableStrobedInterrupt12(s);
         d.disableStrobedInterrupt12(s);
       },
       {w(0x224, 32, 0x1000), w(0x224, 32, 0x2000)}},
      {"compound B",
       [](tZarvoInterruptDispatcher& d, tStatus2* s) { d.enableCompoundInterruptB(s); },
       {w(0x1BA, 16, 0x0001), w(0x1BA, 16, 0x0005), w(0x196, 16, 0x0000)}},
      {"change detection",
       [](tZarvoInterruptDispatcher& d, tStatus2* s) {
         d.enableChangeDetection(0xF0, s);
         d.disableChangeDetection(s);
       },
       {w(0x248, 32, 0xF0), w(0x24C, 32, 0xFFFFFFFF)}},
  };
  for (const tCase& test : cases) {
    // Fresh for each row and deliberately not settled: dirty registers are part of what the rows
    // expect.
    nACQTEST::tVirtualController controller;
    tZarvoInterruptDispatcher dispatcher(&controller.map, 1, controller.status);
    // Drops the five strobes the dispatcher wrote while it was constructed.
    controller.board.clearLog();
    test.change(dispatcher, &controller.status);
    EXPECT_EQ(controller.board.accessLog(tSpaceId::controller), test.trace) << test.name;
    EXPECT_TRUE(controller.status.isSuccess()) << test.name;
  }
  // An error on entry blocks disables as well as enables, so a caller that must turn a source off
  // during cleanup needs a status without an error.
  tStatus2 failed;
  failed.raise(-50150);
  board_.clearLog();
  dispatcher_->enableInterruptA3(&failed);
  dispatcher_->disableInterruptA3(&failed);
  EXPECT_TRUE(log().empty());
}

TEST_F(tDispatcherTest, GroupAIsNotServicedWhileItsGroupIsDisabled) {
  tHandler handler;
  dispatcher_->setHandlers(nSource::kA0, &handler, &handler, status_);
  // Enabling the source is not enough. Without enableGroups the dispatcher does not even read the
  // group's status, so the raised cause goes unnoticed and the interrupt is reported as not its
  // own.
  dispatcher_->enableInterruptA0(&status_);
  board_.raiseCause(tCause::a6);
  board_.clearLog();
  EXPECT_EQ(dispatcher_->serviceGroupA(), 0u);
  EXPECT_EQ(dispatcher_->handleInterrupt(), nIRQSV100::kPlatformNotMine);
  EXPECT_EQ(handler.primaryCalls.load(), 0u);
  // Only change detection is read while no group is enabled.
  EXPECT_EQ(log(), (std::vector<tAccess>{r(0x240, 32, 0), r(0x244, 32, 0)}));
  dispatcher_->clearHandlers(nSource::kA0, status_);
}

TEST_F(tDispatcherTest, ASourceThatOwesDeferredWorkIsAcknowledgedAndServedOnce) {
  tHandler handler(nIRQSV100::kInterruptHandledDeferred);
  dispatcher_->enableGroups(&status_);
  dispatcher_->enableInterruptA0(&status_);
  dispatcher_->setHandlers(nSource::kA0, &handler, &handler, status_);
  board_.raiseCause(tCause::a6);
  board_.clearLog();
  // The handler's answer decides the platform's: one that owes deferred work makes the dispatcher
  // ask for a deferred pass and marks the source as pending.
  EXPECT_EQ(dispatcher_->handleInterrupt(), nIRQSV100::kPlatformRunDeferred);
  EXPECT_TRUE(dispatcher_->isPending(nSource::kA0));
  const std::vector<tAccess> trace = log();
  ASSERT_GE(trace.size(), 2u);
  // Offset 0x104 is status when read and acknowledge when written. Cause a6 shows as bit 6,
  // 0x0040, just as a4 shows as 0x0010 in a later test, but the acknowledge uses another bit, here
  // 0x0100.
  EXPECT_EQ(trace[0], r(0x104, 16, 0x8040));
  EXPECT_EQ(trace[1], w(0x104, 16, 0x0100));
  EXPECT_FALSE(board_.isCauseStanding(tCause::a6));

  dispatcher_->handleDeferredInterrupt();
  // The first pass takes the pending mark away, so this one finds nothing to do and the secondary
  // count stays at 1.
  dispatcher_->handleDeferredInterrupt();
  EXPECT_EQ(handler.secondaryCalls.load(), 1u);
  EXPECT_FALSE(dispatcher_->isPending(nSource::kA0));
  dispatcher_->clearHandlers(nSource::kA0, status_);
}

TEST_F(tDispatcherTest, WorkOwedStaysOwedWhenALaterInterruptIsOnlyHandled) {
  tHandler owes(nIRQSV100::kInterruptHandledDeferred), handles(nIRQSV100::kInterruptHandled);
  dispatcher_->enableGroups(&status_);
  dispatcher_->enableInterruptA3(&status_);
  dispatcher_->setHandlers(nSource::kA3, &owes, &owes, status_);
  board_.raiseCause(tCause::a5);
  dispatcher_->handleInterrupt();
  // Swaps the primary handler alone. The secondary stays the same, so the work owed from the first
  // interrupt can still be counted on it.
  dispatcher_->setHandlers(nSource::kA3, &handles, &owes, status_);
  board_.raiseCause(tCause::a5);
  // The return value speaks for this interrupt only, so it does not ask for a deferred pass,
  // although the mark left by the earlier one must survive.
  EXPECT_EQ(dispatcher_->handleInterrupt(), nIRQSV100::kPlatformHandled);
  EXPECT_TRUE(dispatcher_->isPending(nSource::kA3));
  dispatcher_->handleDeferredInterrupt();
  EXPECT_EQ(owes.secondaryCalls.load(), 1u);
  // A disable drops what is owed.
  board_.raiseCause(tCause::a5);
  dispatcher_->setHandlers(nSource::kA3, &owes, &owes, status_);
  dispatcher_->handleInterrupt();
  // The source owes work at this point. Disabling it removes the mark, so a later deferred pass
  // would not call the handler for a source that is off.
  dispatcher_->disableInterruptA3(&status_);
  EXPECT_FALSE(dispatcher_->isPending(nSource::kA3));
  dispatcher_->clearHandlers(nSource::kA3, status_);
}

TEST_F(tDispatcherTest, SourceA4AlsoAcknowledgesA3WhenA3IsNotArmed) {
  tHandler handler;
  dispatcher_->enableGroups(&status_);
  // Leaves A3 off on purpose. Servicing A4 then writes its own acknowledge, 0x1000, and also
  // 0x0800 for A3.
  dispatcher_->enableInterruptA4(&status_);
  dispatcher_->setHandlers(nSource::kA4, &handler, &handler, status_);
  board_.raiseCause(tCause::a4);
  board_.clearLog();
  EXPECT_EQ(dispatcher_->handleInterrupt(), nIRQSV100::kPlatformHandled);
  const std::vector<tAccess> trace = log();
  ASSERT_GE(trace.size(), 3u);
  EXPECT_EQ(trace[0], r(0x104, 16, 0x8010));
  EXPECT_EQ(trace[1], w(0x104, 16, 0x1000));
  EXPECT_EQ(trace[2], w(0x104, 16, 0x0800));
  dispatcher_->clearHandlers(nSource::kA4, status_);
}

TEST_F(tDispatcherTest, APairIsAcknowledgedOnceAndEachMembersAnswerCounts) {
  struct tCase {
    u32 first, second;
    u32 platform;
    bool firstPending;
  };
  // In the first row one member's deferred answer decides the result although the other only
  // handled its call. In the second, a member that answers not mine does not undo the other's
  // handled.
  const tCase cases[] = {
      {nIRQSV100::kInterruptHandledDeferred, nIRQSV100::kInterruptHandled, nIRQSV100::kPlatformRunDeferred,
       true},
      {nIRQSV100::kInterruptHandled, nIRQSV100::kInterruptNotMine, nIRQSV100::kPlatformHandled, false},
  };
  for (const tCase& test : cases) {
    tHandler first(test.first), second(test.second);
    dispatcher_->enableGroups(&status_);
    dispatcher_->enableStrobedInterrupt8a(&status_);
    dispatcher_->enableStrobedInterrupt8b(&status_);
    dispatcher_->setHandlers(nSource::kStrobed8a, &first, &first, status_);
    dispatcher_->setHandlers(nSource::kStrobed8b, &second, &second, status_);
    // Both causes stand before the single service call, so each member has to be called once while
    // 0x8000 is written to 0x224 just once. A second acknowledge could wipe out a cause that
    // arrived in between.
    board_.raiseCause(tCause::command20);
    board_.raiseCause(tCause::command19);
    board_.clearLog();
    EXPECT_EQ(dispatcher_->handleInterrupt(), test.platform);
    EXPECT_EQ(first.primaryCalls.load(), 1u);
    EXPECT_EQ(second.primaryCalls.load(), 1u);
    EXPECT_EQ(dispatcher_->isPending(nSource::kStrobed8a), test.firstPending);
    u32 acknowledges = 0;
    for (const tAccess& access : log()) acknowledges += access == w(0x224, 32, 0x8000) ? 1 : 0;
    EXPECT_EQ(acknowledges, 1u);
    // Runs the work owed by the first row. A mark left standing would make the second row, which
    // expects none, fail.
    dispatcher_->handleDeferredInterrupt();
    dispatcher_->clearHandlers(nSource::kStrobed8a, status_);
    dispatcher_->clearHandlers(nSource::kStrobed8b, status_);
  }
}

TEST_F(tDispatcherTest, DisablingSource27KeepsThePairFlagOf25And26) {
  tHandler handler;
  dispatcher_->enableGroups(&status_);
  dispatcher_->enableStrobedInterrupt6a(&status_);
  dispatcher_->enableStrobedInterrupt6c(&status_);
  // Source 6c must go off without touching the flag that 6a and 6b share, otherwise the cause
  // raised below would be left unserved.
  dispatcher_->disableStrobedInterrupt6c(&status_);
  dispatcher_->setHandlers(nSource::kStrobed6a, &handler, &handler, status_);
  board_.raiseCause(tCause::command4);
  EXPECT_EQ(dispatcher_->handleInterrupt(), nIRQSV100::kPlatformHandled);
  EXPECT_EQ(handler.primaryCalls.load(), 1u);
  dispatcher_->disableStrobedInterrupt6b(&status_);  // one member off turns the pair off
  board_.raiseCause(tCause::command4);
  EXPECT_EQ(dispatcher_->handleInterrupt(), nIRQSV100::kPlatformNotMine);
  dispatcher_->clearHandlers(nSource::kStrobed6a, status_);
}

TEST_F(tDispatcherTest, CounterAndChangeDetectionAreServedFromTheirOwnRegisters) {
  tHandler counter, change;
  dispatcher_->enableGroups(&status_);
  dispatcher_->enableCompoundInterruptA(&status_);
  dispatcher_->enableChangeDetection(0xFF, &status_);
  dispatcher_->setHandlers(nSource::kCompoundA, &counter, &counter, status_);
  dispatcher_->setHandlers(nSource::kChangeDetection, &change, &change, status_);
  // Both causes stand at once, so one service call has to go through the counter path and the
  // change detection path.
  board_.raiseCause(tCause::counter0);
  board_.raiseChange(0, 0x2);
  board_.clearLog();
  EXPECT_EQ(dispatcher_->handleInterrupt(), nIRQSV100::kPlatformHandled);
  // Each status read comes before its own acknowledge. The counter shows up in 0x1B8 and is
  // acknowledged at 0x104; the change 0x2 shows up in 0x244, and both change registers, 0x250 and
  // 0x254, are then written with all ones.
  EXPECT_EQ(log(),
            (std::vector<tAccess>{r(0x104, 16, 0x8000), r(0x1B8, 16, 0x8000), w(0x104, 16, 0x8000),
                                  r(0x106, 16, 0x0000), r(0x088, 8, 0x00), r(0x240, 32, 0), r(0x244, 32, 0x2),
                                  w(0x250, 32, 0xFFFFFFFF), r(0x244, 32, 0x2), w(0x254, 32, 0xFFFFFFFF)}));
  // The line is shared, so it drops only once both causes are acknowledged; one left standing
  // would keep the interrupt raised.
  EXPECT_FALSE(board_.isInterruptRaised());
  dispatcher_->clearHandlers(nSource::kCompoundA, status_);
  dispatcher_->clearHandlers(nSource::kChangeDetection, status_);
}

TEST_F(tDispatcherTest, HandlersGetTheArgumentsOfTheirSources) {
  using tChange = void (*)(tZarvoInterruptDispatcher&, tStatus2*);
  struct tCase {
    u32 source;
    tChange enable, disable;
    tCause cause;
    std::vector<u32> arguments;
  };
  // The number of arguments depends on the source, from none for A0 to three for A5b. Handlers
  // therefore have to know their source's layout. For A7 the last value, 0x0080, is the same bit
  // its enable writes to 0x192.
  const tCase cases[] = {
      {nSource::kA7,
       [](auto& d, auto* s) { d.enableSource0(s); },
       [](auto& d, auto* s) { d.disableSource0(s); },
       tCause::a14,
       {1, 0x0080}},
      {nSource::kA5b,
       [](auto& d, auto* s) { d.enableSource1(s); },
       [](auto& d, auto* s) { d.disableSource1(s); },
       tCause::a10,
       {1, 0, 0x0020}},
      {nSource::kA4,
       [](auto& d, auto* s) { d.enableInterruptA4(s); },
       [](auto& d, auto* s) { d.disableInterruptA4(s); },
       tCause::a4,
       {1, 0x0010}},
      {nSource::kB0,
       [](auto& d, auto* s) { d.enableInterruptB0(s); },
       [](auto& d, auto* s) { d.disableInterruptB0(s); },
       tCause::b7,
       {1}},
      {nSource::kStrobed8a,
       [](auto& d, auto* s) { d.enableStrobedInterrupt8a(s); },
       [](auto& d, auto* s) { d.disableStrobedInterrupt8a(s); },
       tCause::command20,
       {1, 0}},
      {nSource::kCompoundB,
       [](auto& d, auto* s) { d.enableCompoundInterruptB(s); },
       [](auto& d, auto* s) { d.disableCompoundInterruptB(s); },
       tCause::counter1,
       {0}},
      {nSource::kA0,
       [](auto& d, auto* s) { d.enableInterruptA0(s); },
       [](auto& d, auto* s) { d.disableInterruptA0(s); },
       tCause::a6,
       {}},
  };
  dispatcher_->enableGroups(&status_);
  for (const tCase& test : cases) {
    // A new handler per row, so a count of 1 and the stored arguments can come only from this
    // row's interrupt.
    tHandler handler;
    test.enable(*dispatcher_, &status_);
    dispatcher_->setHandlers(test.source, &handler, &handler, status_);
    board_.raiseCause(test.cause);
    dispatcher_->handleInterrupt();
    EXPECT_EQ(handler.primaryCalls.load(), 1u) << test.source;
    EXPECT_EQ(handler.arguments, test.arguments) << test.source;
    // The handler is about to go out of scope, so its entry goes first. Then the source is
    // disabled and the cause taken down, which leaves the next row with just its own.
    dispatcher_->clearHandlers(test.source, status_);
    test.disable(*dispatcher_, &status_);
    board_.clearCause(test.cause);
  }
  EXPECT_TRUE(status_.isSuccess());
}

namespace {
// A secondary handler that holds its call until released.
class tBlockingHandler final : public nIRQSV100::iInterruptHandler,
                               public nIRQSV100::iSecondaryInterruptHandler {
 public:
  u32 handleInterrupt(const nIRQSV100::tInterruptArguments&) override {
    return nIRQSV100::kInterruptHandledDeferred;
  }
  // Waiting on the condition variable gives up the lock, so awaitEntry and release can take it
  // while this call is held.
  u32 handleDeferredInterrupt() override {
    std::unique_lock guard(lock_);
    entered_ = true;
    changed_.notify_all();
    // Ends: the test releases it.
    changed_.wait(guard, [&] { return released_; });
    return 1;
  }
  // The flag stays set once the call has been entered, so it does not matter whether this wait
  // starts before or after the entry.
  void awaitEntry() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return entered_; });
  }
  void release() {
    std::lock_guard guard(lock_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool released_ = false;
};

// Clears its own entry from inside its deferred call.
class tSelfClearing final : public nIRQSV100::iInterruptHandler,
                            public nIRQSV100::iSecondaryInterruptHandler {
 public:
  tSelfClearing(tZarvoInterruptDispatcher& dispatcher, u32 source)
      : dispatcher_(dispatcher), source_(source) {}
  u32 handleInterrupt(const nIRQSV100::tInterruptArguments&) override {
    return nIRQSV100::kInterruptHandledDeferred;
  }
  u32 handleDeferredInterrupt() override {
    tStatus2 status;
    // This runs inside the very call that a clear normally waits for. If clearHandlers waited here
    // too, it would never return.
    dispatcher_.clearHandlers(source_, status);
    calls.fetch_add(1);
    return 1;
  }
  std::atomic<u32> calls{0};

 private:
  tZarvoInterruptDispatcher& dispatcher_;
  u32 source_;
};
}  // namespace

TEST_F(tDispatcherTest, ClearingAnEntryWaitsForItsRunningDeferredCallAndNullEntriesAreSkipped) {
  tBlockingHandler blocking;
  dispatcher_->enableGroups(&status_);
  dispatcher_->enableInterruptA0(&status_);
  dispatcher_->setHandlers(nSource::kA0, &blocking, &blocking, status_);
  board_.raiseCause(tCause::a6);
  dispatcher_->handleInterrupt();
  std::thread pass([&] { dispatcher_->handleDeferredInterrupt(); });
  // Makes certain the deferred call is running before the other thread tries to clear its entry;
  // otherwise the clear could win the race and have nothing to wait for.
  blocking.awaitEntry();
  std::atomic<bool> cleared{false};
  std::thread owner([&] {
    tStatus2 status;
    dispatcher_->clearHandlers(nSource::kA0, status);
    cleared.store(true);
  });
  // Gives an early return time to show itself. A clear that waits as it must keeps the flag false
  // however the threads are scheduled, so the check does not depend on timing to pass.
  for (int i = 0; i < 1000 && !cleared.load(); ++i) std::this_thread::yield();
  EXPECT_FALSE(cleared.load());
  // Has to come before the joins: owner waits for the deferred call, and the deferred call waits
  // for this.
  blocking.release();
  owner.join();
  pass.join();
  EXPECT_TRUE(cleared.load());

  // Work owed by a source whose entries were cleared since is dropped, not called.
  tHandler late(nIRQSV100::kInterruptHandledDeferred);
  dispatcher_->setHandlers(nSource::kA0, &late, &late, status_);
  board_.raiseCause(tCause::a6);
  dispatcher_->handleInterrupt();
  dispatcher_->clearHandlers(nSource::kA0, status_);
  // The pass still returns 1 although the entry it was owed to is gone; the secondary handler is
  // not called.
  EXPECT_EQ(dispatcher_->handleDeferredInterrupt(), 1u);
  EXPECT_EQ(late.secondaryCalls.load(), 0u);

  tSelfClearing self(*dispatcher_, nSource::kA0);
  dispatcher_->setHandlers(nSource::kA0, &self, &self, status_);
  board_.raiseCause(tCause::a6);
  dispatcher_->handleInterrupt();
  dispatcher_->handleDeferredInterrupt();
  EXPECT_EQ(self.calls.load(), 1u);
}

namespace {
// A client that owns one source and reports, in the deferred pass, how many
// interrupts it has had.
class tClient final : public nIRQSV100::iInterruptHandler, public nIRQSV100::iSecondaryInterruptHandler {
 public:
  u32 handleInterrupt(const nIRQSV100::tInterruptArguments&) override {
    seen.fetch_add(1);
    return nIRQSV100::kInterruptHandledDeferred;
  }
  u32 handleDeferredInterrupt() override {
    // Stores the running total and does not add one, because one deferred pass may stand for
    // several interrupts. The last pass still reports the full number.
    served.store(seen.load());
    return 1;
  }
  std::atomic<u32> seen{0};
  std::atomic<u32> served{0};
};
}  // namespace

TEST_F(tDispatcherTest, TwoClientsShareTheInterruptUnderAStormAndTheLastToLeaveDisconnects) {
  tClient analogInput, analogOutput;
  struct tSide {
    tClient& client;
    u32 source;
  };
  tSide sides[2] = {{analogInput, nSource::kA0}, {analogOutput, nSource::kB0}};
  for (tSide& side : sides) {
    // Both clients connect, but just the first call makes a connection. No enableGroups follows in
    // this test, so connecting must also have enabled the groups for the storm to be served.
    dispatcher_->connect(status_);
    dispatcher_->setHandlers(side.source, &side.client, &side.client, status_);
  }
  // The interrupt is live by now, so the enables run under the interrupt lock and cannot
  // interleave with a service in progress.
  locked([&](tZarvoInterruptDispatcher& d) {
    d.enableInterruptA0(&status_);
    d.enableInterruptB0(&status_);
  });
  EXPECT_EQ(bus_.interruptConnectionCount(), 1u);

  constexpr u32 kRaises = 1000;
  // A round ends only when both causes are acknowledged, so no raise merges with the one before
  // it. That is what lets each client end at exactly 1000.
  std::thread storm([&] {
    for (u32 i = 0; i < kRaises; ++i) {
      board_.raiseCause(tCause::a6);
      board_.raiseCause(tCause::b7);
      // Ends: the dispatcher acknowledges both causes, one interrupt each.
      while (board_.isCauseStanding(tCause::a6) || board_.isCauseStanding(tCause::b7))
        std::this_thread::yield();
    }
  });
  storm.join();
  // Ends: each interrupt that owed work is followed by a deferred pass that reports it.
  while (analogInput.served.load() != kRaises || analogOutput.served.load() != kRaises)
    std::this_thread::yield();

  // Each client leaves in the same order: disable under the interrupt lock, clear the handlers,
  // then disconnect. The first disconnect returns 0 because the other source still has handlers;
  // the second returns 1 and ends the connection.
  locked([&](tZarvoInterruptDispatcher& d) { d.disableInterruptA0(&status_); });
  dispatcher_->clearHandlers(nSource::kA0, status_);
  EXPECT_EQ(dispatcher_->disconnect(nullptr, 0), 0u);
  EXPECT_EQ(bus_.interruptConnectionCount(), 1u);
  locked([&](tZarvoInterruptDispatcher& d) { d.disableInterruptB0(&status_); });
  dispatcher_->clearHandlers(nSource::kB0, status_);
  EXPECT_EQ(dispatcher_->disconnect(nullptr, 0), 1u);
  EXPECT_EQ(bus_.interruptConnectionCount(), 0u);
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_TRUE(board_.decodeFaults().empty());
}
